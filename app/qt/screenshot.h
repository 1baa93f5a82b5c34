#pragma once
// "sulcan --screenshot OUT.png [--size WxH] [FILE]": the main window drawn off the user's way
// into a PNG picture, for figures and quality control of many projects in a batch.
namespace sulcan {

class CSulcanApp;

// Opens the start-up file when there is one (questions fail the run, messages go to stderr),
// draws the main window at the asked size and writes the picture beside its destination
// before moving it there. Returns the program's exit code: 0, or 1 with the reason on stderr.
int TakeMainWindowScreenshot(CSulcanApp& app);

}  // namespace sulcan
