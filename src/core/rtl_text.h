// Turning logical Persian text into the visual form for text drawing that
// puts characters one after another as given (Tk on X11, and on Windows once
// the kit keeps GDI from reordering): reordered right to left and shaped, and
// back from a run of drawn characters to the logical text they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::core {

// Whether zero-width non-joiners stay in the visual form. Once the letters
// are shaped they carry their joining forms themselves, and some Persian
// fonts (Nazli among them) draw a non-joiner as a bar.
enum class NonJoiners { Keep, Drop };

// The visual form of a text together with the logical characters behind
// each drawn one.
struct VisualText {
  // The logical text as code points (invalid UTF-8 as U+FFFD).
  std::u32string logical;
  // What is drawn, left to right, the lines separated by '\n'.
  std::u32string drawn;
  // For each drawn character, the logical characters it shows: `count` of
  // them from `first` (two for a lam-alef ligature, one otherwise).
  struct Source {
    std::uint32_t first = 0;
    std::uint32_t count = 1;
  };
  std::vector<Source> sources;
};

// Returns true for the characters that steer the reordering of the text
// around them: embeddings and overrides (U+202A-U+202E), isolates
// (U+2066-U+2069) and the marks (U+200E, U+200F, U+061C).
bool is_bidi_control(char32_t c);

// Returns `text` without those characters, so that text from a peer placed
// in one of the program's lines cannot reorder that line. Invalid UTF-8 is
// kept as it is.
std::string without_bidi_controls(std::string_view text);

// Returns the visual form of `logical`, line by line. A line holding a
// right-to-left letter is a right-to-left paragraph whatever stands first;
// any other line takes the direction of its first strong character. Bidi
// types come from FriBidi corrected to current Unicode, so that emoji and
// other symbols newer than FriBidi's tables are neutral. Arabic letters are
// shaped, brackets mirrored. Invalid UTF-8 is kept as U+FFFD.
VisualText visual_layout(std::string_view logical, NonJoiners non_joiners = NonJoiners::Keep);

// Returns the drawn text of visual_layout() as UTF-8.
std::string visual_order(std::string_view logical, NonJoiners non_joiners = NonJoiners::Keep);

// Returns, in logical order and as UTF-8, the logical characters shown by
// the drawn characters [from, to) of `layout`; a character that is not drawn
// (a dropped non-joiner) goes with its drawn neighbours when both are in.
std::string logical_text_of(const VisualText& layout, std::size_t from, std::size_t to);

}  // namespace tovrel::core
