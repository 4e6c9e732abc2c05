/*
 * Breaks text greedily, one paragraph at a time. Each paragraph (split at '\n') is cut at spaces
 * into words, and the caller's fits predicate is asked about each candidate line. A trailing '\n'
 * yields a final empty line.
 */
#include "core/line_breaks.h"

namespace tovrel::core {

std::vector<std::string> break_lines(std::string_view text,
                                     const std::function<bool(const std::string& line)>& fits) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (true) {
    const std::size_t end = rest.find('\n');
    std::string_view paragraph = rest.substr(0, end);
    std::string line;
    while (!paragraph.empty()) {
      const std::size_t space = paragraph.find(' ');
      const std::string_view word = paragraph.substr(0, space);
      paragraph =
          space == std::string_view::npos ? std::string_view() : paragraph.substr(space + 1);
      // Consecutive spaces give empty words, so those extra spaces stay inside the line.
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      // The first word of a line is taken without asking fits, so an over-long word still gets its
      // own line. For "ab cd" with fits meaning length <= 4, the result is "ab" then "cd".
      if (line.empty() || fits(candidate)) {
        line = std::move(candidate);
      } else {
        lines.push_back(std::move(line));
        line = std::string(word);
      }
    }
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    rest = rest.substr(end + 1);
  }
  return lines;
}

}  // namespace tovrel::core
