#pragma once
// The Gallery's rows as a test sees them, and frames run until their thumbnails have arrived.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/game_harness.hpp"

namespace marbleton::testing {

// The picture of each row, in row order (each row holds its picture in its thumbnail).
inline std::vector<mb::TextureRect*> gallery_pictures(const Main& g) {
    std::vector<mb::TextureRect*> pictures;
    for (const auto& row : g.content_menu_vbox->children()) {
        if (row->is_queued_for_deletion()) continue;
        if (auto* picture = row->find_child_as<mb::TextureRect>("GalleryPicture")) {
            pictures.push_back(picture);
        }
    }
    return pictures;
}

// Frames as the game runs them until no thumbnail is on its way.
inline void finish_gallery_thumbnails(GameHarness& h) {
    h.finish_pictures();
    ASSERT_TRUE(h.game().gallery_pending_thumbnails.empty());
}

}  // namespace marbleton::testing
