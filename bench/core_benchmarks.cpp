// Micro-benchmarks of the pure work behind the form: reading and writing
// numbers, the calculation, the gauge geometry, shaping the form's texts and
// reading a feed document of the public feed's size and bodies of every shape.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bubble.h"
#include "core/coins.h"
#include "core/documents.h"
#include "core/gauge.h"
#include "core/numbers.h"
#include "core/rtl_text.h"
#include "support/document_shapes.h"
#include "support/https_test_server.h"

namespace {

using namespace tovrel;

// Price texts as the feed and the user write them.
constexpr std::array<std::string_view, 4> price_texts = {
    "1,100,000,000",  // grouped rials, as the feed sends coins
    "112700000",      // ungrouped, as the feed sends the gram price
    "2,650.45",       // the ounce, two decimals
    "\u06F1\u06F1\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0\u06F0",  // Persian digits, typed
};

void ReadPriceText(benchmark::State& state) {
  const std::string_view text = price_texts.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core::read_price_text(text));
  state.SetLabel(std::string(text));
}
BENCHMARK(ReadPriceText)->DenseRange(0, static_cast<int>(price_texts.size()) - 1);

void FormatPriceWhole(benchmark::State& state) {
  std::int64_t value = 1'100'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(core::format_price(value));
  }
}
BENCHMARK(FormatPriceWhole);

void FormatPriceFraction(benchmark::State& state) {
  double value = 1'023'456'789.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(core::format_price(value));
  }
}
BENCHMARK(FormatPriceFraction);

void FormatSignedPercent(benchmark::State& state) {
  double value = 6.2345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(core::format_signed_percent(value));
  }
}
BENCHMARK(FormatSignedPercent);

void CalculateBubble(benchmark::State& state) {
  const core::BubbleInputs inputs{"2,650.45", "1,000,000", "110,000,000",
                                  core::coin_catalogue[0].display_name};
  for (auto _ : state) benchmark::DoNotOptimize(core::calculate_bubble(inputs));
}
BENCHMARK(CalculateBubble);

void LayoutGauge(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::layout_gauge(450, 9.76));
}
BENCHMARK(LayoutGauge);

// Every text the form shapes at start: captions, buttons, coin names, the
// footer, the gauge's status line and the four result lines.
std::vector<std::string> form_texts() {
  std::vector<std::string> texts = {
      "🪙 محاسبه حباب سکه طلا",
      "🌙",
      "🎯 انتخاب نوع سکه",
      "💰 قیمت\u200cهای لحظه\u200cای",
      "قیمت سکه (تومان)",
      "🪙 انس ($)",
      "💲دلار",
      "\uFFFD محاسبه حباب",
      "\uFFFD دریافت قیمت لحظه\u200cای",
      "📈 نتیجه محاسبه",
      "⏳ در حال دریافت اطلاعات ⏳",
      "⏰ آخرین بروزرسانی قیمت: 09:05",
      "طراحی و توسعه: Kestanor | نسخه 1.4.2",
  };
  for (const auto& coin : core::coin_catalogue) texts.emplace_back(coin.display_name);
  texts.push_back(core::layout_gauge(450, 9.76).status_text);
  const core::BubbleOutcome outcome = core::calculate_bubble(
      {"2,650.45", "1,000,000", "110,000,000", core::coin_catalogue[0].display_name});
  texts.push_back(outcome.result_text);
  return texts;
}

void ShapeFormTexts(benchmark::State& state) {
  const std::vector<std::string> texts = form_texts();
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(core::visual_order(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
  state.SetLabel(std::to_string(texts.size()) + " texts");
}
BENCHMARK(ShapeFormTexts);

void ReadFeedDocument(benchmark::State& state) {
  const std::string body = testing::good_feed_document();
  for (auto _ : state) benchmark::DoNotOptimize(core::read_feed_document(body));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
  state.SetLabel(std::to_string(body.size() / 1024) + " KiB");
}
BENCHMARK(ReadFeedDocument)->Unit(benchmark::kMicrosecond);

// Bodies of each shape a peer may serve, at 1, 4 and 16 MiB: the time per
// MiB (the inverse of the bytes per second reported) must stay flat.
void ReadDocumentShape(benchmark::State& state) {
  const auto shape = testing::all_document_shapes.at(static_cast<std::size_t>(state.range(0)));
  const std::string body =
      testing::document_of_shape(shape, static_cast<std::size_t>(state.range(1)) << 20);
  state.SetLabel(testing::name_of(shape));
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::read_feed_document(body));
    benchmark::DoNotOptimize(core::read_status_notice(body, "1.4.2"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                          static_cast<std::int64_t>(body.size()));
}
BENCHMARK(ReadDocumentShape)
    ->ArgsProduct({benchmark::CreateDenseRange(
                       0, static_cast<int>(testing::all_document_shapes.size()) - 1, 1),
                   {1, 4, 16}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
