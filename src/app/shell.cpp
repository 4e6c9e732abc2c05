// The main form, section by section, and the appearance and resize handlers.
#include <algorithm>

#include "app/look.h"
#include "app/texts.h"
#include "app/tovrel_app.h"
#include "core/coins.h"
#include "core/numbers.h"
#include "kit/desktop.h"
#include "kit/palette.h"

namespace tovrel::app {
namespace {

using kit::ColorPair;
using kit::Fill;
using kit::Side;
using kit::Sticky;

// The header button shows the sign of the mode now in effect: the dark sign for Dark and the light
// sign for any other mode.
std::string sign_of(kit::Appearance mode) {
  return std::string(mode == kit::Appearance::Dark ? texts::dark_sign : texts::light_sign);
}

// A section of the main frame: a rounded frame in its row, its title on top.
struct Section {
  // Widget names passed to make for the section's frame and its title label.
  const char* frame_name;
  const char* title_name;
  // The main frame's grid row: the coin choice, prices and result sections use 0, 1 and 3, and the
  // button row takes 2.
  int row;
  std::string_view title;
  // The coin choice centres its title; the price and result sections stretch theirs across.
  Sticky title_sticky;
};

// Grids the rounded frame into its row of the main frame and gives its column 0 weight 1, so that
// children gridded Across stretch with the window. The title takes row 0, so each caller places
// its own content from row 1 down.
kit::Frame& make_section(TovrelApp& app, kit::Frame& main_frame, const Section& section) {
  auto& frame = app.make<kit::Frame>(main_frame, section.frame_name, {.corner_radius = 12});
  frame.grid({.row = section.row, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  frame.grid_columnconfigure(0, 1);
  auto& title = app.make<kit::Label>(
      frame, section.title_name,
      {.text = std::string(section.title), .font = look::section_title_font()});
  title.grid({.row = 0, .column = 0, .sticky = section.title_sticky, .pady = {10, 5}});
  return frame;
}

// Display names in catalogue order. fetch_prices finds the picked name with find_coin and uses its
// position in the catalogue as the index into coin_prices, so this list and the catalogue share
// one order.
std::vector<std::string> coin_names() {
  std::vector<std::string> names;
  for (const auto& coin : core::coin_catalogue) names.emplace_back(coin.display_name);
  return names;
}

}  // namespace

// Order matters. The header is packed before the main frame and the footer after it, so they sit
// above and below it. The main frame must exist before the section builders, which dereference
// main_frame, and they run in grid-row order.
void TovrelApp::create_widgets() {
  // The form's colors are held before any widget that uses them is made.
  hold_colors(look::form_colors());
  create_header();
  main_frame =
      &make<kit::Frame>(*this, "main_frame", {.fill = look::main_fill, .corner_radius = 15});
  main_frame->pack({.fill = Fill::Both, .expand = true, .padx = 15, .pady = {5, 1}});
  // Weight 1 on the only column lets every section widen with the window.
  main_frame->grid_columnconfigure(0, 1);
  create_coin_choice();
  create_price_fields();
  create_action_buttons();
  create_result();
  create_footer();
}

void TovrelApp::create_header() {
  const kit::ColorTheme& theme = this->theme();
  auto& header_frame = make<kit::Frame>(*this, "header_frame", {.transparent = true});
  header_frame.pack({.fill = Fill::X, .padx = 15, .pady = {10, 5}});
  auto& title_label = make<kit::Label>(
      header_frame, "title_label", {.text = std::string(texts::title), .font = look::title_font()});
  // Packed Right with expand, the title takes the space the Left-packed button leaves.
  title_label.pack({.side = Side::Right, .expand = true, .padx = 10});
  // The sign comes from the appearance at build time; toggle_theme resets it on each switch.
  theme_button = &make<kit::Button>(header_frame, "theme_button",
                                    {.text = sign_of(appearance()),
                                     .width = 38,
                                     .height = 38,
                                     .font = look::theme_sign_font(),
                                     .corner_radius = 19,
                                     .fill = theme.button_fill,
                                     .hover = theme.button_hover,
                                     .command = [this] { toggle_theme(); }});
  theme_button->pack({.side = Side::Left, .padx = 10});
}

void TovrelApp::create_coin_choice() {
  const kit::ColorTheme& theme = this->theme();
  auto& coin_frame = make_section(
      *this, *main_frame, {"coin_frame", "coin_label", 0, texts::coin_choice, Sticky::Centre});
  auto& combo_container = make<kit::Frame>(coin_frame, "combo_container", {.transparent = true});
  combo_container.grid(
      {.row = 1, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = {0, 10}});
  combo_container.grid_columnconfigure(0, 1);
  // Picking a coin starts a full price read. The picked name is ignored, since fetch_prices reads
  // coin_type->get() itself.
  coin_type =
      &make<kit::ComboBox>(combo_container, "coin_type",
                           {.values = coin_names(),
                            .height = 36,
                            .font = look::coin_choice_font(),
                            .dropdown_font = look::coin_choice_font(),
                            .corner_radius = 10,
                            .button_color = theme.button_fill,
                            .button_hover = theme.button_hover,
                            .command = [this](const std::string& /*picked*/) { fetch_prices(); }});
  coin_type->grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = 8});
  // The form opens on catalogue entry 0, the same coin whose price fetch_prices divides by the
  // 18-karat gram price to place the gauge.
  coin_type->set(core::coin_catalogue[0].display_name);
}

void TovrelApp::create_price_fields() {
  price_frame = &make_section(
      *this, *main_frame, {"price_frame", "price_title", 1, texts::prices_title, Sticky::Across});
  auto& coin_price_caption =
      make<kit::Label>(*price_frame, "coin_label",
                       {.text = std::string(texts::coin_price), .font = look::coin_caption_font()});
  coin_price_caption.grid(
      {.row = 1, .column = 0, .sticky = Sticky::RightEdge, .padx = 15, .pady = {3, 2}});
  // Bound to form_variables::coin_price, which fetch_prices fills and calculate_bubble and
  // toggle_theme read.
  coin_entry = &make<kit::Entry>(*price_frame, "coin_entry",
                                 {.text_variable = form_variables::coin_price,
                                  .height = 36,
                                  .justify = "center",
                                  .font = look::coin_figures_font(),
                                  .corner_radius = 10});
  coin_entry->grid({.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {2, 8}});

  // The ounce and dollar fields side by side, the ounce on the right.
  auto& price_row_frame = make<kit::Frame>(*price_frame, "price_row_frame", {.transparent = true});
  price_row_frame.grid(
      {.row = 3, .column = 0, .sticky = Sticky::Across, .padx = 20, .pady = {0, 12}});
  // Equal weights on both columns split the row into equal halves for the ounce and dollar fields.
  price_row_frame.grid_columnconfigure(0, 1);
  price_row_frame.grid_columnconfigure(1, 1);
  // One of the two side-by-side fields. entry points at the member that the loop below fills, so
  // gold_entry and dollar_entry are set only by that loop.
  struct RowField {
    const char* name;  // of the container; the label and entry repeat it
    std::string_view caption;
    const char* variable;
    int column;
    kit::Pad padx;
    kit::Entry** entry;
  };
  // Gold in column 1 sits on the right. Each field pads only its inner side by 5, which leaves a
  // 10-pixel gap between them.
  const RowField row_fields[] = {
      {"gold", texts::ounce_price, form_variables::gold_price, 1, {5, 0}, &gold_entry},
      {"dollar", texts::dollar_price, form_variables::dollar_price, 0, {0, 5}, &dollar_entry},
  };
  for (const RowField& field : row_fields) {
    // "gold" yields gold_container, gold_label and gold_entry.
    const std::string name(field.name);
    auto& container = make<kit::Frame>(price_row_frame, name + "_container", {.transparent = true});
    container.grid(
        {.row = 0, .column = field.column, .sticky = Sticky::Across, .padx = field.padx});
    auto& caption =
        make<kit::Label>(container, name + "_label",
                         {.text = std::string(field.caption), .font = look::rate_caption_font()});
    caption.pack({.pady = {0, 2}});
    *field.entry = &make<kit::Entry>(container, name + "_entry",
                                     {.text_variable = field.variable,
                                      .height = 38,
                                      .justify = "center",
                                      .font = look::rate_figures_font(),
                                      .corner_radius = 10});
    (*field.entry)->pack({.fill = Fill::X});
  }

  // Return in a price field calculates, as the calculate button does.
  for (kit::Entry* entry : {coin_entry, gold_entry, dollar_entry}) {
    // The outer list reads gold_entry and dollar_entry, so it must come after the loop that sets
    // them. Both the main Return key and the keypad Enter are bound.
    for (const char* key : {"<KeyPress-Return>", "<KeyPress-KP_Enter>"}) {
      // calculate_bubble drops the key during a read, and with any field empty it starts a price
      // read instead.
      entry->bind(key, [this] { calculate_bubble(); });
    }
  }
}

void TovrelApp::create_action_buttons() {
  const kit::ColorTheme& theme = this->theme();
  buttons_frame = &make<kit::Frame>(*main_frame, "buttons_frame", {.transparent = true});
  buttons_frame->grid({.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = 10});
  buttons_frame->grid_columnconfigure(0, 1);
  buttons_frame->grid_columnconfigure(1, 1);
  // Each button shares the row frame, height, font and radius; only the name, text, colors and
  // command differ.
  const auto make_button = [&](const char* name, std::string_view text, const ColorPair& fill,
                               const ColorPair& hover, std::function<void()> command) {
    return &make<kit::Button>(*buttons_frame, name,
                              {.text = std::string(text),
                               .height = 42,
                               .font = look::action_button_font(),
                               .corner_radius = 12,
                               .fill = fill,
                               .hover = hover,
                               .command = std::move(command)});
  };
  // Calculate takes the left column and the price read the right, each padded 5 on its inner side.
  calculate_button = make_button("calculate_button", texts::calculate, theme.button_fill,
                                 theme.button_hover, [this] { calculate_bubble(); });
  calculate_button->grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = {0, 5}});
  // The price read button uses the form's own green pair from look instead of the theme's button
  // colors.
  get_rates_button = make_button("get_rates_button", texts::get_rates, look::rates_fill,
                                 look::rates_hover, [this] { fetch_prices(); });
  get_rates_button->grid({.row = 0, .column = 1, .sticky = Sticky::Across, .padx = {5, 0}});
  // Tab goes right to left, as the price fields do: the right-hand button
  // first. Stacking order is Tab order; the two do not overlap.
  calculate_button->raise();
}

