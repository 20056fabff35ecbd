#pragma once
// The base of the retained 2D control tree that is drawn over the 3D view.
//
// - A control owns its children; they are drawn in the order added (later on top) and hit
//   in the reverse order. Game code keeps Handles (weak), never owning pointers.
// - Placement: inside a plain control, a child's edges are its anchors (fractions of the
//   parent's rect) plus offsets in UI units, grown to the child's minimum size toward the
//   right and bottom. A plain control's own minimum size is the smallest in which every
//   anchored child gets its minimum between its anchors and stays inside, so a panel grows
//   with what it holds. Boxes and scroll areas place their children themselves.
// - Sizes, offsets, font sizes and style lengths are UI units; the tree's scale turns them
//   into pixels. Rects are pixels, valid after UiTree::layout().
// - queue_free hides a control at once and detaches it when the tree's FreeQueue flushes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/base/handle.hpp"
#include "platform/base/input_event.hpp"
#include "platform/ui/draw_list.hpp"
#include "platform/ui/ui_rect.hpp"

namespace mb {

class Font;
class UiTree;

// Who takes a press that lands on a control: stop takes it (and consumes the event); pass
// lets it through to what lies below and finally the game; ignore is never hit-tested.
// Children are hit-tested whatever their parent's filter. Defaults: stop for Control,
// Panel, Button, ColorRect, TextureRect, LineEdit and ScrollArea; ignore for Label; pass for
// HBox, VBox and the tree's root.
enum class MouseFilter { stop, pass, ignore };

// How a box sizes a child along each axis; combine with |. Without fill the child keeps
// its minimum size and sits at the start, the centre (shrink_center) or the end.
struct SizeFlags {
    static constexpr unsigned fill = 1u;
    static constexpr unsigned expand = 2u;  // shares the box's free space by stretch_ratio
    static constexpr unsigned shrink_center = 4u;
    static constexpr unsigned shrink_end = 8u;
    static constexpr unsigned expand_fill = fill | expand;
};

// Where a child with these flags goes inside a slot of a box along one axis.
void fit_in_slot(unsigned flags, float slot_start, float slot_size, float min_size, float& start,
                 float& size);

struct LayoutContext {
    Font& font;
    float scale;            // pixels per UI unit
    bool relayout = false;  // set when a size found during placement changes a minimum size
    int font_pixels(float units) const;
};

struct DrawContext {
    Font& font;
    float scale;
    DrawList& out;
    Rect clip;  // what is visible; controls entirely outside it are not drawn
    int font_pixels(float units) const;
};

class Control : public std::enable_shared_from_this<Control> {
  public:
    explicit Control(std::string control_name = {});
    virtual ~Control();  // children held elsewhere lose their parent
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::string name;
    bool visible = true;
    glm::vec4 anchors{0.0f};  // left, top, right, bottom as fractions of the parent's rect
    glm::vec4 offsets{0.0f};  // added to those edges, units
    glm::vec2 custom_minimum_size{0.0f};  // units
    unsigned size_flags_horizontal = SizeFlags::fill;
    unsigned size_flags_vertical = SizeFlags::fill;
    float stretch_ratio = 1.0f;
    MouseFilter mouse_filter = MouseFilter::stop;
    bool clip_contents = false;  // children drawn and hit only inside this rect

    void set_anchors(float left, float top, float right, float bottom);
    void set_offsets(float left, float top, float right, float bottom);
    void set_full_rect();  // fills the parent

    // Tree structure. add_child appends (draw order); a child that has a parent moves.
    void add_child(const std::shared_ptr<Control>& child);
    void remove_child(Control* child);  // immediate; prefer queue_free during play
    template <class T, class... Args>
    std::shared_ptr<T> make_child(Args&&... args) {
        auto child = std::make_shared<T>(std::forward<Args>(args)...);
        add_child(child);
        return child;
    }
    const std::vector<std::shared_ptr<Control>>& children() const { return children_; }
    Control* parent() const { return parent_; }
    UiTree* tree() const { return tree_; }
    Control* find_child(std::string_view child_name, bool recursive = true) const;
    template <class T>
    T* find_child_as(std::string_view child_name, bool recursive = true) const {
        return dynamic_cast<T*>(find_child(child_name, recursive));
    }
    Handle<Control> handle() { return Handle<Control>(shared_from_this()); }

    // Hidden from now on, detached at the end of the frame (at once when the tree has no
    // free queue or the control is in no tree).
    void queue_free();
    void queue_free_children();
    bool is_queued_for_deletion() const { return queued_for_deletion_; }
    // Visible, not queued for removal, and so are all its ancestors.
    bool is_visible_in_tree() const;

    // Pixels, from the last layout.
    const Rect& get_global_rect() const { return rect_; }
    bool contains(glm::vec2 point) const { return rect_.contains(point); }
    glm::vec2 get_combined_minimum_size() const { return minimum_size_; }

    // Whether the text typed into it is hidden (a password): the on-screen keyboard then
    // offers the device's password manager instead of suggestions.
    virtual bool masks_text() const { return false; }

  protected:
    // Minimum size of the content in pixels (custom_minimum_size is applied on top); by
    // default what the anchored children need.
    virtual glm::vec2 content_minimum_size(LayoutContext& ctx);
    glm::vec2 anchored_children_minimum(float scale) const;
    // Places the children inside rect_; the default places them by their anchors.
    virtual void layout_children(LayoutContext& ctx);
    virtual void draw_self(DrawContext& ctx);

    // Pointer presses this control took (mouse_filter stop), one pointer at a time.
    virtual void pointer_pressed(glm::vec2 position);
    virtual void pointer_moved(glm::vec2 position);
    virtual void pointer_released(glm::vec2 position, bool inside);
    virtual void pointer_cancelled();  // a scroll area took the press over
    // A finger rests on this control while its press is held back: look pressed, act not.
    virtual void touch_held(bool held);
    virtual void hover_changed(bool hovered);
    // Keyboard focus, for text inputs.
    virtual bool accepts_focus() const;
    virtual void focus_changed(bool focused);
    virtual bool key_input(const KeyEvent& event);
    virtual bool text_input(const std::string& text);

    void place(Control& child, const Rect& rect, LayoutContext& ctx);
    Rect anchored_rect(const Control& child, float scale) const;
    bool takes_part_in_layout() const { return visible && !queued_for_deletion_; }

  private:
    friend class UiTree;
    void update_minimum_size(LayoutContext& ctx);
    void draw_tree(DrawContext& ctx);
    void set_tree(UiTree* tree);

    std::vector<std::shared_ptr<Control>> children_;
    Control* parent_ = nullptr;
    UiTree* tree_ = nullptr;
    Rect rect_;
    glm::vec2 minimum_size_{0.0f};
    bool queued_for_deletion_ = false;
};

using ControlPtr = std::shared_ptr<Control>;

}  // namespace mb
