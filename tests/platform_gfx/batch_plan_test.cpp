// Draw order and batching of mesh objects, without GL: opaque batches by key, front to back;
// blended strictly back to front, batching only neighbours.

#include "platform/gfx/batch_plan.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace mb {
namespace {

// Two stand-ins for GPU meshes; only their addresses matter.
const int kBox = 1;
const int kStud = 2;

// Sets just what these tests vary. The rest of the key keeps its defaults, so two items share a
// key when both geometry and roughness agree.
PlannedItem item(const void* geometry, float depth, float roughness = 1.0f) {
    PlannedItem planned;
    planned.key.geometry = geometry;
    planned.key.roughness = roughness;
    planned.depth = depth;
    return planned;
}

std::vector<float> depths(const std::vector<PlannedItem>& items) {
    std::vector<float> out;
    for (const PlannedItem& planned : items) out.push_back(planned.depth);
    return out;
}

TEST(BatchPlan, OpaqueGroupsByKeyFrontToBackNearestGroupFirst) {
    std::vector<PlannedItem> items = {item(&kStud, 2.0f), item(&kBox, 5.0f), item(&kStud, 9.0f),
                                      item(&kBox, 1.0f), item(&kBox, 3.0f, 0.26f)};
    // The boxes at 1 and 5 lead because their nearest is at 1, the studs at 2 and 9 follow, and
    // the box of roughness 0.26 at 3 comes last. Depth therefore rises within a batch but not
    // across the list.
    const std::vector<Batch> batches = plan_opaque_batches(items);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].key.geometry, &kBox);
    EXPECT_EQ(batches[0].count, 2u);
    EXPECT_EQ(batches[1].key.geometry, &kStud);
    EXPECT_EQ(batches[2].key.roughness, 0.26f) << "another roughness is another batch";
    EXPECT_EQ(depths(items), (std::vector<float>{1.0f, 5.0f, 2.0f, 9.0f, 3.0f}));
    // The ranges index the list as the call reordered it, so batches mean nothing without that
    // same list.
    for (const Batch& batch : batches) {
        for (std::size_t i = batch.first; i < batch.first + batch.count; ++i) {
            EXPECT_EQ(items[i].key, batch.key);
        }
    }
}

TEST(BatchPlan, BlendedBackToFrontBatchingOnlyNeighbours) {
    std::vector<PlannedItem> items = {item(&kBox, 1.0f), item(&kStud, 2.0f), item(&kBox, 3.0f),
                                      item(&kBox, 4.0f)};
    // The boxes at 4 and 3 are neighbours and merge; the stud at 2 keeps the box at 1 apart.
    // Merging that box too would draw it before the stud behind it and blend the two in the wrong
    // order.
    const std::vector<Batch> batches = plan_blended_batches(items);
    EXPECT_EQ(depths(items), (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f}));
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].count, 2u);  // the two farthest boxes
    EXPECT_EQ(batches[1].key.geometry, &kStud);
    EXPECT_EQ(batches[2].first, 3u);
}

TEST(BatchPlan, NothingToDraw) {
    std::vector<PlannedItem> items;
    EXPECT_TRUE(plan_opaque_batches(items).empty());
    EXPECT_TRUE(plan_blended_batches(items).empty());
}

}  // namespace
}  // namespace mb