void TovrelApp::create_result() {
  // Inside this section the text box takes row 1, the gauge canvas row 2 and its verdict row 3.
  result_frame = &make_section(
      *this, *main_frame, {"result_frame", "result_title", 3, texts::result_title, Sticky::Across});
  result_label = &make<kit::TextBox>(*result_frame, "result_label",
                                     {.height = 110,
                                      .font = look::result_font(),
                                      .corner_radius = 10,
                                      .fill = look::result_fill,
                                      .wrap = false});
  result_label->grid({.row = 1, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {3, 8}});
  // Kept disabled so the user cannot type in it; calculate_bubble enables it only while it
  // replaces the text.
  result_label->set_state("disabled");
  // The tag named "right" is set to centre justification; calculate_bubble applies it over the
  // whole text after each insert.
  result_label->tag_configure_justify("right", "center");
  auto& canvas_container =
      make<kit::Frame>(*result_frame, "canvas_container", {.transparent = true});
  canvas_container.grid(
      {.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {3, 8}});
  // Its background matches the theme's frame fill. draw_gradient_bar paints the bar down to
  // scaled(30) and the value below it, within this 45-pixel height.
  gradient_canvas = &make<kit::Canvas>(
      canvas_container, "gradient_canvas",
      {.height = 45, .highlight_thickness = 0, .background = theme().frame_fill});
  gradient_canvas->pack({.fill = Fill::X, .expand = true});
  gradient_status_label =
      &make<kit::Label>(*result_frame, "gradient_status_label",
                        {.text = "", .font = look::status_font(), .text_color = look::status_text});
  gradient_status_label->grid({.row = 3, .column = 0, .sticky = Sticky::Across, .pady = {0, 10}});
}

