// The main form, and the appearance and resize handlers.
#include "app/tovrel_app.h"
#include "core/coins.h"
#include "core/documents.h"
#include "core/numbers.h"
#include "kit/palette.h"
#include "net/https_client.h"

namespace tovrel::app {
namespace {

using kit::ColorPair;
using kit::Fill;
using kit::Font;
using kit::Side;
using kit::Sticky;

const ColorPair button_fill{"#3b8ed0", "#1f6aa5"};
const ColorPair button_hover{"#36719f", "#144870"};
const ColorPair rates_fill{"#2ecc71", "#27ae60"};
const ColorPair rates_hover{"#27ae60", "#1e8449"};

constexpr std::string_view dark_sign = "🌙";
constexpr std::string_view light_sign = "☀️";
constexpr std::string_view nazanin = "B Nazanin";

Font nazanin_font(int size, bool bold = false) { return Font{std::string(nazanin), size, bold}; }

std::vector<std::string> coin_names() {
  std::vector<std::string> names;
  for (const auto& coin : core::coin_catalogue) names.emplace_back(coin.display_name);
  return names;
}

}  // namespace

void TovrelApp::create_widgets() {
  // Header.
  auto& header_frame = make<kit::Frame>(*this, "header_frame", {.transparent = true});
  header_frame.pack({.fill = Fill::X, .padx = 15, .pady = {10, 5}});
  auto& title_label = make<kit::Label>(
      header_frame, "title_label",
      {.text = "🪙 محاسبه حباب سکه طلا", .font = nazanin_font(20, true)});
  title_label.pack({.side = Side::Right, .expand = true, .padx = 10});
  theme_button = &make<kit::Button>(header_frame, "theme_button",
                                    {.text = std::string(dark_sign),
                                     .width = 38,
                                     .height = 38,
                                     .font = Font{"", 16, false},
                                     .corner_radius = 19,
                                     .fill = button_fill,
                                     .hover = button_hover,
                                     .command = [this] { toggle_theme(); }});
  theme_button->pack({.side = Side::Left, .padx = 10});

  // Main frame.
  main_frame = &make<kit::Frame>(*this, "main_frame",
                                 {.fill = ColorPair{"gray90", "gray13"}, .corner_radius = 15});
  main_frame->pack({.fill = Fill::Both, .expand = true, .padx = 15, .pady = {5, 1}});
  main_frame->grid_columnconfigure(0, 1);

  // Coin choice.
  auto& coin_frame = make<kit::Frame>(*main_frame, "coin_frame", {.corner_radius = 12});
  coin_frame.grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  coin_frame.grid_columnconfigure(0, 1);
  auto& coin_caption = make<kit::Label>(
      coin_frame, "coin_label", {.text = "🎯 انتخاب نوع سکه", .font = nazanin_font(14, true)});
  coin_caption.grid({.row = 0, .column = 0, .pady = {10, 5}});
  auto& combo_container = make<kit::Frame>(coin_frame, "combo_container", {.transparent = true});
  combo_container.grid(
      {.row = 1, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = {0, 10}});
  combo_container.grid_columnconfigure(0, 1);
  coin_type =
      &make<kit::ComboBox>(combo_container, "coin_type",
                           {.values = coin_names(),
                            .height = 36,
                            .font = nazanin_font(13),
                            .dropdown_font = nazanin_font(13),
                            .corner_radius = 10,
                            .button_color = button_fill,
                            .button_hover = button_hover,
                            .command = [this](const std::string& /*picked*/) { fetch_prices(); }});
  coin_type->grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = 8});
  coin_type->set(core::coin_catalogue[0].display_name);

  // Prices.
  price_frame = &make<kit::Frame>(*main_frame, "price_frame", {.corner_radius = 12});
  price_frame->grid({.row = 1, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  price_frame->grid_columnconfigure(0, 1);
  auto& price_title =
      make<kit::Label>(*price_frame, "price_title",
                       {.text = "💰 قیمت\u200cهای لحظه\u200cای", .font = nazanin_font(14, true)});
  price_title.grid({.row = 0, .column = 0, .sticky = Sticky::Across, .pady = {10, 5}});
  auto& coin_price_caption = make<kit::Label>(
      *price_frame, "coin_label", {.text = "قیمت سکه (تومان)", .font = nazanin_font(12)});
  coin_price_caption.grid(
      {.row = 1, .column = 0, .sticky = Sticky::RightEdge, .padx = 15, .pady = {3, 2}});
  coin_entry = &make<kit::Entry>(*price_frame, "coin_entry",
                                 {.text_variable = "coin_price",
                                  .height = 36,
                                  .justify = "center",
                                  .font = Font{"Arial", 13, true},
                                  .corner_radius = 10});
  coin_entry->grid({.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {2, 8}});
  auto& price_row_frame = make<kit::Frame>(*price_frame, "price_row_frame", {.transparent = true});
  price_row_frame.grid(
      {.row = 3, .column = 0, .sticky = Sticky::Across, .padx = 20, .pady = {0, 12}});
  price_row_frame.grid_columnconfigure(0, 1);
  price_row_frame.grid_columnconfigure(1, 1);

  auto& gold_container = make<kit::Frame>(price_row_frame, "gold_container", {.transparent = true});
  gold_container.grid({.row = 0, .column = 1, .sticky = Sticky::Across, .padx = {5, 0}});
  auto& gold_label = make<kit::Label>(gold_container, "gold_label",
                                      {.text = "🪙 انس ($)", .font = nazanin_font(13)});
  gold_label.pack({.pady = {0, 2}});
  gold_entry = &make<kit::Entry>(gold_container, "gold_entry",
                                 {.text_variable = "gold_price",
                                  .height = 38,
                                  .justify = "center",
                                  .font = Font{"Arial", 12, false},
                                  .corner_radius = 10});
  gold_entry->pack({.fill = Fill::X});

  auto& dollar_container =
      make<kit::Frame>(price_row_frame, "dollar_container", {.transparent = true});
  dollar_container.grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = {0, 5}});
  auto& dollar_label = make<kit::Label>(dollar_container, "dollar_label",
                                        {.text = "💲دلار", .font = nazanin_font(13)});
  dollar_label.pack({.pady = {0, 2}});
  dollar_entry = &make<kit::Entry>(dollar_container, "dollar_entry",
                                   {.text_variable = "dollar_price",
                                    .height = 38,
                                    .justify = "center",
                                    .font = Font{"Arial", 12, false},
                                    .corner_radius = 10});
  dollar_entry->pack({.fill = Fill::X});
  // Return in a price field calculates, as the calculate button does.
  for (kit::Entry* entry : {coin_entry, gold_entry, dollar_entry}) {
    for (const char* key : {"<KeyPress-Return>", "<KeyPress-KP_Enter>"}) {
      entry->bind(key, [this] { calculate_bubble(); });
    }
  }

  // Action buttons.
  buttons_frame = &make<kit::Frame>(*main_frame, "buttons_frame", {.transparent = true});
  buttons_frame->grid({.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = 10});
  buttons_frame->grid_columnconfigure(0, 1);
  buttons_frame->grid_columnconfigure(1, 1);
  calculate_button = &make<kit::Button>(*buttons_frame, "calculate_button",
                                        {.text = "\uFFFD محاسبه حباب",
                                         .height = 42,
                                         .font = nazanin_font(14, true),
                                         .corner_radius = 12,
                                         .fill = button_fill,
                                         .hover = button_hover,
                                         .command = [this] { calculate_bubble(); }});
  calculate_button->grid({.row = 0, .column = 0, .sticky = Sticky::Across, .padx = {0, 5}});
  get_rates_button = &make<kit::Button>(*buttons_frame, "get_rates_button",
                                        {.text = "\uFFFD دریافت قیمت لحظه\u200cای",
                                         .height = 42,
                                         .font = nazanin_font(14, true),
                                         .corner_radius = 12,
                                         .fill = rates_fill,
                                         .hover = rates_hover,
                                         .command = [this] { fetch_prices(); }});
  get_rates_button->grid({.row = 0, .column = 1, .sticky = Sticky::Across, .padx = {5, 0}});
  // Tab goes right to left, as the price fields do: the right-hand button
  // first. Stacking order is Tab order; the two do not overlap.
  calculate_button->raise();

  // Result.
  result_frame = &make<kit::Frame>(*main_frame, "result_frame", {.corner_radius = 12});
  result_frame->grid({.row = 3, .column = 0, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  result_frame->grid_columnconfigure(0, 1);
  auto& result_title = make<kit::Label>(*result_frame, "result_title",
                                        {.text = "📈 نتیجه محاسبه", .font = nazanin_font(14, true)});
  result_title.grid({.row = 0, .column = 0, .sticky = Sticky::Across, .pady = {10, 5}});
  result_label = &make<kit::TextBox>(*result_frame, "result_label",
                                     {.height = 110,
                                      .font = nazanin_font(13),
                                      .corner_radius = 10,
                                      .fill = ColorPair{"gray85", "gray20"},
                                      .wrap = false});
  result_label->grid({.row = 1, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {3, 8}});
  result_label->set_state("disabled");
  result_label->tag_configure_justify("right", "center");
  auto& canvas_container =
      make<kit::Frame>(*result_frame, "canvas_container", {.transparent = true});
  canvas_container.grid(
      {.row = 2, .column = 0, .sticky = Sticky::Across, .padx = 15, .pady = {3, 8}});
  gradient_canvas =
      &make<kit::Canvas>(canvas_container, "gradient_canvas",
                         {.height = 45,
                          .highlight_thickness = 0,
                          .background = resolve(kit::default_color_theme().frame_fill)});
  gradient_canvas->pack({.fill = Fill::X, .expand = true});
  gradient_status_label = &make<kit::Label>(
      *result_frame, "gradient_status_label",
      {.text = "", .font = nazanin_font(14), .text_color = ColorPair{"#2c3e50", "#ecf0f1"}});
  gradient_status_label->grid({.row = 3, .column = 0, .sticky = Sticky::Across, .pady = {0, 10}});

  // Footer.
  auto& footer_frame = make<kit::Frame>(*this, "footer_frame", {.transparent = true});
  footer_frame.pack({.fill = Fill::X, .padx = 15, .pady = {0, 8}});
  update_label = &make<kit::Label>(footer_frame, "update_label",
                                   {.font = nazanin_font(12),
                                    .text_color = ColorPair{"#27ae60", "#2ecc71"},
                                    .text_variable = "last_update_time"});
  update_label->pack({.pady = 2});
  footer_label = &make<kit::Label>(footer_frame, "footer_label",
                                   {.text = "طراحی و توسعه: Kestanor | نسخه " + settings_.version,
                                    .font = nazanin_font(12),
                                    .text_color = ColorPair{"#3b8ed0", "#5dade2"},
                                    .cursor = "hand2"});
  footer_label->pack({.pady = 1});
  footer_label->bind("<Button-1>", [this] { open_maker_page(); });
}

void TovrelApp::open_maker_page() {
  if (settings_.open_url) {
    settings_.open_url(settings_.maker_url);
  } else {
    kit::open_in_browser(settings_.maker_url);
  }
}

void TovrelApp::on_resize(const std::string& widget_path) {
  if (widget_path != path()) return;
  if (gradient_canvas != nullptr) update_idletasks();
}

void TovrelApp::toggle_theme() {
  if (!is_open() || is_reading_) return;  // a switch during a read is dropped
  if (current_theme == "dark") {
    kit::set_appearance_mode(kit::Appearance::Light);
    current_theme = "light";
    theme_button->set_text(light_sign);
  } else {
    kit::set_appearance_mode(kit::Appearance::Dark);
    current_theme = "dark";
    theme_button->set_text(dark_sign);
  }
  gradient_canvas->set_background(resolve(kit::default_color_theme().frame_fill));

  const std::string coin_text = text_of("coin_price");
  if (coin_text.empty() || text_of("gold_price").empty() || text_of("dollar_price").empty()) return;

  // The quick read redraws the gauge in the new colors; it fails silently.
  try {
    const auto coin_value = core::read_price_text(coin_text);
    if (!coin_value) return;
    net::HttpsReply reply;
    read_exclusively([&] {
      reply = net::https_get(
          feed_url(5), https_options(settings_.quick_read_timeout, settings_.quick_read_deadline));
    });
    if (!reply.ok() || !is_open()) return;
    const auto gram_value = core::read_gram18_price(reply.body);
    if (!gram_value) return;
    if (*coin_value != 0 && *gram_value != 0) {
      draw_gradient_bar(*coin_value / static_cast<double>(*gram_value));
    }
  } catch (...) {
    // The switch itself stays in effect; the old gauge stays on the canvas.
  }
}

}  // namespace tovrel::app
