#pragma once
// The whole grown gray graph kept beside its project (NAME.qxp.grown.gray, in the gray file's
// format with every node), so that a reloaded project has its gray layers back: the
// classification file holds only white matter and CSF.
#include <memory>
#include <string>
#include <vector>

#include "segment/gray_file.h"
#include "volume/volume_types.h"

namespace sulcan {

class CSulcanDoc;
class Ui;
struct GrayGraph;

inline constexpr const char* kGrownGrayExtension = ".grown.gray";

// NAME.qxp.grown.gray; empty for a project without a file.
std::string GrownGrayPath(const std::string& projectPath);

// Writes every node of the graph with its layer and edges to `path` (beside it, then moved into
// place). 1 written, 0 not (a write failure already reported).
int WriteGrownGray(const GrayGraph& graph, const std::string& path, Ui& ui);

// The graph of a gray file read over `labels`, as the grower left it: nodes in its order, the
// index, the neighbour lists in file order and the nodes' bounding box as growth box. Nothing
// when the file does not fit: another volume size, nodes out of the grower's order, outside
// the volume or twice, a node on white matter or CSF, an edge that is no 26-neighbour or more
// than 26 of them, no memory. Only on success do the nodes' Unknown voxels become Gray.
std::shared_ptr<GrayGraph> GraphFromGrayFile(const GrayFileContents& contents,
                                             std::vector<uint8_t>& labels, const VolumeDims& dims);

// After a project save: writes the document's grown graph beside the project, or removes a
// kept one when the document has none. False when the graph could not be written.
bool KeepGrownGray(CSulcanDoc& doc, const std::string& projectPath, Ui& ui);
// After a project load: gives the document the graph kept beside the project when there is
// one that fits, without marking gray as changed. True when it did.
bool RestoreGrownGray(CSulcanDoc& doc, const std::string& projectPath);

}  // namespace sulcan
