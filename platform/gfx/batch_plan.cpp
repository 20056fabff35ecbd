// Draw order and instanced batches; see batch_plan.hpp.

#include "platform/gfx/batch_plan.hpp"

#include <algorithm>
#include <functional>
#include <tuple>

namespace mb {

namespace {

// Compares the same fields as BatchKey's operator==, so sorting puts equal keys side by side for
// runs() to join. std::less orders unrelated pointers, which the built-in < does not promise.
bool key_less(const BatchKey& a, const BatchKey& b) {
    std::less<const void*> before;
    if (a.geometry != b.geometry) return before(a.geometry, b.geometry);
    if (a.texture != b.texture) return before(a.texture, b.texture);
    return std::tie(a.unshaded, a.double_sided, a.roughness, a.edge_shade) <
           std::tie(b.unshaded, b.double_sided, b.roughness, b.edge_shade);
}

// Batches over runs of equal keys.
std::vector<Batch> runs(const std::vector<PlannedItem>& items) {
    std::vector<Batch> batches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A batch ends where the key changes: keys A A B A give counts 2, 1, 1.
        if (batches.empty() || !(batches.back().key == items[i].key)) {
            batches.push_back({items[i].key, i, 0});
        }
        ++batches.back().count;
    }
    return batches;
}

}  // namespace

// Sorts items by key and depth, then whole batches by their first item. With A sorting before B,
// items A3, B2, A5 become A3 A5 B2, and then B2 A3 A5 with batches starting at 0 and 1.
std::vector<Batch> plan_opaque_batches(std::vector<PlannedItem>& items) {
    std::sort(items.begin(), items.end(), [](const PlannedItem& a, const PlannedItem& b) {
        if (!(a.key == b.key)) return key_less(a.key, b.key);
        return a.depth < b.depth;
    });
    std::vector<Batch> batches = runs(items);
    // Each run starts with its nearest object.
    std::stable_sort(batches.begin(), batches.end(), [&items](const Batch& a, const Batch& b) {
        return items[a.first].depth < items[b.first].depth;
    });
    std::vector<PlannedItem> ordered;
    ordered.reserve(items.size());
    for (Batch& batch : batches) {
        // batch.first indexes the old order until its items are copied, so items must stay
        // unchanged through this loop.
        const std::size_t first = ordered.size();
        ordered.insert(ordered.end(), items.begin() + static_cast<std::ptrdiff_t>(batch.first),
                       items.begin() + static_cast<std::ptrdiff_t>(batch.first + batch.count));
        batch.first = first;
    }
    items.swap(ordered);
    return batches;
}

std::vector<Batch> plan_blended_batches(std::vector<PlannedItem>& items) {
    // Depth alone decides and the key is ignored; ties keep the caller's order.
    std::stable_sort(items.begin(), items.end(),
                     [](const PlannedItem& a, const PlannedItem& b) { return a.depth > b.depth; });
    return runs(items);
}

}  // namespace mb
