/*
 * Implements lexical POSIX path handling; only CurrentDirectory and ProgramFolder ask the
 * operating system. NormalisePath splits on "/" and rebuilds the path from a stack of components.
 * MakeAbsolutePath joins a relative path to a base folder and normalises the result. FolderOf,
 * FileNameOf and StemOf split at the last slash.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <vector>

namespace sulcan {

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string ToPosixSeparators(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string NormalisePath(const std::string& path) {
    const bool absolute = IsAbsolutePath(path);
    std::vector<std::string> parts;
    size_t i = 0;
    // The loop runs while i <= size so that the last component is still read; "a/" yields an empty
    // last part, which is skipped.
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        // ".." pops the previous real component. At the root of an absolute path it is dropped
        // ("/../a" -> "/a"). In a relative path it is kept when nothing can be popped ("../../a"
        // stays as it is).
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);  // above the start of a relative path
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    // A relative path that cancels out completely, such as "a/..", becomes "." and not an empty
    // string.
    if (out.empty()) out = ".";
    return out;
}

std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    // When getcwd fails, for instance on a directory name longer than the buffer, the result is
    // "/".
    if (!getcwd(buf.data(), buf.size())) return "/";
    return buf.data();
}

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    // readlink adds no terminator, so the returned length n is used and one byte of the buffer
    // stays spare. On failure the folder is empty.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return FolderOf(std::string(buf.data(), size_t(n)));
}

std::string MakeAbsolutePath(const std::string& path, const std::string& base) {
    if (path.empty()) return path;
    if (IsAbsolutePath(path)) return NormalisePath(path);
    std::string folder = base.empty() ? CurrentDirectory() : base;
    // A relative base is first resolved against the current directory, and only then is the path
    // appended.
    if (!IsAbsolutePath(folder)) folder = WithTrailingSlash(CurrentDirectory()) + folder;
    return NormalisePath(WithTrailingSlash(folder) + path);
}

std::string FolderOf(const std::string& path) {
    size_t k = path.rfind('/');
    return k == std::string::npos ? std::string() : path.substr(0, k + 1);
}

std::string FileNameOf(const std::string& path) {
    size_t k = path.rfind('/');
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string StemOf(const std::string& path) {
    std::string name = FileNameOf(path);
    size_t dot = name.rfind('.');
    // A leading dot does not start an extension: ".profile" keeps its whole name, while "b.c.qxp"
    // becomes "b.c".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string WithTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace sulcan
