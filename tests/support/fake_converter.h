#pragma once
// A stand-in for dcm2niix: a shell script that sees its output folder as $out and its input
// folder as $in and does what `body` says.
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace sulcan::testing {

inline std::string WriteFakeConverter(const std::string& path, const std::string& body) {
    WriteWholeFile(path,
                   "#!/bin/sh\n"
                   "out=\n"
                   "while [ $# -gt 1 ]; do\n"
                   "  if [ \"$1\" = -o ]; then out=$2; fi\n"
                   "  shift\n"
                   "done\n"
                   "in=$1\n" +
                       body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace sulcan::testing
