#include "sim/MotionStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AllocationCounter.h"

namespace korvan {
namespace {

// Block b carries b in a number of its first line and in one of its last.
void Mark(MotionStore& store) {
    for (std::size_t b = 0; b < store.BlockCount(); ++b) {
        store.Block(b).committed.pos[0][0] = static_cast<double>(b);
        store.Block(b).inverseInertia[2][3] = static_cast<double>(b);
    }
}

void ExpectMarked(const MotionStore& store, const char* step) {
    for (std::size_t b = 0; b < store.BlockCount(); ++b) {
        EXPECT_EQ(store.Block(b).committed.pos[0][0], static_cast<double>(b)) << step << ", block " << b;
        EXPECT_EQ(store.Block(b).inverseInertia[2][3], static_cast<double>(b)) << step << ", block " << b;
    }
}

// Blocks of one share lie side by side; the first block of a share lies at least the gap after the
// last block of the share before.
void ExpectLaidOut(const MotionStore& store, const std::vector<std::size_t>& starts, const char* step) {
    for (std::size_t b = 1; b < store.BlockCount(); ++b) {
        const bool startsShare = std::find(starts.begin(), starts.end(), b) != starts.end();
        const auto distance = &store.Block(b) - &store.Block(b - 1);
        if (startsShare)
            EXPECT_GT(distance, static_cast<std::ptrdiff_t>(MotionStore::kShareGapBlocks))
                << step << ", block " << b;
        else
            EXPECT_EQ(distance, 1) << step << ", block " << b;
    }
}

TEST(MotionStore, SharesMoveApartAndBackWithTheirNumbers) {
    MotionStore store;
    store.Reserve(9);
    Mark(store);
    const std::vector<std::vector<std::size_t>> layouts = {{3},       {5}, {2}, {2, 6}, {4, 7},
                                                           {1, 2, 8}, {8}, {},  {20},   {4}};
    for (const auto& starts : layouts) {
        const std::string step = "shares from " + ::testing::PrintToString(starts);
        store.SeparateShares(starts);
        ExpectMarked(store, step.c_str());
        ExpectLaidOut(store, starts, step.c_str());
    }
    // Growing keeps the layout and the numbers, and the new blocks start at zero.
    store.Reserve(40);
    EXPECT_EQ(store.Block(39).committed.pos[0][0], 0.0);
    store.Block(39).committed.pos[0][0] = 39, store.Block(39).inverseInertia[2][3] = 39;
    for (std::size_t b = 9; b < 39; ++b)
        store.Block(b).committed.pos[0][0] = static_cast<double>(b),
        store.Block(b).inverseInertia[2][3] = static_cast<double>(b);
    ExpectMarked(store, "grown");
    ExpectLaidOut(store, {4}, "grown");
}

TEST(MotionStore, SeparatingPlannedSharesAllocatesNothing) {
    MotionStore store;
    store.Reserve(30);
    store.PlanShares(3);
    Mark(store);
    const MotionBlock* first = &store.Block(0);
    const std::vector<std::vector<std::size_t>> layouts = {{15}, {10, 20}, {12}, {3, 27}, {}};
    testing::AllocationProbe probe;
    for (const std::vector<std::size_t>& starts : layouts) store.SeparateShares(starts);
    EXPECT_EQ(probe.Count(), 0);
    EXPECT_EQ(&store.Block(0), first);
    ExpectMarked(store, "planned");
}

TEST(MotionStore, SameSharesMoveNothing) {
    MotionStore store;
    store.Reserve(8);
    EXPECT_TRUE(store.SeparateShares(std::vector<std::size_t>{4}));
    EXPECT_FALSE(store.SeparateShares(std::vector<std::size_t>{4}));
    EXPECT_FALSE(store.Reserve(8));
}

}  // namespace
}  // namespace korvan
