#pragma once

#include <array>

namespace quillory {

// The members of a save that list what the player has done: merged as unions, and the only
// members that shrink when a stored save would outgrow its cap.
inline constexpr std::array kProgressLists = {"completed_level_ids", "completed_models",
                                              "discovered_image_paths", "saved_gallery_paths"};

}  // namespace quillory
