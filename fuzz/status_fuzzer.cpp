// Fuzzes the status reader and the version order. Each input is used as a
// whole status body, and its first three lines as the published version,
// the message and the program's own version of a built document whose
// notice is predicted from parse_version and compare_versions (the message
// is shown without bidi controls, which could reorder the window's line).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/documents.h"
#include "core/rtl_text.h"
#include "core/version.h"
#include "fuzz_support.h"

namespace {

using tovrel::core::compare_versions;
using tovrel::core::parse_version;
using tovrel::core::VersionParts;
using tovrel::fuzz::check;

std::string dotted(const VersionParts& parts) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(parts[i]);
  }
  return text;
}

// The order is a total order that ignores trailing zero parts.
void check_version_order(std::string_view left, std::string_view right) {
  const std::optional<VersionParts> a = parse_version(left);
  const std::optional<VersionParts> b = parse_version(right);
  if (a) {
    check(!a->empty(), "a version has parts");
    check(compare_versions(*a, *a) == std::strong_ordering::equal, "a version equals itself");
    check(parse_version(dotted(*a)) == a, "a version reads back from its dotted form");
    VersionParts padded = *a;
    padded.push_back(0);
    check(compare_versions(*a, padded) == std::strong_ordering::equal,
          "a trailing zero part changes nothing");
  }
  if (a && b) {
    const std::strong_ordering forward = compare_versions(*a, *b);
    const std::strong_ordering backward = compare_versions(*b, *a);
    check((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0),
          "the order is antisymmetric");
  }
}

void check_status_document(std::string_view version, std::string_view message,
                           std::string_view own) {
  const std::string body = R"({"name":"توورل","version":)" + tovrel::fuzz::json_string(version) +
                           R"(,"message":)" + tovrel::fuzz::json_string(message) + "}";
  const std::string notice = tovrel::core::read_status_notice(body, own);

  std::string expected;
  const std::optional<VersionParts> published = parse_version(version);
  const std::optional<VersionParts> own_parts = parse_version(own);
  if (tovrel::fuzz::is_valid_utf8(body) && published && own_parts) {
    expected = compare_versions(*published, *own_parts) > 0
                   ? std::string(tovrel::core::update_notice)
                   : tovrel::core::without_bidi_controls(message);
  }
  check(notice == expected, "the notice follows the version order, then the message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = tovrel::fuzz::as_text(data, size);
  const std::string notice = tovrel::core::read_status_notice(body, "1.4.2");
  if (!notice.empty()) check(tovrel::fuzz::is_valid_utf8(body), "only a UTF-8 body gives a notice");

  const std::vector<std::string_view> lines = tovrel::fuzz::split_lines(body);
  check_version_order(lines[0], lines.size() > 1 ? lines[1] : "1.4.2");
  if (lines.size() >= 3) check_status_document(lines[0], lines[1], lines[2]);
  return 0;
}
