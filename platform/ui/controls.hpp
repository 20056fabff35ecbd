#pragma once
// Every control kind of the toolkit, for code that builds screens.

#include "platform/ui/box_container.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/color_rect.hpp"
#include "platform/ui/control.hpp"
#include "platform/ui/flow_grid.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/line_edit.hpp"
#include "platform/ui/panel.hpp"
#include "platform/ui/scroll_area.hpp"
#include "platform/ui/texture_rect.hpp"
#include "platform/ui/ui_tree.hpp"
