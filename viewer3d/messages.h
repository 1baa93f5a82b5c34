/*
 * Keeps the viewer's user-facing strings as inline constexpr pointers, so every file that includes
 * this header shares the same literals rather than defining its own. In the menu texts an
 * ampersand comes before the item's access-key letter, and kExitMenuItem carries its shortcut
 * after a tab.
 */
#pragma once
// The 3D viewer's texts: window title, menu items, help texts and messages.
namespace sulcan::msg::viewer {

inline constexpr const char* kTitle = "3D Visualisation";
inline constexpr const char* kOpenCommand = "Open 3D Viewer";
inline constexpr const char* kCloseCommand = "Close 3D Viewer";
// Differs from kCloseCommand only by the ampersand before the 3.
inline constexpr const char* kCloseMenuItem = "Close &3D Viewer";
inline constexpr const char* kExitMenuItem = "E&xit Sulcan\tAlt+X";
inline constexpr const char* kFileLocationsMenuItem = "File Lo&cations";
inline constexpr const char* kProjectSubmenu = "Project...";
inline constexpr const char* kLightingMenu = "&Lighting";
inline constexpr const char* kOutOfMemory = "Out of memory";

// Each mouse action sits on its own line after a blank line; the three button rows match those at
// the end of kHowToUseLights, which alone ends in a line feed.
inline constexpr const char* kHowToInteract =
    "The 3D mesh can be manipulated with the mouse as follows:\n\n"
    "Left button down - up/down Rotates around X, left/right rotates around Y\n"
    "Right button down - up/down Zooms, left/right rotates around Z\n"
    "Both buttons down - up/down/left/right pan the image\n"
    "Left double-click - select a new focus location for all views\n"
    "Right double-click - reset Zoom/Pan/Rotation to defaults";

// As the program has always spelt it.
inline constexpr const char* kHowToUseLights =
    "To manipluate lights, they must first be made visible. Select\n"
    "'Show lights' from the 'Lighting' menu to achieve this\n\n"
    "Lights can be manipulated but positioning the cursor on them\n"
    "before clicking.  This selects the light for editing.  If you don't\n"
    "click on a light, your action is taken to apply to the mesh you are\n"
    "viewing.\n\n"
    "Double-click the left button on a light to bring up a dialog with all\n"
    "the light's settings.  Double-click the right button on a light to \n"
    "delete it.\n\n"
    "With the left, right or both buttons held down, the position and\n"
    "orientation of the light can be controlled in the same manner as\n"
    "the main mesh:\n\n"
    "Left button down - up/down Rotates around X, left/right rotates around Y\n"
    "Right button down - up/down Zooms, left/right rotates around Z\n"
    "Both buttons down - up/down/left/right pan the image\n";

}  // namespace sulcan::msg::viewer
