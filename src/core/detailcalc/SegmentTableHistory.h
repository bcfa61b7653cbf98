// Undo and redo of changes to the segment table.
#pragma once

#include "detailcalc/SegmentTable.h"

#include <cstddef>
#include <deque>
#include <string>

namespace ombrix {

/// The states of the table before each change, and those undone. Every change (add, insert, modify,
/// delete, move, clear, load, calculation) records the table as it was just before; Undo gives it back
/// and keeps the current state for Redo. A new change after an undo drops the redo states.
///
/// At least `minimumSteps` steps are kept. Older steps beyond that are dropped only while the states
/// held together exceed `rowBudget` rows, so that a line of thousands of segments cannot fill the
/// memory with copies of itself.
class SegmentTableHistory
{
public:
    explicit SegmentTableHistory(std::size_t minimumSteps = 100, std::size_t rowBudget = 400000);

    /// Records `before`, the table as it was before a change named `what` ("删除一行" …).
    void Record(const SegmentTable& before, std::string what);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    /// The name of the change Undo would take back, or empty.
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().what; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().what; }
    /// Replaces `table` by the state before the last change; false when there is none.
    bool Undo(SegmentTable& table);
    /// Replaces `table` by the state the last Undo left; false when there is none.
    bool Redo(SegmentTable& table);
    void Clear();
    std::size_t UndoCount() const { return undo_.size(); }

private:
    struct Step
    {
        SegmentTable table;
        std::string what;
    };
    void Trim();

    std::size_t minimumSteps_;
    std::size_t rowBudget_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;
};

} // namespace ombrix
