#pragma once
// The overlay's root: the panels of play and the menus sit in their screen bands (fractions
// of the window), and where a band is too small for what a panel holds (a short landscape
// window, a small phone), the panel grows out of it, away from its screen edge, without
// running into the panels it is bound to: the tray stays above the bottom bar, the toast
// below the HUD, the menus end above the bottom bar, the completion panel above the tray.
// Every other child is placed by its anchors.

#include <memory>
#include <vector>

#include "platform/ui/control.hpp"

namespace marbleton {

enum class BandGrowth { down, up, both };

struct BandRule {
    std::weak_ptr<mb::Control> panel;
    BandGrowth growth = BandGrowth::down;
    std::weak_ptr<mb::Control> below;  // the panel starts under this one's bottom edge
    std::weak_ptr<mb::Control> above;  // and ends over this one's top edge
};

class OverlayRoot : public mb::Control {
  public:
    explicit OverlayRoot(std::string control_name = "RootControl");
    // Applied in the order added, so a rule may name panels placed by earlier rules.
    std::vector<BandRule> rules;
    float gap = 6.0f;  // units kept between bound panels

  protected:
    // The window decides the size; what does not fit shows in the layout test.
    glm::vec2 content_minimum_size(mb::LayoutContext& ctx) override;
    void layout_children(mb::LayoutContext& ctx) override;

  private:
    bool banded(const mb::Control& child) const;
    void apply(const BandRule& rule, mb::LayoutContext& ctx);
};

}  // namespace marbleton
