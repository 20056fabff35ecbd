#pragma once
// The game's colours for panels, buttons and texts.

#include <glm/vec4.hpp>

namespace marbleton {

inline constexpr glm::vec4 ACCENT{0.086f, 0.725f, 0.91f, 1.0f};
inline constexpr glm::vec4 BG_DARK{0.14f, 0.2f, 0.28f, 0.92f};
inline constexpr glm::vec4 BG_MID{0.2f, 0.28f, 0.36f, 0.9f};
inline constexpr glm::vec4 TEXT_PRIMARY{0.92f, 0.96f, 1.0f, 1.0f};
inline constexpr glm::vec4 TEXT_SECONDARY{0.72f, 0.82f, 0.92f, 1.0f};

inline constexpr glm::vec4 BUTTON_FILL{0.16f, 0.24f, 0.32f, 0.88f};
inline constexpr glm::vec4 BUTTON_DISABLED_FILL{0.12f, 0.16f, 0.22f, 0.55f};
inline constexpr glm::vec4 BUTTON_DISABLED_BORDER{1.0f, 1.0f, 1.0f, 0.1f};
inline constexpr glm::vec4 BUTTON_DISABLED_TEXT{0.55f, 0.62f, 0.72f, 0.55f};

// Action buttons: blue for Quick Snap and View Image, brown and orange for Undo, green and mint
// for Save Image.
inline constexpr glm::vec4 ACTION_BLUE_FILL{0.12f, 0.36f, 0.62f, 0.92f};
inline constexpr glm::vec4 ACTION_BLUE_BORDER{0.35f, 0.7f, 1.0f, 1.0f};
inline constexpr glm::vec4 ACTION_BROWN_FILL{0.42f, 0.26f, 0.14f, 0.92f};
inline constexpr glm::vec4 ACTION_ORANGE_BORDER{0.98f, 0.6f, 0.22f, 1.0f};
inline constexpr glm::vec4 ACTION_GREEN_FILL{0.14f, 0.44f, 0.26f, 0.92f};
inline constexpr glm::vec4 ACTION_MINT_BORDER{0.5f, 0.95f, 0.75f, 1.0f};

// Where a picture will show once it is decoded (gallery thumbnails, the preview).
inline constexpr glm::vec4 PICTURE_PLACEHOLDER{0.16f, 0.21f, 0.28f, 0.9f};

// Tray piece borders.
inline constexpr glm::vec4 TRAY_HIGHLIGHT_BORDER{0.98f, 0.92f, 0.35f, 1.0f};

}  // namespace marbleton
