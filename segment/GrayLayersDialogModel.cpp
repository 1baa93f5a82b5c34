/*
 * Edits copies of the gray-growth settings: the layer count, clamped into
 * kMinGrayLayers..kMaxGrayLayers, and the document's two contention switches. Only Accept writes
 * them back.
 */
#include "segment/GrayLayersDialogModel.h"

#include <algorithm>
#include <utility>

namespace sulcan {

GrayLayersDialogModel::GrayLayersDialogModel(CSulcanDoc& doc, int storedLayers,
                                             std::function<void(int)> storeLayers)
    : doc_(doc),
      storeLayers_(std::move(storeLayers)),
      layers_(std::clamp(storedLayers, kMinGrayLayers, kMaxGrayLayers)),
      white_(doc.whiteContention),
      gray_(doc.grayContention) {}

void GrayLayersDialogModel::SetLayers(int layers) {
    layers_ = std::clamp(layers, kMinGrayLayers, kMaxGrayLayers);
}

// Without a storeLayers callback, only the two switches reach the document.
void GrayLayersDialogModel::Accept() const {
    if (storeLayers_) storeLayers_(layers_);
    doc_.whiteContention = white_;
    doc_.grayContention = gray_;
}

}  // namespace sulcan
