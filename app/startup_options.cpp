/*
 * Turns the start-up argument list into a StartupOptions record in one left-to-right pass. The
 * first argument naming a project, anatomy or NIfTI file becomes the file to open. Each other word
 * after "-" or "/" is an option, and most options consume the next argument as their value. A
 * file-like name is never an option, so an absolute path such as /data/brain.qxp is opened rather
 * than parsed.
 */
#include "app/startup_options.h"

#include <cstdlib>

#include "platform/text.h"
#include "scan/nifti_scan.h"

namespace sulcan {

namespace {

// A whole decimal integer within lo..hi, or nothing.
std::optional<int> IntIn(const std::string& text, int lo, int hi) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first non-digit, so *end is non-zero for "12a". An empty text is refused
    // first, since strtol would read it as 0.
    if (text.empty() || *end || v < lo || v > hi) return std::nullopt;
    return int(v);
}

bool IsFileToOpen(const std::string& a) {
    return IsProjectFile(a) || IsAnatomyFile(a) || IsScanFile(a);
}

bool IsOption(const std::string& a) {
    return a.size() > 1 && (a[0] == '-' || a[0] == '/') && !IsFileToOpen(a);
}

// "WxH" with both sides 64..8192.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::optional<int> w = IntIn(text.substr(0, x), 64, 8192);
    const std::optional<int> h = IntIn(text.substr(x + 1), 64, 8192);
    if (!w || !h) return false;
    width = *w, height = *h;
    return true;
}

}  // namespace

bool IsProjectFile(const std::string& path) {
    return EndsWithNoCase(path, ".qxp");
}

bool IsAnatomyFile(const std::string& path) {
    return EndsWithNoCase(path, ".dat");
}

bool IsScanFile(const std::string& path) {
    return IsNiftiName(path);
}

StartupOptions ParseStartupOptions(const std::vector<std::string>& args) {
    StartupOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        if (IsFileToOpen(args[i]) && o.file.empty()) o.file = args[i];
        if (!IsOption(args[i])) continue;
        const std::string name = args[i].substr(1);
        // name keeps the second dash, so these match "--screenshot" and "--size". A missing value
        // or a bad size sets error, and a later error replaces an earlier one.
        if (name == "-screenshot" || name == "-size") {
            if (i + 1 >= args.size()) {
                o.error = args[i] + " needs a value";
            } else if (name == "-screenshot") {
                o.screenshot = args[++i];
            } else if (!ParseSize(args[++i], o.width, o.height)) {
                o.error = "--size takes WxH, each from 64 to 8192: " + args[i];
            }
            continue;
        }
        const std::string lower = ToLower(name);
        if (lower == "regserver" || lower == "unregserver") {
            o.serverRegistration = true;
            continue;
        }
        if (i + 1 >= args.size() || IsOption(args[i + 1])) continue;  // no value
        const std::string& value = args[++i];
        if (name == "layers") {
            if (auto v = IntIn(value, 1, 99)) o.layers = v;
        } else if (name == "zoom") {
            if (auto v = IntIn(value, 1, 10)) o.zoom[0] = o.zoom[1] = o.zoom[2] = v;
        } else if (name == "zoomx" || name == "zoomy" || name == "zoomz") {
            // 'x', 'y' and 'z' minus 'x' give 0, 1 and 2, so zoomy sets zoom[1]. A later -zoom or
            // -zoomx overwrites by argument order.
            if (auto v = IntIn(value, 1, 10)) o.zoom[name.back() - 'x'] = v;
        } else if (name == "mri") {
            o.mri = value;
        } else if (name == "class") {
            o.classification = value;
        } else {
            // Hands the value back: for "-foo brain.dat" the next pass sees brain.dat and takes it
            // as the file.
            --i;  // an unknown option takes no value of ours
        }
    }
    return o;
}

}  // namespace sulcan
