/*
 * Walks a control tree once, parents before children, and turns each broken layout rule into a
 * line of text. What depends on a control and its ancestors alone is checked during the walk,
 * while cover and overlap wait until it has ended, since they need the controls drawn later. The
 * two stages share lists of what was seen: each entry keeps the length that the list of stopping
 * controls had at that moment, so whatever can cover it stands from that index on. An auditor
 * serves for a single run, because its problem list is moved out at the end.
 */
#include "tests/support/layout_audit.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/line_edit.hpp"
#include "platform/ui/scroll_area.hpp"

namespace marbleton::testing {
namespace {

// Half a pixel of rounding either way.
constexpr float kSlack = 0.5f;
// Counted in bytes, as std::string::size does, so letters that take several bytes in UTF-8 reach
// the limit sooner.
constexpr std::size_t kLongestWord = 24;

// Each edge has its own slack: a control from -0.5 to 100.5 still counts as inside one from 0 to
// 100.
bool inside(const mb::Rect& inner, const mb::Rect& outer) {
    return inner.position.x >= outer.position.x - kSlack &&
           inner.position.y >= outer.position.y - kSlack &&
           inner.end().x <= outer.end().x + kSlack && inner.end().y <= outer.end().y + kSlack;
}

// The shared area must be more than the slack in both directions, so neighbours that merely touch,
// or share a strip 0.5 px wide, do not overlap.
bool overlap(const mb::Rect& a, const mb::Rect& b) {
    const mb::Rect both = a.intersection(b);
    return both.size.x > kSlack && both.size.y > kSlack;
}

// Rounding to whole pixels can hide a small miss: edges at 0.6 and 1.4 both print as 1.
std::string describe(const mb::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", r.position.x, r.position.y, r.size.x,
                  r.size.y);
    return text;
}

// One step of a problem's path. Line breaks in the text become bars to keep it on one line, and a
// text over 40 bytes is cut to 37 plus three dots. An unnamed control without text gives an empty
// step, seen in the path as two slashes in a row.
std::string label_of(const mb::Control& c) {
    std::string text;
    if (const auto* button = dynamic_cast<const mb::Button*>(&c)) text = button->text;
    if (const auto* label = dynamic_cast<const mb::Label*>(&c)) text = label->text;
    if (const auto* input = dynamic_cast<const mb::LineEdit*>(&c)) text = input->placeholder;
    for (char& ch : text) ch = ch == '\n' ? '|' : ch;
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return c.name + (text.empty() ? "" : "\"" + text + "\"");
}

// Points into the tree without owning anything, so an entry is good only while the tree stays as
// it was during the walk.
struct Seen {
    const mb::Control* control;
    mb::Rect shown;  // the part inside every clipping ancestor
    std::string path;
    // Also the index in drawn_ where the search for covers starts; the control's own entry may be
    // the one standing there.
    std::size_t drawn_before = 0;  // stopping controls drawn before this one
};

// Where a label's lines are drawn: the text's box placed in the label by its alignment.
mb::Rect text_box(const mb::Label& label) {
    const mb::Rect& rect = label.get_global_rect();
    const glm::vec2 size = label.text_layout().size;
    glm::vec2 at = rect.position;
    // Lines wider than the label give a negative offset and stick out equally on both sides: 120
    // px centred in 100 px start 10 px to the left of it.
    if (label.horizontal_alignment == mb::HAlign::center) at.x += (rect.size.x - size.x) * 0.5f;
    if (label.horizontal_alignment == mb::HAlign::right) at.x += rect.size.x - size.x;
    if (label.vertical_alignment == mb::VAlign::center) at.y += (rect.size.y - size.y) * 0.5f;
    if (label.vertical_alignment == mb::VAlign::bottom) at.y += rect.size.y - size.y;
    return {at, size};
}

class Auditor {
  public:
    Auditor(mb::UiTree& tree, const LayoutRules& rules)
        : tree_(tree), rules_(rules), window_{{0.0f, 0.0f}, tree.viewport_size()} {}