void TovrelApp::create_footer() {
  auto& footer_frame = make<kit::Frame>(*this, "footer_frame", {.transparent = true});
  footer_frame.pack({.fill = Fill::X, .padx = 15, .pady = {0, 8}});
  // Shows last_update_time, which fetch_prices sets to the reading, updated or failed text.
  update_label = &make<kit::Label>(footer_frame, "update_label",
                                   {.font = look::footer_font(),
                                    .text_color = look::update_text,
                                    .text_variable = form_variables::last_update_time});
  update_label->pack({.pady = 2});
  footer_label = &make<kit::Label>(footer_frame, "footer_label",
                                   {.text = std::string(texts::footer_head) + settings_.version,
                                    .font = look::footer_font(),
                                    .text_color = look::footer_text,
                                    .cursor = "hand2"});
  footer_label->pack({.pady = 1});
  // A click on the version line opens the maker page.
  footer_label->bind("<Button-1>", [this] { open_maker_page(); });
}

void TovrelApp::open_maker_page() {
  // A settings-supplied opener takes precedence; without one, the system browser is used.
  if (settings_.open_url) {
    settings_.open_url(settings_.maker_url);
  } else {
    kit::open_in_browser(settings_.maker_url);
  }
}

void TovrelApp::on_resize(const std::string& widget_path) {
  // Only the window's own resize refits the form; resizes of child widgets are ignored.
  if (widget_path != path()) return;
  fit_form();
  // Pending idle work is flushed only once the form has been built: before create_result the
  // canvas pointer is still null.
  if (gradient_canvas != nullptr) update_idletasks();
}

