/*
 * Keeps the undo steps in a deque where position_ counts the applied ones, so steps before it can
 * be undone and the rest redone. Positions are counted absolutely as dropped_ + position_, which
 * lets the save marks in saved_ survive dropping steps from the front; a mark of -1 can no longer
 * be reached. bytes_ sums each step's bytes(), and Add and SetLimit keep it within limit_.
 */
#include "volume/edit_history.h"

#include <algorithm>

namespace sulcan {

size_t EditStep::bytes() const {
    size_t total = sizeof(EditStep) + name.capacity();
    for (const LabelDelta& d : deltas) total += d.bytes();
    if (before.grayGraph && before.grayGraph != after.grayGraph) total += before.grayGraphBytes;
    return total;
}

void EditHistory::SetLimit(size_t bytes) {
    limit_ = bytes;
    if (limit_ == 0) {
        Clear();
        return;
    }
    while (bytes_ > limit_ && !steps_.empty()) DropOldest();
}

void EditHistory::DropOldest() {
    // With nothing left to undo, the newest redo steps go, and a save mark past the new end is
    // lost.
    if (position_ == 0) {  // only steps to redo are left: they go from the back
        bytes_ -= steps_.back().bytes();
        steps_.pop_back();
        for (int64_t& s : saved_)
            if (s > Position() + int64_t(steps_.size())) s = -1;
        return;
    }
    bytes_ -= steps_.front().bytes();
    steps_.pop_front();
    --position_;
    ++dropped_;
}

EditHistory::Added EditHistory::Add(EditStep step) {
    if (!enabled()) return Added::Off;
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
    for (int64_t& s : saved_)
        if (s > Position()) s = -1;  // the saved state was on the branch that went
    const size_t size = step.bytes();
    if (size > limit_) {
        Clear();
        for (int64_t& s : saved_) s = -1;
        return Added::TooLarge;
    }
    bool dropped = false;
    while (bytes_ + size > limit_ && !steps_.empty()) {
        DropOldest();
        dropped = true;
    }
    bytes_ += size;
    steps_.push_back(std::move(step));
    ++position_;
    return dropped ? Added::OldestDropped : Added::Kept;
}

const EditStep* EditHistory::NextUndo() const {
    return position_ > 0 ? &steps_[position_ - 1] : nullptr;
}

const EditStep* EditHistory::NextRedo() const {
    return position_ < steps_.size() ? &steps_[position_] : nullptr;
}

void EditHistory::MovedBack() {
    if (position_ > 0) --position_;
}

void EditHistory::MovedForward() {
    if (position_ < steps_.size()) ++position_;
}

void EditHistory::Clear() {
    // The saved states keep their places relative to the state now.
    for (int64_t& s : saved_) s = s == Position() ? 0 : -1;
    steps_.clear();
    position_ = 0;
    dropped_ = 0;
    bytes_ = 0;
}

void EditHistory::MarkSaved(ChangeFlag flag) { saved_[size_t(flag)] = Position(); }

bool EditHistory::ChangedSinceSave(ChangeFlag flag) const {
    const int64_t saved = saved_[size_t(flag)], now = Position();
    if (saved == now) return false;
    // A saved position outside the kept steps cannot be checked. Example: dropped_ 3, saved 5, now
    // 8 checks steps_[2], steps_[3] and steps_[4].
    if (saved < dropped_ || saved > dropped_ + int64_t(steps_.size())) return true;
    const size_t from = size_t(std::min(saved, now) - dropped_),
                 to = size_t(std::max(saved, now) - dropped_);
    for (size_t i = from; i < to; ++i)
        if (steps_[i].marks[size_t(flag)]) return true;
    return false;
}

}  // namespace sulcan
