/*
 * Tests how C++ strings reach the Tcl interpreter and come back. tcl_call passes each word to Tcl
 * as one argument, without reading it as script; set_global_var and get_global_var move text in
 * and out of global variables; create_command turns a C++ callable into a Tcl command. Each test
 * gets a new RootWindow from the fixture, and widgets made on it show text passing through Tk and
 * back. Failures arrive as TclError, both for Tcl errors and for exceptions thrown inside C++
 * commands.
 */
#include "kit/tcl_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "kit/root_window.h"
#include "kit/widgets.h"

namespace tovrel::kit {
namespace {

class TclCallTest : public ::testing::Test {
 protected:
  RootWindow root;
  Tcl_Interp* tcl() const { return root.interp(); }
};

// Texts that would run, substitute or break a script if they were parsed.
constexpr const char* metacharacter_texts[] = {
    "[set ::ran 1]", "$env(HOME)",    "{",        "}",        "\\", "\"",
    "a\\nb",         "; set ::ran 1", "[exit 3]", "{*}{x y}", "$",
};

// Each text goes through a global, a label and an entry bound to entry_text. If any step ran it as
// script, ::ran would be set, so the last check covers the whole loop.
TEST_F(TclCallTest, MetacharactersStayLiteral) {
  auto& label = root.make<Label>(root, "label", {});
  auto& entry = root.make<Entry>(root, "entry", {.text_variable = "entry_text"});
  for (const char* text : metacharacter_texts) {
    SCOPED_TRACE(text);
    set_global_var(tcl(), "value", text);
    EXPECT_EQ(get_global_var(tcl(), "value"), text);

    label.set_text(text);
    EXPECT_EQ(label.text(), text);
    EXPECT_EQ(tcl_call(tcl(), {label.path(), "cget", "-text"}), text);

    // The entry keeps the previous text between iterations; without the delete, the insert at 0
    // would put the new text in front of the old, and entry_text would hold both.
    tcl_call(tcl(), {entry.input_path(), "delete", 0, "end"});
    tcl_call(tcl(), {entry.input_path(), "insert", 0, text});
    EXPECT_EQ(get_global_var(tcl(), "entry_text"), text);
    EXPECT_EQ(tcl_call(tcl(), {entry.input_path(), "get"}), text);
  }
  EXPECT_EQ(tcl_call(tcl(), {"info", "exists", "::ran"}), "0");
}

// The last text keeps its embedded NUL because the size, 10, is given. The two length calls
// compare Tcl's count for the text sent and for the text read back.
TEST_F(TclCallTest, Utf8RoundTripsExactly) {
  const std::string texts[] = {"🌙",
                               "☀️",
                               "🪙 محاسبه حباب سکه",
                               "قیمت\u200cهای",
                               "a\u00e9\u20ac",
                               std::string("nul\0inside", 10)};
  auto& label = root.make<Label>(root, "label", {});
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    set_global_var(tcl(), "value", text);
    EXPECT_EQ(get_global_var(tcl(), "value"), text);
    EXPECT_EQ(tcl_call(tcl(), {"string", "length", text}),
              tcl_call(tcl(), {"string", "length", get_global_var(tcl(), "value")}));
    label.set_text(text);
    EXPECT_EQ(label.text(), text);
#ifdef _WIN32
    // An emoji at an end of the line is drawn from its image there.
    if (!tcl_call(tcl(), {label.path(), "cget", "-image"}).empty()) continue;
#endif
    // The widget shows display_text's visual order, while label.text() returns the logical text as
    // given.
    EXPECT_EQ(tcl_call(tcl(), {label.path(), "cget", "-text"}), root.display_text(text));
  }
  // One emoji is one character pair for Tcl 8.6, and comes back whole.
  EXPECT_EQ(tcl_call(tcl(), {"string", "range", "🌙x", 0, "end-1"}), "🌙");
}

// Only the ASCII ends are checked. What the invalid bytes become is left open; the call must only
// not fail or drop the text around them.
TEST_F(TclCallTest, InvalidUtf8DoesNotBreakTheCall) {
  const std::string invalid = "a\xff\xc3(b";
  set_global_var(tcl(), "value", invalid);
  const std::string back = get_global_var(tcl(), "value");
  EXPECT_EQ(back.front(), 'a');
  EXPECT_EQ(back.back(), 'b');
}

// A TclWord made from a vector is one list argument. An element with a space, a brace, brackets or
// nothing in it stays one element, so llength gives 5 and lindex returns each element unchanged.
TEST_F(TclCallTest, ListWordIsOneProperList) {
  const std::vector<std::string> elements = {"a b", "{", "[x]", "", "🌙"};
  EXPECT_EQ(tcl_call(tcl(), {"llength", TclWord(elements)}), "5");
  for (std::size_t i = 0; i < elements.size(); ++i) {
    EXPECT_EQ(tcl_call(tcl(), {"lindex", TclWord(elements), static_cast<int>(i)}), elements[i]);
  }
}

TEST_F(TclCallTest, FailingCommandThrowsWithTheResult) {
  try {
    tcl_call(tcl(), {"no_such_command", "x"});
    FAIL() << "no error";
  } catch (const TclError& error) {
    EXPECT_NE(std::string(error.what()).find("invalid command name"), std::string::npos);
  }
}

TEST_F(TclCallTest, IntegerResultsAreReadAndOthersThrow) {
  EXPECT_EQ(tcl_call_int(tcl(), {"expr", "-450"}), -450);
  // The result of this call is "4", because the spaces are counted.
  EXPECT_EQ(tcl_call_int(tcl(), {"string", "length", " 12 "}), 4);
  EXPECT_THROW(tcl_call_int(tcl(), {"expr", "2.5"}), TclError);
  EXPECT_THROW(tcl_call_int(tcl(), {"string", "cat", "12px"}), TclError);
  EXPECT_THROW(tcl_call_int(tcl(), {"no_such_command"}), TclError);
}

TEST_F(TclCallTest, CommandPassesWordsAndStopsExceptions) {
  std::vector<std::string> received;
  create_command(tcl(), "collect", [&](const std::vector<std::string>& args) { received = args; });
  tcl_call(tcl(), {"collect", "[x]", "🌙", ""});
  EXPECT_EQ(received, (std::vector<std::string>{"[x]", "🌙", ""}));

  // The exception becomes a Tcl error carrying what(). So catch returns 1 and stores "broken in
  // C++" in message.
  create_command(tcl(), "fail", [](const std::vector<std::string>&) {
    throw std::runtime_error("broken in C++");
  });
  EXPECT_THROW(tcl_call(tcl(), {"fail"}), TclError);
  EXPECT_EQ(tcl_call(tcl(), {"catch", "fail", "message"}), "1");
  EXPECT_EQ(get_global_var(tcl(), "message"), "broken in C++");
}

TEST_F(TclCallTest, MissingVariableReadsEmpty) {
  EXPECT_EQ(get_global_var(tcl(), "never_set"), "");
}

TEST_F(TclCallTest, UniqueCommandNamesDoNotRepeat) {
  const std::string first = unique_command_name(tcl(), "probe");
  create_command(tcl(), first, [](const std::vector<std::string>&) {});
  EXPECT_NE(unique_command_name(tcl(), "probe"), first);
}

}  // namespace
}  // namespace tovrel::kit
