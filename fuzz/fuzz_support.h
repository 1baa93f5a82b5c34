#pragma once
// What the fuzz targets share: one scratch folder per process for readers that take a path, a
// Ui that answers at once, and a check that aborts so that libFuzzer keeps the input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"

// An invariant of a reader's result; a broken one is a finding like a crash.
#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                       \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

namespace sulcan::fuzz {

// Made on first use and removed at a normal exit. Inputs are rewritten into the same files on
// every run: a new file per run would fill the disk during a long session. Memory (/dev/shm)
// unless TMPDIR says otherwise: readers that save write beside and rename, which a disk file
// system makes wait for the disk.
inline const std::string& ScratchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            const char* tmp = std::getenv("TMPDIR");
            const char* base = tmp && *tmp                            ? tmp
                               : access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm"
                                                                      : "/tmp";
            std::string pattern = std::string(base) + "/sulcan-fuzz-XXXXXX";
            if (!mkdtemp(pattern.data())) {
                std::perror("sulcan-fuzz: mkdtemp");
                std::abort();
            }
            path = pattern;
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string ScratchFile(const std::string& name) {
    return ScratchFolder() + "/" + name;
}

// Overwrites in place and then cuts to length: ext4 flushes a file that was truncated to zero
// and rewritten when it is closed, which made every run wait for the disk.
inline void WriteFile(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    ok = ok && ftruncate(fd, off_t(bytes.size())) == 0;
    if (fd < 0 || close(fd) != 0 || !ok) {
        std::perror(path.c_str());
        std::abort();
    }
}

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Cuts before every `mark` after the first byte (the mark stays with the piece it starts), into
// at most `most` pieces: the last keeps the rest. Several files come from one input this way,
// and the corpus stays made of ordinary files joined together.
inline std::vector<std::string_view> SplitBefore(std::string_view bytes, std::string_view mark,
                                                 size_t most) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (pieces.size() + 1 < most) {
        const size_t next = bytes.find(mark, start + 1);
        if (next == std::string_view::npos) break;
        pieces.push_back(bytes.substr(start, next - start));
        start = next;
    }
    pieces.push_back(bytes.substr(start));
    return pieces;
}

// Answers every message with its first button (OK, Yes) or with its last (Cancel, No), every
// question likewise, and every chooser with nothing: never waits.
class AnsweringUi : public Ui {
  public:
    explicit AnsweringUi(bool agree) : agree_(agree) {}
    Answer Message(const std::string&, const std::string&, Buttons buttons, Icon) override {
        const std::vector<Answer> answers = AnswersOf(buttons);
        return agree_ ? answers.front() : answers.back();
    }
    std::optional<FileChoice> ChooseFile(const FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<Rgb> ChooseColour(Rgb) override { return std::nullopt; }
    int Ask(const Question& q) override {
        return agree_ || q.buttons.empty() ? 0 : int(q.buttons.size()) - 1;
    }
    void ShowProcessing(const std::string&, bool) override {}
    void HideProcessing() override {}
    void SetWaitCursor(bool) override {}

  private:
    bool agree_;
};

}  // namespace sulcan::fuzz
