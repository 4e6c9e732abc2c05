// A small window with every kind of widget of the kit, for checking the
// look by eye: `kit_demo [light|dark|error] [milliseconds]` shows it in
// that mode (error: with an error message box, then ends) and closes it after
// that time (never when no time is given).
#include <chrono>
#include <cstdio>
#include <string>

#include "kit/root_window.h"
#include "kit/tcl_call.h"
#include "kit/widgets.h"

using namespace tovrel::kit;

// Builds the window top down. Each root.make<Type>(parent, name, options) adds a widget under a
// parent made earlier, and the widget is then placed with pack or grid. The window is drawn once
// before the start-up time is printed.
int main(int argc, char** argv) {
  // The printed time covers everything from here: mode choice, widget creation and the first
  // update.
  const auto start = std::chrono::steady_clock::now();
  // Only "light" selects light mode. "dark", "error", no argument or any other word all give dark.
  const bool light = argc > 1 && std::string(argv[1]) == "light";
  // The mode is chosen before the RootWindow is constructed.
  set_appearance_mode(light ? Appearance::Light : Appearance::Dark);
  RootWindow root;
  root.set_title("🪙 محاسبه حباب سکه - demo");
  root.set_geometry("420x560+20+20");
  // The first color of a ColorPair is used in light mode and the second in dark mode, as the
  // palette test's corner check shows.
  const ColorPair blue{"#3b8ed0", "#1f6aa5"};
  const ColorPair blue_hover{"#36719f", "#144870"};

  auto& header = root.make<Frame>(root, "header_frame", {.transparent = true});
  // Pad(10, 5) gives 10 pixels above and 5 below.
  header.pack({.fill = Fill::X, .padx = 15, .pady = Pad(10, 5)});
  // The title is packed to the right and expands into the leftover width, so the theme button
  // packed to the left stays at the far edge.
  root.make<Label>(
          header, "title_label",
          {.text = "🪙 محاسبه حباب سکه طلا", .font = Font{"B Nazanin", 20, true}})
      .pack({.side = Side::Right, .expand = true, .padx = 10});
  // The corner radius of 19 is half of the 38-pixel side, so the button is drawn round. Its glyph
  // is one of two, depending on the light flag.
  root.make<Button>(header, "theme_button",
                    {.text = light ? "☀️" : "🌙",
                     .width = 38,
                     .height = 38,
                     .font = Font{"", 16},
                     .corner_radius = 19,
                     .fill = blue,
                     .hover = blue_hover})
      .pack({.side = Side::Left, .padx = 10});

  auto& main_frame = root.make<Frame>(root, "main_frame",
                                      {.fill = ColorPair{"gray90", "gray13"}, .corner_radius = 15});
  main_frame.pack({.fill = Fill::Both, .expand = true, .padx = 15, .pady = Pad(5, 1)});
  // A weight of 1 on column 0 lets the sections gridded there stretch with the window. Each
  // section repeats this for its own children.
  main_frame.grid_columnconfigure(0, 1);

  auto& coin_frame = root.make<Frame>(main_frame, "coin_frame", {.corner_radius = 12});
  // With no column given, grid puts the section in column 0. Sticky::Across stretches it sideways.
  coin_frame.grid({.row = 0, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  coin_frame.grid_columnconfigure(0, 1);
  root.make<Label>(coin_frame, "coin_label",
                   {.text = "🎯 انتخاب نوع سکه", .font = Font{"B Nazanin", 14, true}})
      .grid({.pady = Pad(10, 5)});
  auto& combo = root.make<ComboBox>(
      coin_frame, "coin_type",
      {.values = {"سکه امامی", "سکه بهار آزادی", "نیم سکه", "ربع سکه", "سکه گرمی"},
       .height = 36,
       .font = Font{"B Nazanin", 13},
       .dropdown_font = Font{"B Nazanin", 13},
       .corner_radius = 10,
       .button_color = blue,
       .button_hover = blue_hover});
  // The shown choice is set to the second of the listed values.
  combo.set("سکه بهار آزادی");
  combo.grid({.row = 1, .sticky = Sticky::Across, .padx = 20, .pady = Pad(0, 10)});

  auto& price_frame = root.make<Frame>(main_frame, "price_frame", {.corner_radius = 12});
  price_frame.grid({.row = 1, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  price_frame.grid_columnconfigure(0, 1);
  root.make<Label>(price_frame, "price_title",
                   {.text = "💰 قیمت\u200cهای لحظه\u200cای", .font = Font{"B Nazanin", 14, true}})
      .grid({.sticky = Sticky::Across, .pady = Pad(10, 5)});
  root.make<Label>(price_frame, "coin_label",
                   {.text = "قیمت سکه (تومان)", .font = Font{"B Nazanin", 12}})
      .grid({.row = 1, .sticky = Sticky::RightEdge, .padx = 15, .pady = Pad(3, 2)});
  // The entry below shows the Tcl global coin_price through text_variable. The global is filled
  // here so the field opens with a number in it.
  set_global_var(root.interp(), "coin_price", "1,100,000,000");
  root.make<Entry>(price_frame, "coin_entry",
                   {.text_variable = "coin_price",
                    .height = 36,
                    .font = Font{"Arial", 13, true},
                    .corner_radius = 10})
      .grid({.row = 2, .sticky = Sticky::Across, .padx = 15, .pady = Pad(2, 12)});

  auto& buttons = root.make<Frame>(main_frame, "buttons_frame", {.transparent = true});
  buttons.grid({.row = 2, .sticky = Sticky::Across, .padx = 15, .pady = 10});
  buttons.grid_columnconfigure(0, 1);
  // Two columns of equal weight make the two buttons share the row evenly. Their Pad(0, 5) and
  // Pad(5, 0) leave a 10-pixel gap between them.
  buttons.grid_columnconfigure(1, 1);
  root.make<Button>(buttons, "calculate_button",
                    {.text = "� محاسبه حباب",
                     .height = 42,
                     .font = Font{"B Nazanin", 14, true},
                     .corner_radius = 12,
                     .fill = blue,
                     .hover = blue_hover})
      .grid({.sticky = Sticky::Across, .padx = Pad(0, 5)});
  root.make<Button>(buttons, "get_rates_button",
                    {.text = "� دریافت قیمت لحظه\u200cای",
                     .height = 42,
                     .font = Font{"B Nazanin", 14, true},
                     .corner_radius = 12,
                     .fill = ColorPair{"#2ecc71", "#27ae60"},
                     .hover = ColorPair{"#27ae60", "#1e8449"}})
      .grid({.column = 1, .sticky = Sticky::Across, .padx = Pad(5, 0)});

  auto& result_frame = root.make<Frame>(main_frame, "result_frame", {.corner_radius = 12});
  result_frame.grid({.row = 3, .sticky = Sticky::Across, .padx = 12, .pady = 8});
  result_frame.grid_columnconfigure(0, 1);
  auto& box = root.make<TextBox>(result_frame, "result_label",
                                 {.height = 80,
                                  .font = Font{"B Nazanin", 13},
                                  .corner_radius = 10,
                                  .fill = ColorPair{"gray85", "gray20"}});
  box.grid({.row = 1, .sticky = Sticky::Across, .padx = 15, .pady = Pad(8, 8)});
  box.insert("end", "💰 قیمت واقعی: 1,050,000,000 تومان\n📊 حباب: 50,000,000 تومان (4.76%)");
  box.tag_configure_justify("right", "center");
  box.tag_add("right", "1.0", "end");
  // Text and tags are added first, then the box is made read-only.
  box.set_state("disabled");

  auto& footer = root.make<Frame>(root, "footer_frame", {.transparent = true});
  footer.pack({.fill = Fill::X, .padx = 15, .pady = Pad(0, 8)});
  root.make<Label>(footer, "update_label",
                   {.text = "⏰ آخرین بروزرسانی: دریافت نشده",
                    .font = Font{"B Nazanin", 12},
                    .text_color = ColorPair{"#27ae60", "#2ecc71"}})
      .pack({.pady = 2});

  // Processes pending events so the window is drawn before the time is taken.
  root.update();
  const auto shown = std::chrono::steady_clock::now();
  std::printf("shown after %.1f ms\n",
              std::chrono::duration<double, std::milli>(shown - start).count());
  // Flushes so the timing line shows at once, even when stdout is a pipe, before a main loop that
  // may run for a long time.
  std::fflush(stdout);
  // Error mode shows the message box and returns without entering the main loop. The message's
  // second line mixes text with an emoji.
  if (argc > 1 && std::string(argv[1]) == "error") {
    root.show_error("خطا",
                    "مشکلی در اتصال به اینترنت وجود دارد. می\u200cتوانید مقادیر را به صورت "
                    "دستی وارد نمایید.\nخط دوم 🌙");
    return 0;
  }
  if (argc > 2) {
    // std::stoi reads the second argument as milliseconds and throws if it is not a number. The
    // script "destroy ." goes as one word, and destroying the root ends mainloop.
    tcl_call(root.interp(), {"after", std::stoi(argv[2]), "destroy ."});
  }
  // Without a time the loop runs until the window is closed.
  root.mainloop();
  return 0;
}
