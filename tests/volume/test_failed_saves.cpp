// A save that fails part-way leaves the file that was there before, byte for byte.
#include <filesystem>
#include <functional>

#include "platform/format.h"
#include "tests/support/file_size_limit.h"
#include "tests/volume/command_fixture.h"
#include "volume/anatomy_commands.h"
#include "volume/class_commands.h"
#include "volume/file_error.h"
#include "volume/messages.h"

namespace sulcan {
namespace {

using testing::ReadWholeFile;

class FailedSave : public testing::CommandTest {};

TEST_F(FailedSave, KeepsThePreviousFileAndLeavesNoPartialOne) {
    const std::string disk = FileErrorTextOfErrno(EFBIG);
    struct Case {
        const char* name;
        // Writes a small file (false) or a large one (true) at the path.
        std::function<void(const std::string&, bool)> save;
        std::vector<std::string> failureMessages;
    };
    const Case cases[] = {
        {"classification",
         [this](const std::string& path, bool large) {
             StartProject(large ? VolumeDims{16, 16, 16} : VolumeDims{4, 3, 2});
             WriteClassFile(doc, ui, doc.GetVoi(), path);
         },
         {Format(msg::kProblemSavingClassPlane, disk.c_str()), msg::kProblemSavingClass}},
        {"VOI as anatomy",
         [this](const std::string& path, bool large) {
             StartProject({16, 16, 16});
             SaveVoiAsAnatomy(doc, ui, large ? VoiBox::Whole(doc.dims()) : VoiBox{1, 1, 1, 2, 2, 2},
                              path);
         },
         {Format(msg::kProblemSavingVoi, disk.c_str())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size of a complete large file, for a limit just below it.
        const std::string scratch = dir / "scratch";
        c.save(scratch, true);
        const size_t largeBytes = ReadWholeFile(scratch).size();
        ASSERT_GT(largeBytes, 300u);

        const std::string path = dir / "saved";
        c.save(path, false);
        c.save(path, false);  // a second good save: the classification then has a backup
        std::vector<std::string> before;
        for (const char* extra : {"", ".backup"}) before.push_back(ReadWholeFile(path + extra));
        ASSERT_FALSE(before[0].empty());
        for (size_t limit : {size_t(300), largeBytes - 1}) {
            SCOPED_TRACE(limit);
            for (const std::string& text : c.failureMessages) ui.Expect(text);
            {
                testing::FileSizeLimit cap(limit);
                c.save(path, true);
            }
            EXPECT_EQ(ReadWholeFile(path), before[0]);
            EXPECT_EQ(ReadWholeFile(path + ".backup"), before[1]);
            EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        }
    }
}

}  // namespace
}  // namespace sulcan
