#include "kit/text_box.h"

#include <string>
#include <vector>

#include "core/rtl_text.h"
#include "kit/corners.h"
#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"

namespace tovrel::kit {

// <path>: the rounded frame of the fill color; <path>.text: the Tk text.

struct TextBox::Drawn {
  detail::DrawnText text;  // what Tk holds of the logical text
  std::unique_ptr<detail::SelectionServer> selection_server;
};

TextBox::TextBox(Widget& parent, std::string_view name, Options options)
    : Widget(parent.root(), &parent, name),
      options_(detail::at_scale(parent.root(), std::move(options))),
      drawn_(std::make_unique<Drawn>()) {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const int ring = window.scaled(detail::focus_ring_width);
  detail::make_outer_frame(interp, path(), 0, window.scaled(200), options_.height);
  if (options_.corner_radius > 0) detail::create_corners(window, path());
  tcl_call(interp, {"text",
                    text_path(),
                    "-borderwidth",
                    0,
                    "-relief",
                    "flat",
                    "-wrap",
                    options_.wrap ? "word" : "none",
                    "-width",
                    1,
                    "-height",
                    1,
                    "-highlightthickness",
                    ring,
                    "-takefocus",
                    1,
                    "-padx",
                    window.scaled(4) - ring,
                    "-pady",
                    window.scaled(4) - ring,
                    "-font",
                    window.font_spec(detail::font_or_default(root(), options_.font))});
  // Far enough in that the text's square corners stay inside the rounding.
  const int inset = options_.corner_radius / 3 + window.scaled(1);
  tcl_call(interp, {"place", text_path(), "-bordermode", "ignore", "-x", inset, "-y", inset,
                    "-relwidth", 1, "-relheight", 1, "-width", -2 * inset, "-height", -2 * inset});
  // The box is a stop of Tab and Shift+Tab, disabled or not (Tk's text
  // would insert a tab, and swallows Shift+Tab), and Ctrl+A selects all of
  // it (Tk's text moves to the line start). The focus ring lies in the
  // text's padding, in the box's fill while the focus is elsewhere.
  const std::string next = make_command([this](const std::vector<std::string>&) {
    Tcl_Interp* tcl = root().interp();
    tcl_call(tcl, {"tk::TabToWindow", tcl_call(tcl, {"tk_focusNext", text_path()})});
  });
  const std::string previous = make_command([this](const std::vector<std::string>&) {
    Tcl_Interp* tcl = root().interp();
    tcl_call(tcl, {"tk::TabToWindow", tcl_call(tcl, {"tk_focusPrev", text_path()})});
  });
  const std::string select_all = make_command([this](const std::vector<std::string>&) {
    tcl_call(root().interp(), {text_path(), "tag", "add", "sel", "1.0", "end-1c"});
  });
  tcl_call(interp, {"bind", text_path(), "<Tab>", next + "; break"});
  for (const char* key : {"<Shift-Tab>", "<<PrevWindow>>"}) {
    tcl_call(interp, {"bind", text_path(), key, previous + "; break"});
  }
  for (const char* key : {"<Control-a>", "<Control-A>"}) {
    tcl_call(interp, {"bind", text_path(), key, select_all + "; break"});
  }
  if (window.needs_visual_order()) {
    // The Tk text would hand out the drawn forms; the logical text goes out
    // instead, to the clipboard and, on X11, as the PRIMARY selection.
    drawn_->selection_server = std::make_unique<detail::SelectionServer>(
        interp, text_path(), [this] { return selected_text(); });
    const std::string copy =
        make_command([this](const std::vector<std::string>&) { copy_selection(); });
    tcl_call(interp, {"bind", text_path(), "<<Copy>>", copy + "; break"});
  }
  apply_appearance();
  window.register_themed(this);
}

TextBox::~TextBox() = default;

std::string TextBox::text_path() const { return path() + ".text"; }

void TextBox::set_state(std::string_view state) {
  tcl_call(root().interp(), {text_path(), "configure", "-state", state});
  is_normal_ = state == "normal";
}

void TextBox::delete_text(std::string_view from, std::string_view to) {
  if (!is_normal_) return;  // a disabled Tk text ignores it too
  tcl_call(root().interp(), {text_path(), "delete", from, to});
  if (from == "1.0" && (to == "end" || to == "end-1c")) logical_.clear();
}

void TextBox::insert(std::string_view index, std::string_view logical_text) {
  if (!is_normal_) return;
  if (index == "1.0") {
    logical_.insert(0, logical_text);
  } else {
    logical_.append(logical_text);
  }
  Tcl_Interp* interp = root().interp();
  tcl_call(interp, {text_path(), "delete", "1.0", "end"});
  drawn_->text.show(root(), text_path(), logical_,
                    root().scaled(detail::font_or_default(root(), options_.font).size));
}

std::string TextBox::selected_text() const {
  Tcl_Interp* interp = root().interp();
  const std::vector<std::string> ranges =
      detail::split_list(tcl_call(interp, {text_path(), "tag", "ranges", "sel"}));
  std::string selected;
  // A selection up to "end" (select all) takes in the line feed that Tk
  // keeps after the last line, which is no part of the content.
  const std::string last = tcl_call(interp, {text_path(), "index", "end-1c"});
  const auto clamped = [&](const std::string& index) {
    return tcl_call(interp, {text_path(), "compare", index, ">", last}) == "1" ? last : index;
  };
  if (!root().needs_visual_order()) {
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
      selected += tcl_call(interp, {text_path(), "get", ranges[i], clamped(ranges[i + 1])});
    }
    return selected;
  }
  // The Tk text holds the drawn form of the content and its own last line
  // feed; indices count Tcl's characters, so offsets are counted on the text
  // itself.
  const core::VisualText layout = core::visual_layout(logical_ + "\n", core::NonJoiners::Drop);
  const auto drawn_offset = [&](const std::string& index) {
    std::size_t offset =
        detail::count_code_points(tcl_call(interp, {text_path(), "get", "1.0", index}));
    offset += drawn_->text.characters_in_images(interp, text_path(), index);
    return offset;
  };
  for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
    selected += core::logical_text_of(layout, drawn_offset(ranges[i]),
                                      drawn_offset(clamped(ranges[i + 1])));
  }
  return selected;
}

