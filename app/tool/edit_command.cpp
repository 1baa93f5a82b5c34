// sulcan-tool edit: an edit journal replayed on a classification.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/tool/project_io.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "platform/console/ConsoleUi.h"
#include "segment/edit_journal.h"
#include "volume/CSulcanDoc.h"

namespace sulcan::tool {

const char* const kEditHelp =
    "usage: sulcan-tool edit ANAT CLASS OUT.class --script JOURNAL\n"
    "\n"
    "Replays an edit journal (as File > \"Save edit journal\" writes it) on the classification\n"
    "CLASS: each line runs the edit it records (brush dabs, relabellings, selections,\n"
    "classification, threshold, the repairs, gray matter growth, undo and redo), the VOI as\n"
    "its voi lines set it. Prints the steps replayed and writes the classification with the\n"
    "last VOI to OUT.class. A line that cannot be replayed stops with JOURNAL:LINE and the\n"
    "reason, and OUT.class is not written. Ctrl+C cancels.\n"
    "\n"
    "options:\n"
    "  --script JOURNAL  the journal to replay (required)\n";

namespace {

// 1 << 30 bytes, 1 GiB: the most ReadJournal keeps in memory.
constexpr size_t kMaxJournalBytes = size_t(1) << 30;

// The whole file; false when it cannot be read or is larger than kMaxJournalBytes.
bool ReadJournal(const std::string& path, std::string& text) {
    // The fclose deleter closes the file on every return path, including the early size failure.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return false;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // The limit is checked before appending, so text never exceeds kMaxJournalBytes. On false,
        // text may still hold the part read so far.
        if (text.size() + n > kMaxJournalBytes) return false;
        text.append(buffer, n);
    }
    // fread returns 0 both at end of file and on error; ferror tells them apart.
    return !std::ferror(file.get());
}

}  // namespace

// Validates the arguments, reads the journal before loading any volume, loads ANAT and CLASS,
// replays the journal and saves. The exit code is kExitUsage, kExitFailure, kExitCancelled or
// whatever Save returns.
int RunEdit(const std::vector<std::string>& argv, Streams io) {
    Args args;
    std::string error = args.Parse(argv, ArgSpec{{"script"}, {"help"}, {}});
    if (args.Has("help")) {
        io.out << kEditHelp;
        return kExitOk;
    }
    if (error.empty() && args.positional().size() != 3) error = "give ANAT CLASS OUT.class";
    if (error.empty() && !args.Has("script")) error = "--script is required";
    if (!error.empty()) {
        io.err << "sulcan-tool edit: " << error << "\n" << kEditHelp;
        return kExitUsage;
    }
    const auto& pos = args.positional();
    // --script is known to be present from the check above.
    const std::string script = *args.Value("script");
    std::string text;
    if (!ReadJournal(script, text)) {
        io.err << "sulcan-tool edit: cannot read " << script << "\n";
        return kExitFailure;
    }
    CSulcanDoc doc;
    ConsoleUi ui(io.answers, io.err);
    if (!LoadProject(doc, ui, pos[0], pos[1], io)) return kExitFailure;
    doc.SetUndoMemory(SIZE_MAX);  // an undo line may reach back to any step
    // Worker tasks that the journal starts run through RunTask with the same streams; the lambda
    // captures io by value.
    const JournalResult r =
        ReplayJournal(doc, ui, text, [io](WorkerTask& task) { return RunTask(task, io); });
    if (!r.ok) {
        io.err << "sulcan-tool edit: " << script << ":" << r.line << ": " << r.error << "\n";
        // A failure names the journal and the line where replay stopped. A cancelled replay gets
        // its own exit code.
        return r.cancelled ? kExitCancelled : kExitFailure;
    }
    io.out << "replayed " << r.steps << " step(s), " << r.undos << " undo(s) and " << r.redos
           << " redo(s) from " << r.lines << " line(s)\n";
    // OUT.class is written only after a full replay.
    return Save(doc, ui, pos[2], io);
}

}  // namespace sulcan::tool
