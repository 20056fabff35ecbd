#pragma once
// The inside of the tray panel. In a portrait window the title and the Quick Snap and Undo
// buttons share a strip along the top, the title on the left, and the scrolling row of
// pieces takes the width below them. A wide (landscape) tray has no height to spare for the
// strip: the title sits above the two buttons in a column on the left and the row of pieces
// takes the rest of the width beside them.

#include <memory>

#include "platform/ui/control.hpp"

namespace marbleton {

class TrayLayout : public mb::Control {
  public:
    explicit TrayLayout(std::string control_name = "TrayLayout");
    std::weak_ptr<mb::Control> title;
    std::weak_ptr<mb::Control> actions;
    std::weak_ptr<mb::Control> pieces;
    float padding = 8.0f;  // units around the contents
    // The contents keep at least this share of the width from the sides: the content menu's
    // band is that much narrower than the tray's, and an open menu must cover them whole.
    float side_share = 0.017f;
    float gap = 6.0f;            // units between the parts
    float wide_from = 560.0f;    // units of width from which the tray is laid out wide
    float column_share = 0.32f;  // of a wide tray's width, for the title and the buttons

    bool wide() const { return wide_; }

  protected:
    glm::vec2 content_minimum_size(mb::LayoutContext& ctx) override;
    void layout_children(mb::LayoutContext& ctx) override;

  private:
    struct Parts {
        mb::Rect title, actions, pieces;
        float height = 0.0f;  // what the parts need, padding included
    };
    Parts arrange(const mb::Rect& rect, float scale) const;

    bool wide_ = false;
    float measured_width_ = -1.0f;
};

}  // namespace marbleton
