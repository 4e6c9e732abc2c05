// Breaking a text into lines at spaces, for text laid out by hand (the
// message box). Measuring is the caller's: the text's width depends on the
// font and on how the line is drawn.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::core {

// Returns the lines of `text`: each paragraph (ended by '\n') cut at single
// spaces into the longest lines for which `fits` holds, the spaces at the
// cuts dropped. A word that does not fit alone gets a line of its own; an
// empty paragraph is one empty line.
std::vector<std::string> break_lines(std::string_view text,
                                     const std::function<bool(const std::string& line)>& fits);

}  // namespace tovrel::core