    // The walk comes first because both later checks read the lists it fills, and a search for
    // covers needs drawn_ complete.
    std::vector<std::string> run() {
        walk(tree_.root(), window_, nullptr, "", false);
        check_targets();
        check_texts();
        return std::move(problems_);
    }

  private:
    void walk(const mb::Control& c, const mb::Rect& clip, const mb::ScrollArea* scroller,
              const std::string& parent_path, bool in_list) {
        // Leaving here drops the whole branch, so the children of a hidden control are not judged
        // by their own flags.
        if (!c.visible || c.is_queued_for_deletion()) return;
        const mb::Rect& rect = c.get_global_rect();
        const mb::Rect shown = rect.intersection(clip);
        const std::string path = parent_path + "/" + label_of(c);
        // A list's rows out of view are checked as they will show once scrolled to; nothing
        // else lies out of view.
        const bool scrolled_out = shown.empty() && !rect.empty();
        // A rectangle without area does not count as scrolled out, so the walk still goes down to
        // its children.
        if (scrolled_out && !scroller) return;
        check_placement(c, rect, scroller, path);
        check_text(c, rect, path);
        if (is_pressable(c)) {
            // A row out of view has no shown part that could be covered or overlapped, so just its
            // size is judged.
            if (scrolled_out) {
                check_target_size(c, path);
            } else {
                pressables_.push_back({&c, shown, path, drawn_.size()});
            }
            if (!in_list && c.name.empty())
                problems_.push_back(path + ": pressable without a name");
        }
        const auto* label = dynamic_cast<const mb::Label*>(&c);
        if (label && !label->text.empty() && !scrolled_out) {
            // The drawn lines count here, not the label's whole box: a panel over its blank part
            // hides no text.
            const mb::Rect text = text_box(*label).intersection(clip);
            if (!text.empty()) texts_.push_back({&c, text, path, drawn_.size()});
        }
        // Entered after the control's own target and text records, so their drawn_before points at
        // this entry or earlier, and before its children, which are drawn over it.
        if (c.mouse_filter == mb::MouseFilter::stop && !shown.empty())
            drawn_.push_back({&c, shown, path, drawn_.size()});
        // The outermost list is itself held to this rule, since in_list turns true only for what
        // is inside it.
        if (!c.name.empty() && !in_list && !fixed_names_.insert(c.name).second)
            problems_.push_back(path + ": name used twice");

        const auto* as_scroller = dynamic_cast<const mb::ScrollArea*>(&c);
        // Clips add up on the way down; a control that does not clip hands its own clip on
        // unchanged.
        const mb::Rect inner_clip = c.clip_contents ? clip.intersection(rect) : clip;
        // A fresh set for each parent: names are compared among its direct children.
        std::set<std::string> row_names;
        for (const auto& child : c.children()) {
            // Rows of a list repeat their names; the parts of one row must not.
            const bool row_part = in_list && !as_scroller && parent_is_list_row(c);
            if (row_part && !child->name.empty() && child->visible &&
                !child->is_queued_for_deletion() && !row_names.insert(child->name).second) {
                problems_.push_back(path + "/" + child->name + ": name used twice in its row");
            }
            // The nearest scroll area takes over, so rows of a list within a list are measured
            // against the inner one.
            walk(*child, inner_clip, as_scroller ? as_scroller : scroller, path,
                 in_list || as_scroller != nullptr);
        }
    }

    // Tells a row from the box that holds the rows. With a scroll area, its content box, a row and
    // the row's parts nested in that order, the content box gives false, so rows may share names,
    // and the row gives true, so its parts may not.
    static bool parent_is_list_row(const mb::Control& c) {
        return c.parent() && !dynamic_cast<const mb::ScrollArea*>(c.parent());
    }

    static bool is_pressable(const mb::Control& c) {
        return dynamic_cast<const mb::Button*>(&c) || dynamic_cast<const mb::LineEdit*>(&c);
    }