void TextBox::copy_selection() {
  Tcl_Interp* interp = root().interp();
  if (tcl_call(interp, {text_path(), "tag", "ranges", "sel"}).empty()) return;
  const std::string text = selected_text();
  tcl_call(interp, {"clipboard", "clear", "-displayof", text_path()});
  detail::put_on_clipboard(interp, text_path(), text);
}

void TextBox::tag_add(std::string_view tag, std::string_view from, std::string_view to) {
  tcl_call(root().interp(), {text_path(), "tag", "add", tag, from, to});
}

void TextBox::tag_configure_justify(std::string_view tag, std::string_view justify) {
  tcl_call(root().interp(), {text_path(), "tag", "configure", tag, "-justify", justify});
}

void TextBox::apply_appearance() {
  RootWindow& window = root();
  Tcl_Interp* interp = window.interp();
  const ColorTheme& theme = root().theme();
  const std::string fill = window.resolve(options_.fill.value_or(theme.textbox_fill));
  const std::string text = window.resolve(theme.textbox_text);
  tcl_call(interp, {path(), "configure", "-background", fill});
  tcl_call(interp,
           {text_path(), "configure", "-background", fill, "-foreground", text, "-insertbackground",
            text, "-highlightbackground", fill, "-highlightcolor", window.resolve(theme.focus_ring),
            "-selectbackground", window.resolve(theme.selection_fill), "-inactiveselectbackground",
            window.resolve(theme.selection_fill_inactive), "-selectforeground",
            window.resolve(theme.selection_text)});
  if (options_.corner_radius > 0) {
    detail::paint_same_corners(*this, options_.corner_radius, 0, "", fill);
  }
}

}  // namespace tovrel::kit
