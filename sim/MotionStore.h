#pragma once
// The motion blocks of a scene in one array, in body order, with room left between the shares of
// the calculation threads.
//
// When the blocks of two threads lie side by side in memory, the sweeps of each thread pull lines
// of the other's blocks into their core (the processor fetches ahead of a sweep), and the owner
// has to take them back in every phase. On the two-processor machines measured, where a line takes
// about a fifth of a microsecond to move between the cores, that made a frame of 100 free boxes
// 17 % slower on two threads and a chain of 200 boxes 12 % slower than with the shares apart; a few
// blocks apart helped at some distances and not at others, a few hundred kilobytes apart at all.
// So every share but the first starts kShareGapBlocks unused blocks after the end of the one before.
#include <cstddef>
#include <span>
#include <vector>

#include "sim/MotionBlock.h"

namespace korvan {

class MotionStore {
  public:
    // About 270 kB between two shares.
    static constexpr std::size_t kShareGapBlocks = 128;

    std::size_t BlockCount() const { return blocks_; }
    MotionBlock& Block(std::size_t b) { return slots_[Slot(b)]; }
    const MotionBlock& Block(std::size_t b) const { return slots_[Slot(b)]; }

    // Keeps room for the gaps between `shares` shares, so that separating them moves blocks but
    // allocates nothing (while the blocks fit what the room was made for).
    void PlanShares(int shares);

    // Makes room for at least `blocks` blocks (new ones zero). Returns whether the blocks moved, so
    // that their bodies have to look them up again.
    bool Reserve(std::size_t blocks);

    // Lays the blocks out so that a thread's share starts at each block of `shareStarts`
    // (ascending, each above 0): a block whose place changes is moved with its numbers, the others
    // stay where they are. Returns whether any block moved.
    bool SeparateShares(std::span<const std::size_t> shareStarts);

  private:
    std::vector<MotionBlock> slots_;
    std::vector<std::size_t> shareStarts_;
    std::size_t blocks_ = 0;
    std::size_t plannedGaps_ = 0;

    std::size_t Slot(std::size_t b) const { return SlotAmong(b, shareStarts_); }
    static std::size_t SlotAmong(std::size_t b, std::span<const std::size_t> shareStarts);
    static std::size_t SlotCount(std::size_t blocks, std::span<const std::size_t> shareStarts);
    // Slots that hold `blocks` blocks and every planned gap.
    std::size_t PlannedSlots(std::size_t blocks) const { return blocks + kShareGapBlocks * plannedGaps_; }
    // Copies every block into a new array laid out for `shareStarts`, with room for `capacity` slots.
    void Rebuild(std::size_t blocks, std::span<const std::size_t> shareStarts, std::size_t capacity);
};

}  // namespace korvan
