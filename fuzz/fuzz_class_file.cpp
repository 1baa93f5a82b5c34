// Classification files loaded into a document whose anatomy has another size (the size
// question answered both ways) and into one without anatomy: a load gives a well-formed
// document, a failure leaves it exactly as it was.
#include "fuzz/fuzz_support.h"
#include "volume/CSulcanDoc.h"
#include "volume/class_commands.h"

using namespace sulcan;

namespace {

struct DocState {
    VolumeDims dims;
    std::vector<uint8_t> anatomy, labels;
    VoiBox voi;
    bool classChanged;
    std::string classFile;
    bool operator==(const DocState&) const = default;
};

DocState StateOf(const CSulcanDoc& d) {
    return {d.dims(),
            d.anatomy(),
            d.classification(),
            d.GetVoi(),
            d.ClassificationChanged(),
            d.settings().FileName(ProjectFile::Classification, false)};
}

void Load(const std::string& path, std::vector<uint8_t> anatomy, VolumeDims dims, bool agree) {
    CSulcanDoc doc;
    doc.StartNewProject(std::move(anatomy), dims);
    doc.settings().SetFileName(ProjectFile::Classification, "/keep/me.class");
    doc.SetClassificationChanged(false);
    const DocState before = StateOf(doc);
    fuzz::AnsweringUi ui(agree);
    if (LoadClassification(doc, ui, path)) {
        const VolumeDims& d = doc.dims();
        FUZZ_CHECK(d.valid() && doc.anatomy().size() == d.voxels() &&
                   doc.classification().size() == d.voxels());
        VoiBox voi = doc.GetVoi();
        FUZZ_CHECK(ClampVoi(voi, d.x, d.y, d.z) == 0);
    } else {
        FUZZ_CHECK(StateOf(doc) == before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.class");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const VolumeDims dims{5, 4, 3};
    std::vector<uint8_t> anatomy(dims.voxels());
    for (size_t i = 0; i < anatomy.size(); ++i) anatomy[i] = uint8_t(1 + i);
    Load(path, anatomy, dims, true);
    Load(path, anatomy, dims, false);
    Load(path, {}, {2, 2, 2}, true);
    return 0;
}
