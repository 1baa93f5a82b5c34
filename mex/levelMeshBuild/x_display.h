// Whether an X display can be opened. Kept apart from the VTK code: Xlib's macros (None, Bool,
// Status) must not reach other headers.
#pragma once

bool XDisplayAvailable();
