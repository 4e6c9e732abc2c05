// The bubble calculation into the result box, and the gauge on its canvas.
#include "core/bubble.h"

#include <algorithm>

#include "app/look.h"
#include "app/texts.h"
#include "app/tovrel_app.h"
#include "core/gauge.h"
#include "kit/tcl_call.h"

namespace tovrel::app {

void TovrelApp::calculate_bubble() {
  if (!is_open() || is_reading_) return;  // a click during a read is dropped
  const std::string gold = text_of(form_variables::gold_price);
  const std::string dollar = text_of(form_variables::dollar_price);
  const std::string coin = text_of(form_variables::coin_price);
  if (gold.empty() || dollar.empty() || coin.empty()) {
    fetch_prices();
    return;
  }
  const std::string coin_name = coin_type->get();
  const core::BubbleOutcome outcome = core::calculate_bubble({gold, dollar, coin, coin_name});

  const std::string title(texts::error_title);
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
  const core::GaugeLayout gauge = core::layout_gauge(gradient_canvas->width(), value, scale());
  hold_colors({look::gauge_scale, look::gauge_indicator});
  const std::string scale_color = resolve(look::gauge_scale);
  const std::string indicator_color = resolve(look::gauge_indicator);
  // The canvas holds the 450-odd colors for its life: a redraw asks the X
  // server for none of them again.
  const int bar_bottom = scaled(30);
  gradient_canvas->draw_columns(gauge.bar_colors, 0, bar_bottom);
  const std::string scale_font = font_spec_points(look::gauge_scale_font());
  for (const core::GaugeScaleNumber& number : gauge.scale_numbers) {
    kit::tcl_call(tcl, {canvas, "create", "text", number.x, number.y, "-text", number.text, "-font",
                        scale_font, "-fill", scale_color, "-anchor", "center"});
  }
  kit::tcl_call(tcl, {canvas, "create", "line", gauge.indicator_x, 0, gauge.indicator_x, bar_bottom,
                      "-fill", indicator_color, "-width", scaled(3)});
  // A face whose line is tall for its size (as under Windows) would put the
  // figures' baseline below the canvas: the value rises until they fit.
  const std::string value_font = font_spec_points(look::gauge_value_font());
  const int line = kit::tcl_call_int(tcl, {"font", "metrics", value_font, "-linespace"});
  const int ascent = kit::tcl_call_int(tcl, {"font", "metrics", value_font, "-ascent"});
  const int canvas_height = kit::tcl_call_int(tcl, {canvas, "cget", "-height"});
  const int centre = scaled(look::gauge_value_y);
  const int baseline = centre - line / 2 + ascent;
  const int value_y = centre - std::max(0, baseline - canvas_height);
  kit::tcl_call(tcl, {canvas, "create", "text", gauge.indicator_x, value_y, "-text",
                      gauge.value_text, "-font", value_font, "-fill", indicator_color});
  gradient_status_label->set_text(gauge.status_text);
}

}  // namespace tovrel::app
