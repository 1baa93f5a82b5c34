#pragma once
// Visits the cells of a VTK cell array in order straight on its offset and connectivity
// arrays, whichever of the two integer widths it stores.
#include <vtkCellArray.h>

namespace sulcan {

// f(ids, count) for every cell; ids points into the connectivity array (32- or 64-bit
// integers) and may be changed in place.
template <typename F>
void ForEachCell(vtkCellArray* cells, F&& f) {
    if (!cells) return;
    auto walk = [&f](auto* offsets, auto* connectivity) {
        const vtkIdType count = offsets->GetNumberOfValues() - 1;
        const auto* o = offsets->GetPointer(0);
        auto* c = connectivity->GetPointer(0);
        for (vtkIdType i = 0; i < count; ++i) f(c + o[i], vtkIdType(o[i + 1] - o[i]));
    };
    if (cells->IsStorage64Bit())
        walk(cells->GetOffsetsArray64(), cells->GetConnectivityArray64());
    else
        walk(cells->GetOffsetsArray32(), cells->GetConnectivityArray32());
}

}  // namespace sulcan
