// Text on Windows: Tk draws through GDI, which has no color glyphs, so the
// program's emoji are drawn from images (emoji_images.h) beside and between
// the text; the clipboard takes the text as Tk on Windows hands it over.
#include <algorithm>
#include <string>
#include <vector>

#include "core/rtl_text.h"
#include "core/utf8.h"
#include "kit/platform.h"
#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widget_parts.h"
#include "kit/win32/emoji_images.h"

namespace tovrel::kit::detail {

namespace {

// Emoji drawn as images, as tall as the font's size: GDI draws none in color.
//
// A text as drawn, cut where an emoji the program has an image of stands:
// pieces of text (as Tk takes them) and the images between them, left to
// right. `lengths` gives, for each image, the drawn characters it stands for.
struct DrawnPieces {
  struct Piece {
    std::string text;
    std::string image;  // empty for text
    std::size_t length = 0;
  };
  std::vector<Piece> pieces;
  std::size_t image_count() const {
    return static_cast<std::size_t>(std::count_if(
        pieces.begin(), pieces.end(), [](const Piece& piece) { return !piece.image.empty(); }));
  }
};

DrawnPieces drawn_pieces(const RootWindow& root, std::string_view logical, int emoji_height) {
  DrawnPieces result;
  std::string text;
  if (!root.needs_visual_order()) {
    result.pieces.push_back({root.display_text(logical), {}, 0});
    return result;
  }
  const std::u32string drawn = core::visual_layout(logical, core::NonJoiners::Drop).drawn;
  const std::u32string_view view(drawn);
  for (std::size_t i = 0; i < drawn.size();) {
    const std::size_t length = emoji_length_at(view, i);
    const std::string image =
        length > 0 ? emoji_photo(root.interp(), view.substr(i, length), emoji_height) : "";
    if (image.empty()) {
      core::utf8::append(text, drawn[i]);
      ++i;
      continue;
    }
    if (!text.empty()) result.pieces.push_back({std::move(text), {}, 0});
    text.clear();
    result.pieces.push_back({{}, image, length});
    i += length;
  }
  if (!text.empty() || result.pieces.empty()) result.pieces.push_back({std::move(text), {}, 0});
  return result;
}

}  // namespace

// An emoji at one end of the line goes beside the text as the label's image;
// one at the other end as well is a label of its own inside, at the right,
// for which the label leaves room. Anything else keeps its emoji as text.
void show_label_text(RootWindow& window, const std::string& path, std::string_view logical,
                     int emoji_height) {
  Tcl_Interp* interp = window.interp();
  const std::string text(logical);
  const DrawnPieces drawn = drawn_pieces(window, text, emoji_height);
  const auto& pieces = drawn.pieces;
  const std::size_t images = drawn.image_count();
  const bool is_left = !pieces.front().image.empty();
  const bool is_right = pieces.size() > 1 && !pieces.back().image.empty();
  std::string shown;
  for (const auto& piece : pieces) shown += piece.text;
  std::string own_image;
  std::string right_image;
  std::string compound = "none";
  if (images > 0 && pieces.size() - images <= 1) {
    if (images == 1 && is_left) {
      own_image = pieces.front().image;
      compound = "left";
    } else if (images == 1 && is_right) {
      own_image = pieces.back().image;
      compound = "right";
    } else if (images == 2 && is_left && is_right) {
      own_image = pieces.front().image;
      right_image = pieces.back().image;
      compound = "left";
    }
  }
  if (images > 0 && own_image.empty()) shown = window.display_text(text);
  tcl_call(interp, {path, "configure", "-text", shown, "-image", own_image, "-compound", compound});
  const std::string right_emoji = path + ".right_emoji";
  const bool has_right_label = tcl_call(interp, {"winfo", "exists", right_emoji}) == "1";
  if (right_image.empty()) {
    if (has_right_label) {
      tcl_call(interp, {"destroy", right_emoji});
      tcl_call(interp, {path, "configure", "-width", 0, "-anchor", "center"});
    }
    return;
  }
  if (!has_right_label) {
    tcl_call(interp, {"label", right_emoji, "-borderwidth", 0, "-highlightthickness", 0, "-padx", 0,
                      "-pady", 0});
    // Clicks and the pointer's shape are the label's own there too.
    tcl_call(interp, {"bindtags", right_emoji,
                      std::vector<std::string>{right_emoji, path, "Label", ".", "all"}});
  }
  tcl_call(interp, {right_emoji, "configure", "-image", right_image, "-background",
                    tcl_call(interp, {path, "cget", "-background"}), "-cursor",
                    tcl_call(interp, {path, "cget", "-cursor"})});
  // With an image shown, a label's width is in pixels: the text and its own
  // image, and room for the other at the right.
  const int padding =
      tcl_call_int(interp, {"winfo", "pixels", path, tcl_call(interp, {path, "cget", "-padx"})});
  const int width =
      tcl_call_int(interp, {"image", "width", own_image}) +
      tcl_call_int(interp, {"font", "measure", tcl_call(interp, {path, "cget", "-font"}), shown}) +
      tcl_call_int(interp, {"image", "width", right_image});
  tcl_call(interp, {path, "configure", "-width", width, "-anchor", "w"});
  tcl_call(interp,
           {"place", right_emoji, "-relx", 1, "-x", -padding, "-rely", 0.5, "-anchor", "e"});
}

void recolor_label_parts(Tcl_Interp* interp, const std::string& path,
                         const std::string& background) {
  const std::string right_emoji = path + ".right_emoji";
  if (tcl_call(interp, {"winfo", "exists", right_emoji}) == "1") {
    tcl_call(interp, {right_emoji, "configure", "-background", background});
  }
}

std::string lone_emoji_image(RootWindow& root, std::string_view text, int emoji_height) {
  const DrawnPieces drawn = drawn_pieces(root, text, emoji_height);
  return drawn.pieces.size() == 1 ? drawn.pieces.front().image : std::string();
}

void DrawnText::show(RootWindow& root, const std::string& text_path, std::string_view logical,
                     int emoji_height) {
  Tcl_Interp* interp = root.interp();
  // Each emoji with an image is an image in the text, named by its place in
  // image_lengths_, one index wide whatever it stands for.
  image_lengths_.clear();
  const DrawnPieces drawn = drawn_pieces(root, logical, emoji_height);
  for (const auto& piece : drawn.pieces) {
    if (piece.image.empty()) {
      tcl_call(interp, {text_path, "insert", "end", piece.text});
      continue;
    }
    tcl_call(interp, {text_path, "image", "create", "end", "-image", piece.image, "-name",
                      "emoji" + std::to_string(image_lengths_.size())});
    image_lengths_.push_back(piece.length);
  }
}

std::size_t DrawnText::characters_in_images(Tcl_Interp* interp, const std::string& text_path,
                                            const std::string& index) const {
  // Images are left out of "get": each counts what it stands for.
  std::size_t count = 0;
  const std::vector<std::string> images =
      split_list(tcl_call(interp, {text_path, "dump", "-image", "1.0", index}));
  for (std::size_t i = 1; i < images.size(); i += 3) {
    const std::size_t number = std::stoul(images[i].substr(std::string_view("emoji").size()));
    if (number < image_lengths_.size()) count += image_lengths_[number];
  }
  return count;
}

void put_on_clipboard(Tcl_Interp* interp, const std::string& path, const std::string& text) {
  // Tk on Windows gives the system clipboard STRING only, as UTF-16 text.
  tcl_call(interp, {"clipboard", "append", "-displayof", path, "--", text});
}

// Windows has no PRIMARY selection: Tk's own handling stays.
struct SelectionServer::State {};

SelectionServer::SelectionServer(Tcl_Interp*, const std::string&, std::function<std::string()>) {}

SelectionServer::~SelectionServer() = default;

}  // namespace tovrel::kit::detail