    void check_placement(const mb::Control& c, const mb::Rect& rect, const mb::ScrollArea* scroller,
                         const std::string& path) {
        if (rect.empty()) return;
        if (!scroller) {
            // The full rectangle is tested, not the clipped part, and the window comes first, so a
            // control outside both window and parent gives one problem.
            if (!inside(rect, window_))
                problems_.push_back(path + ": outside the window " + describe(rect));
            else if (c.parent() && !inside(rect, c.parent()->get_global_rect()))
                problems_.push_back(path + ": outside its parent " + describe(rect) + " in " +
                                    describe(c.parent()->get_global_rect()));
            return;
        }
        // In a list: across the scroll axis it must fit the area.
        const mb::Rect area = scroller->get_global_rect();
        // The axis the list does not scroll along: 1 (y) for a horizontal list, otherwise 0 (x).
        // In a vertical list from x 0 to 300, a row reaching 310 is reported, wherever it lies in
        // y.
        const int cross = scroller->axis == mb::ScrollAxis::horizontal ? 1 : 0;
        if (rect.position[cross] < area.position[cross] - kSlack ||
            rect.end()[cross] > area.end()[cross] + kSlack) {
            problems_.push_back(path + ": wider than its list " + describe(rect) + " in " +
                                describe(area));
        }
    }

    // Labels and buttons go on to the shared comparison of measured lines with the room they have;
    // an input is judged wholly in its own branch. Margins are in units and are scaled to pixels
    // first.
    void check_text(const mb::Control& c, const mb::Rect& rect, const std::string& path) {
        const float scale = tree_.scale();
        const mb::TextLayout* layout = nullptr;
        mb::Rect room = rect;
        if (const auto* label = dynamic_cast<const mb::Label*>(&c)) {
            if (label->text.empty()) return;
            layout = &label->text_layout();
            // Wrapped lines can fit the width even when a word was broken to make them, so the
            // words are also measured one by one.
            if (label->autowrap) check_whole_words(label->text, layout->pixel_size, rect, path);
        } else if (const auto* button = dynamic_cast<const mb::Button*>(&c)) {
            if (button->text.empty()) return;
            layout = &button->text_layout();
            const glm::vec2 margin = button->content_margin * scale;
            room = rect.inset(margin.x, margin.y, margin.x, margin.y);
        } else if (const auto* input = dynamic_cast<const mb::LineEdit*>(&c)) {
            const int pixels = std::max(1, static_cast<int>(std::lround(input->font_size * scale)));
            check_pixels(static_cast<float>(pixels), path);
            const float line = tree_.font().metrics(pixels).line_height;
            const float margin = input->content_margin.y * scale;
            // The margin counts above and below: a 20 px line with 8 px margins needs 36 px, and
            // 35.5 still passes.
            if (line + 2.0f * margin > rect.size.y + kSlack)
                problems_.push_back(path + ": input too low for its text");
            // The placeholder says what to type: all of it must show.
            if (input->showing_placeholder() && !input->placeholder.empty()) {
                const mb::Rect text_room = rect.inset(input->content_margin.x * scale, margin,
                                                      input->content_margin.x * scale, margin);
                // Wrapped at the width inside the margins, so a long placeholder may take several
                // lines and its total height decides.
                const mb::TextLayout wrapped =
                    mb::layout_text(tree_.font(), input->placeholder, pixels, text_room.size.x);
                if (wrapped.size.y > text_room.size.y + kSlack)
                    problems_.push_back(path + ": placeholder cut off");
            }
            return;
        } else {
            return;
        }
        check_pixels(static_cast<float>(layout->pixel_size), path);
        if (layout->size.x > room.size.x + kSlack || layout->size.y > room.size.y + kSlack) {
            char text[96];
            std::snprintf(text, sizeof text, ": text %.0fx%.0f does not fit %.0fx%.0f",
                          layout->size.x, layout->size.y, room.size.x, room.size.y);
            problems_.push_back(path + text);
        }
    }

    // Wrapping breaks lines between words; a word cut in two does not fit. Longer runs without
    // a space (addresses, server excerpts) are no words a reader expects whole on a phone.
    void check_whole_words(const std::string& text, int pixels, const mb::Rect& rect,
                           const std::string& path) {
        std::size_t start = 0;
        while (start < text.size()) {
            // With no break left the search gives npos, which min turns into the text's end. In
            // "one two" the words end at 3 and 7, and the next start, 8, ends the loop.
            const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
            const std::string word = text.substr(start, end - start);
            if (word.size() <= kLongestWord &&
                tree_.font().measure(word, pixels) > rect.size.x + kSlack) {
                problems_.push_back(path + ": the word \"" + word + "\" is cut");
                // One cut word is enough to report the label.
                return;
            }
            start = end + 1;
        }
    }

