#pragma once
// A flat styled rectangle that holds other controls (placed by their anchors).

#include "platform/ui/control.hpp"
#include "platform/ui/style_box.hpp"

namespace mb {

class Panel : public Control {
  public:
    explicit Panel(std::string control_name = {});
    StyleBox style;
    static StyleBox default_style();

  protected:
    void draw_self(DrawContext& ctx) override;
};

}  // namespace mb
