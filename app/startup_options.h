#pragma once
// The start-up command line: server registration words and the program's own options.
#include <optional>
#include <string>
#include <vector>

namespace sulcan {

struct StartupOptions {
    bool serverRegistration = false;  // "RegServer" / "UnregServer": nothing to do on Linux
    std::optional<int> layers;        // 1..99
    std::optional<int> zoom[3];       // x, y, z, each 1..10
    std::string mri, classification;  // accepted and kept; no effect
    // A project (.qxp), an anatomy (.dat) or a NIfTI scan named on the command line: opened
    // at start-up.
    std::string file;
    // --screenshot OUT.png [--size WxH]: draw the main window at that size into OUT.png and end.
    std::string screenshot;
    int width = 1024, height = 768;
    std::string error;  // what is wrong with those, for the message
};

bool IsProjectFile(const std::string& path);
bool IsAnatomyFile(const std::string& path);
// A NIfTI name (.nii, .nii.gz, .hdr, .img): a new project starts on its import.
bool IsScanFile(const std::string& path);

// argv without the program name. An option is a word after "-" or "/", case-sensitive, taking
// the next argument as its value; values out of range, options without a value and other
// plain arguments are ignored. A name ending in .qxp, .dat or a NIfTI ending (any case) is a
// file to open, never an option, so that absolute paths are files.
StartupOptions ParseStartupOptions(const std::vector<std::string>& args);

}  // namespace sulcan