    void check_pixels(float pixels, const std::string& path) {
        // With a minimum of 12, a size of 11 is reported, since 11.5 is below 12.
        if (pixels + kSlack < rules_.min_text_pixels) {
            char text[64];
            std::snprintf(text, sizeof text, ": text %.0f px high", pixels);
            problems_.push_back(path + text);
        }
    }

    // A later stopping control that is not an ancestor of c, drawn over it.
    std::vector<const Seen*> covering(const Seen& target) const {
        // These pointers into drawn_ hold because the list no longer grows once the walk is over.
        std::vector<const Seen*> out;
        for (std::size_t i = target.drawn_before; i < drawn_.size(); ++i) {
            const Seen& other = drawn_[i];
            if (other.control == target.control || !overlap(other.shown, target.shown)) continue;
            bool related = false;
            for (const mb::Control* p = target.control->parent(); p; p = p->parent())
                related |= p == other.control;
            // A descendant is part of what the control shows, so it does not count as hiding it.
            for (const mb::Control* p = other.control->parent(); p; p = p->parent())
                related |= p == target.control;
            if (!related) out.push_back(&other);
        }
        return out;
    }

    void check_target_size(const mb::Control& c, const std::string& path) {
        // The minimum is in units: 44 at a scale of 0.5 makes 22 px, or 21.5 after the slack. The
        // message divides by the scale again to report units.
        const float units = rules_.min_target_units * tree_.scale() - kSlack;
        const mb::Rect& rect = c.get_global_rect();
        if (rect.size.x < units || rect.size.y < units) {
            char text[96];
            std::snprintf(text, sizeof text, ": touch target %.0fx%.0f units",
                          rect.size.x / tree_.scale(), rect.size.y / tree_.scale());
            problems_.push_back(path + text);
        }
    }

    // True when something drawn over it hides it: wholly, or in part, which is a problem.
    bool covered_or_reported(const Seen& seen) {
        const auto over = covering(seen);
        // One cover over the whole shown part settles it, even if others overlap only partly. Two
        // that hide it only between them still count as half hidden.
        for (const Seen* cover : over) {
            if (inside(seen.shown, cover->shown)) return true;
        }
        if (over.empty()) return false;
        // Names the first cover in drawing order, so a control gets one line however many lie over
        // it.
        problems_.push_back(seen.path + ": half hidden under " + over.front()->path);
        return true;
    }

    void check_texts() {
        // The result is not needed, as the call itself adds the problem.
        for (const Seen& seen : texts_) covered_or_reported(seen);
    }

    void check_targets() {
        std::vector<const Seen*> reachable;
        for (const Seen& seen : pressables_) {
            // Hidden and half hidden targets drop out here, so a button under an open panel is
            // neither measured nor said to overlap the panel's buttons.
            if (covered_or_reported(seen)) continue;
            check_target_size(*seen.control, seen.path);
            // Compared with earlier reachable targets only, so a pair is reported once, under the
            // later one's path.
            for (const Seen* other : reachable) {
                if (overlap(seen.shown, other->shown))
                    problems_.push_back(seen.path + ": overlaps " + other->path);
            }
            reachable.push_back(&seen);
        }
    }

    mb::UiTree& tree_;
    LayoutRules rules_;
    mb::Rect window_;
    std::vector<std::string> problems_;
    std::vector<Seen> pressables_;
    std::vector<Seen> drawn_;  // stopping controls in drawing order
    std::vector<Seen> texts_;  // labels' drawn lines
    std::set<std::string> fixed_names_;
};

}  // namespace

std::vector<std::string> audit_layout(mb::UiTree& tree, const LayoutRules& rules) {
    // Brings rectangles up to date before they are read, so a caller may change the tree and audit
    // it at once.
    tree.layout();
    return Auditor(tree, rules).run();
}

}  // namespace marbleton::testing
