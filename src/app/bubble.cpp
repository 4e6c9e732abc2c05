// The bubble calculation into the result box, and the gauge on its canvas.
#include "core/bubble.h"

#include <unordered_map>

#include "app/tovrel_app.h"
#include "core/gauge.h"
#include "kit/tcl_call.h"

namespace tovrel::app {

// The words of the bar's create commands, made once per window: building them
// anew for each of the 450-odd columns was a fifth of a redraw.
struct TovrelApp::GaugeWords {
  explicit GaugeWords(const std::string& canvas_path) : canvas(canvas_path) {}
  kit::TclWord canvas;
  kit::TclWord create{"create"};
  kit::TclWord line{"line"};
  kit::TclWord fill{"-fill"};
  kit::TclWord width{"-width"};
  kit::TclWord top{0};
  kit::TclWord bottom{30};
  kit::TclWord thin{1};
  std::vector<kit::TclWord> columns;
  std::unordered_map<std::string, kit::TclWord> colors;

  const kit::TclWord& column(std::size_t x) {
    while (columns.size() <= x) columns.emplace_back(static_cast<int>(columns.size()));
    return columns[x];
  }
  const kit::TclWord& color(const std::string& name) {
    return colors.try_emplace(name, name).first->second;
  }
};

void TovrelApp::calculate_bubble() {
  if (!is_open() || is_reading_) return;  // a click during a read is dropped
  for (const char* variable : {"gold_price", "dollar_price", "coin_price"}) {
    if (text_of(variable).empty()) {
      fetch_prices();
      return;
    }
  }
  const std::string gold = text_of("gold_price");
  const std::string dollar = text_of("dollar_price");
  const std::string coin = text_of("coin_price");
  const std::string coin_name = coin_type->get();
  const core::BubbleOutcome outcome = core::calculate_bubble({gold, dollar, coin, coin_name});

  const std::string title = "خطا";
  const std::string failure_head(core::calculation_error_prefix);
  switch (outcome.failure) {
    case core::BubbleFailure::NotANumber:
      show_error(title, std::string(core::not_a_number_message));
      return;
    case core::BubbleFailure::CalculationError:
      show_error(title, failure_head + "\n" + outcome.description);
      return;
    case core::BubbleFailure::None:
      break;
  }
  try {
    result_label->set_state("normal");
    result_label->delete_text("1.0", "end");
    result_label->insert("1.0", outcome.result_text);
    result_label->tag_add("right", "1.0", "end");
    result_label->set_state("disabled");
  } catch (const std::exception& error) {
    show_error(title, failure_head + "\n" + error.what());
  }
}

void TovrelApp::draw_gradient_bar(double value) {
  if (!is_open()) return;
  const std::string& canvas = gradient_canvas->path();
  Tcl_Interp* tcl = interp();
  kit::tcl_call(tcl, {canvas, "delete", "all"});
  const core::GaugeLayout gauge =
      core::layout_gauge(gradient_canvas->width(), value, current_theme == "light");

  // Held for the canvas's life: a redraw then asks the X server for none of
  // the 450-odd colors again.
  gradient_canvas->hold_line_colors(gauge.bar_colors);
  if (!gauge_words_) gauge_words_ = std::make_shared<GaugeWords>(canvas);
  GaugeWords& words = *gauge_words_;
  for (std::size_t column = 0; column < gauge.bar_colors.size(); ++column) {
    const kit::TclWord& x = words.column(column);
    kit::tcl_call(
        tcl, {words.canvas, words.create, words.line, x, words.top, x, words.bottom, words.fill,
              words.color(gauge.bar_colors[column]), words.width, words.thin});
  }
  const std::string scale_font = font_spec_points({"B Nazanin", 10, true});
  for (const core::GaugeScaleNumber& number : gauge.scale_numbers) {
    kit::tcl_call(tcl, {canvas, "create", "text", number.x, number.y, "-text", number.text, "-font",
                        scale_font, "-fill", gauge.scale_color, "-anchor", "center"});
  }
  kit::tcl_call(tcl, {canvas, "create", "line", gauge.indicator_x, 0, gauge.indicator_x, 30,
                      "-fill", gauge.indicator_color, "-width", 3});
  kit::tcl_call(
      tcl, {canvas, "create", "text", gauge.indicator_x, 42, "-text", gauge.value_text, "-font",
            font_spec_points({"B Nazanin", 11, true}), "-fill", gauge.indicator_color});
  gradient_status_label->set_text(gauge.status_text);
}

}  // namespace tovrel::app
