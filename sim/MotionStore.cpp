#include "sim/MotionStore.h"

#include <algorithm>

namespace korvan {

std::size_t MotionStore::SlotAmong(std::size_t b, std::span<const std::size_t> shareStarts) {
    const auto startsUpToB =
        std::upper_bound(shareStarts.begin(), shareStarts.end(), b) - shareStarts.begin();
    return b + kShareGapBlocks * static_cast<std::size_t>(startsUpToB);
}

std::size_t MotionStore::SlotCount(std::size_t blocks, std::span<const std::size_t> shareStarts) {
    return blocks == 0 ? 0 : SlotAmong(blocks - 1, shareStarts) + 1;
}

void MotionStore::PlanShares(int shares) {
    plannedGaps_ = static_cast<std::size_t>(std::max(shares - 1, 0));
    shareStarts_.reserve(plannedGaps_);
    if (PlannedSlots(blocks_) > slots_.capacity()) Rebuild(blocks_, shareStarts_, PlannedSlots(blocks_));
}

bool MotionStore::Reserve(std::size_t blocks) {
    if (blocks <= blocks_) return false;
    const std::size_t slots = SlotCount(blocks, shareStarts_);
    if (slots <= slots_.capacity()) {
        slots_.resize(slots);
        blocks_ = blocks;
        return false;
    }
    // Grow as a vector grows, so that a scene built body by body copies its blocks a few times only.
    Rebuild(blocks, shareStarts_, std::max(PlannedSlots(blocks), 2 * slots_.capacity()));
    return true;
}

// A block that moves down goes to a place whose old block moved down before it (blocks keep their
// order), and one that moves up to a place whose old block moved up before it, so the blocks moving
// down are moved first to last and those moving up last to first, each copied once.
bool MotionStore::SeparateShares(std::span<const std::size_t> shareStarts) {
    if (std::ranges::equal(shareStarts, shareStarts_)) return false;
    const std::size_t slots = SlotCount(blocks_, shareStarts);
    if (slots > slots_.capacity()) {
        Rebuild(blocks_, shareStarts, std::max(slots, PlannedSlots(blocks_)));
        return true;
    }
    if (slots > slots_.size()) slots_.resize(slots);
    bool moved = false;
    for (std::size_t b = 0; b < blocks_; ++b) {
        const std::size_t from = Slot(b), to = SlotAmong(b, shareStarts);
        if (to < from) slots_[to] = slots_[from], moved = true;
    }
    for (std::size_t b = blocks_; b-- > 0;) {
        const std::size_t from = Slot(b), to = SlotAmong(b, shareStarts);
        if (to > from) slots_[to] = slots_[from], moved = true;
    }
    shareStarts_.assign(shareStarts.begin(), shareStarts.end());
    return moved;
}

void MotionStore::Rebuild(std::size_t blocks, std::span<const std::size_t> shareStarts,
                          std::size_t capacity) {
    std::vector<MotionBlock> slots;
    slots.reserve(std::max(capacity, SlotCount(blocks, shareStarts)));
    slots.resize(SlotCount(blocks, shareStarts));
    for (std::size_t b = 0; b < blocks_; ++b) slots[SlotAmong(b, shareStarts)] = slots_[Slot(b)];
    slots_ = std::move(slots);
    shareStarts_.assign(shareStarts.begin(), shareStarts.end());
    blocks_ = blocks;
}

}  // namespace korvan
