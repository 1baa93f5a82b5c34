// Project files: a file that loads is saved again, and what was saved loads and saves to the
// same bytes; a failed load leaves the settings untouched.
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"
#include "project/project_file.h"

using namespace sulcan;

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.qxp");
    static const std::string saved = fuzz::ScratchFile("saved.qxp");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    ProjectSettings settings;
    settings.SetProjectPath("/keep/me.qxp");
    settings.SetModified(false);
    if (!LoadProjectFile(settings, path)) {
        FUZZ_CHECK(settings.projectPath() == "/keep/me.qxp" && !settings.modified());
        return 0;
    }
    FUZZ_CHECK(SaveProjectFile(settings, saved) == 1);
    const std::string first = Contents(saved);
    ProjectSettings again;
    FUZZ_CHECK(LoadProjectFile(again, saved) == 1);
    FUZZ_CHECK(SaveProjectFile(again, saved) == 1);
    FUZZ_CHECK(Contents(saved) == first);
    return 0;
}
