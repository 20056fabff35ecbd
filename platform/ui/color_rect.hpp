#pragma once
// A rectangle of one flat colour (a colour swatch, a backdrop).

#include "platform/ui/control.hpp"

namespace mb {

class ColorRect : public Control {
  public:
    explicit ColorRect(glm::vec4 fill_color = glm::vec4(1.0f), std::string control_name = {});
    glm::vec4 color;

  protected:
    void draw_self(DrawContext& ctx) override;
};

}  // namespace mb