// Worked example: at 150 % wanted is 1050. If opening_limit gave 990, opening would be 990; with a
// built form whose smallest fit is 960, the result is min(1050, max(990, 960)) = 990.
int TovrelApp::minimum_height(bool form_built) {
  // Scaled, the smallest window can be taller than a short screen: 1050 of
  // a 1080p laptop at 150 %, whose work area is about 1040. There it comes
  // down to the most the window opens at, or to the least the form fits
  // into, whichever is more; never below the unscaled 700.
  const int wanted = scaled(700);
  const int opening = std::max(700, opening_limit(screen_height()));
  if (wanted <= opening) return wanted;
  // Before the form exists there is nothing to measure, so the opening limit alone decides.
  if (!form_built) return opening;
  // Made on first use and shared with fit_form, so both measure through the same object.
  if (!form_fit_) form_fit_ = std::make_unique<kit::VerticalFit>(interp(), path());
  return std::min(wanted, std::max(opening, form_fit_->smallest_height()));
}

void TovrelApp::fit_form() {
  if (!is_open()) return;
  // On a short screen (a 768-pixel laptop) the window is shorter than the
  // form: the spacing between its lines gives way, so that no line is lost.
  if (!form_fit_) form_fit_ = std::make_unique<kit::VerticalFit>(interp(), path());
  // Runs on every window resize and after the footer notice is added.
  form_fit_->fit();
}

std::string TovrelApp::current_theme() const {
  // Any mode other than Dark is reported as "light".
  return appearance() == kit::Appearance::Dark ? "dark" : "light";
}

void TovrelApp::toggle_theme() {
  // The mode flips between Dark and Light, and the button then shows the sign of the new mode.
  if (!is_open() || is_reading_) return;  // a switch during a read is dropped
  const kit::Appearance next =
      appearance() == kit::Appearance::Dark ? kit::Appearance::Light : kit::Appearance::Dark;
  set_appearance(next);
  theme_button->set_text(sign_of(next));

  // All three fields must hold text; otherwise only the colors change and the gauge is not
  // redrawn.
  const std::string coin_text = text_of(form_variables::coin_price);
  if (coin_text.empty() || text_of(form_variables::gold_price).empty() ||
      text_of(form_variables::dollar_price).empty()) {
    return;
  }

  // The quick read redraws the gauge in the new colors; it fails silently.
  try {
    // Unreadable coin text ends the redraw silently.
    const auto coin_value = core::read_price_text(coin_text);
    if (!coin_value) return;
    // One read of the last mirror with the quick-read limits. It gives nothing if another read is
    // running, if the read fails, or if the window has closed meanwhile.
    const auto gram_value = quick_read_gram18_price();
    if (!gram_value) return;
    // A zero gram price would divide by zero, and a zero coin price is skipped as well. Otherwise,
    // for example, a coin at 50,000,000 over a gram at 5,000,000 places the gauge at 10.
    if (*coin_value != 0 && *gram_value != 0) {
      draw_gradient_bar(*coin_value / static_cast<double>(*gram_value));
    }
  } catch (...) {
    // The switch itself stays in effect; the old gauge stays on the canvas.
  }
}

}  // namespace tovrel::app
