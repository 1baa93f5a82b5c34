// Edit journals replayed on a small phantom: a replay never crashes, stops at a bad line with
// its number, leaves a well-formed document, and every step it made can be undone back to the
// labels it started from and redone to where it ended.
#include "fuzz/fuzz_support.h"
#include "segment/edit_journal.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

using namespace sulcan;

namespace {

const Phantom& Start() {
    static const Phantom phantom = [] {
        PhantomOptions o;
        o.size = kMinPhantomSize;
        o.handles = 1;
        o.cavity = true;
        o.satellite = true;
        return MakePhantom(o);
    }();
    return phantom;
}

WorkerResult RunHere(WorkerTask& task) {
    struct Sink : WorkerSink {
        void Post(WorkerPost) override {}
    } sink;
    task.Attach(sink);
    task.entry(task);
    return task.CancelRequested() ? WorkerResult::Cancel : WorkerResult::Ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // a few hundred lines say all a longer one would
    const Phantom& p = Start();
    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallClassification(p.labels);
    doc.SetUndoMemory(SIZE_MAX);
    fuzz::AnsweringUi ui(true);
    const JournalResult r = ReplayJournal(doc, ui, fuzz::Bytes(data, size), RunHere);
    FUZZ_CHECK(r.ok || (r.line >= 1 && !r.error.empty()));
    FUZZ_CHECK(!doc.inAction());
    VoiBox voi = doc.GetVoi();
    FUZZ_CHECK(ClampVoi(voi, p.dims.x, p.dims.y, p.dims.z) == 0);
    FUZZ_CHECK(doc.classification().size() == p.dims.voxels());

    const std::vector<uint8_t> end = doc.classification();
    while (doc.Redo()) {
    }
    const std::vector<uint8_t> newest = doc.classification();
    while (doc.Undo()) {
    }
    FUZZ_CHECK(doc.classification() == p.labels);
    while (doc.Redo()) {
    }
    FUZZ_CHECK(doc.classification() == newest);
    (void)end;
    return 0;
}
