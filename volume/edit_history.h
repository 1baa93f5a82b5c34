#pragma once
// The undo history of the labels: one step per user action, each holding what the action
// changed as label deltas (never a copy of the volume) and the few document fields it
// restores, under a memory limit. The document applies the steps; this keeps them in order,
// drops the oldest past the limit and knows which state was saved last.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "project/ProjectSettings.h"
#include "volume/label_delta.h"

namespace sulcan {

struct GrayGraph;

// The document's fields besides the labels that a step takes back.
struct DocumentFields {
    VoiBox voi;
    TopologySummary topology;
    std::shared_ptr<GrayGraph> grayGraph;
    size_t grayGraphBytes = 0;
    bool anySelectedGray = false;
};

// The change flags of the document, in the order of EditHistory's save marks.
enum class ChangeFlag { Classification = 0, Gray = 1 };

struct EditStep {
    std::string name;               // the action, as "Undo <name>" shows it
    std::vector<LabelDelta> deltas; // in the order they were made
    DocumentFields before, after;
    std::array<bool, 2> marks{};    // the action set the flag (ChangeFlag order)

    // The deltas, and the gray graph the step keeps alive when it dropped it.
    size_t bytes() const;
};

// The "Undo memory" preference's default.
inline constexpr size_t kDefaultUndoMemory = size_t(256) << 20;

class EditHistory {
  public:
    enum class Added { Kept, OldestDropped, TooLarge, Off };

    // Bytes the steps may hold; 0 turns undo off (and clears the history).
    void SetLimit(size_t bytes);
    size_t limit() const { return limit_; }
    bool enabled() const { return limit_ > 0; }

    // A new step after the current state: the steps that could be redone go first, then the
    // oldest ones while the limit is passed. A step larger than the limit clears the history.
    Added Add(EditStep step);
    const EditStep* NextUndo() const;
    const EditStep* NextRedo() const;
    // Moves past the step NextUndo / NextRedo named, once the document applied it.
    void MovedBack();
    void MovedForward();
    void Clear();
    size_t bytes() const { return bytes_; }
    size_t size() const { return steps_.size(); }

    // The document's state now is the one saved (for that flag).
    void MarkSaved(ChangeFlag flag);
    // Whether a step between the state now and the saved one set the flag; true when the
    // saved state is out of the history's reach.
    bool ChangedSinceSave(ChangeFlag flag) const;

  private:
    int64_t Position() const { return dropped_ + int64_t(position_); }
    void DropOldest();

    std::deque<EditStep> steps_;
    size_t position_ = 0;  // steps applied
    int64_t dropped_ = 0;  // steps dropped from the front since the last Clear
    size_t bytes_ = 0, limit_ = kDefaultUndoMemory;
    std::array<int64_t, 2> saved_{0, 0};  // positions of the saved states; -1 out of reach
};

}  // namespace sulcan
