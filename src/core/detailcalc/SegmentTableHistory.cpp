// Undo and redo of changes to the segment table.
#include "detailcalc/SegmentTableHistory.h"

#include <utility>

namespace ombrix {

SegmentTableHistory::SegmentTableHistory(std::size_t minimumSteps, std::size_t rowBudget)
    : minimumSteps_(minimumSteps), rowBudget_(rowBudget)
{
}

void SegmentTableHistory::Record(const SegmentTable& before, std::string what)
{
    undo_.push_back({before, std::move(what)});
    redo_.clear();
    Trim();
}

bool SegmentTableHistory::Undo(SegmentTable& table)
{
    if (undo_.empty())
        return false;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    std::swap(step.table, table);
    redo_.push_back(std::move(step));
    return true;
}

bool SegmentTableHistory::Redo(SegmentTable& table)
{
    if (redo_.empty())
        return false;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    std::swap(step.table, table);
    undo_.push_back(std::move(step));
    return true;
}

void SegmentTableHistory::Clear()
{
    undo_.clear();
    redo_.clear();
}

void SegmentTableHistory::Trim()
{
    std::size_t rows = 0;
    for (const Step& step : undo_)
        rows += static_cast<std::size_t>(step.table.RowCount());
    while (undo_.size() > minimumSteps_ && rows > rowBudget_) {
        rows -= static_cast<std::size_t>(undo_.front().table.RowCount());
        undo_.pop_front();
    }
}

} // namespace ombrix
