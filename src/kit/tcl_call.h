// The one way the program talks to Tcl: every argument becomes its own Tcl
// object and the command runs through Tcl_EvalObjv, so no value is ever
// parsed as script. Strings cross in standard UTF-8 both ways.
#pragma once

#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovrel::kit {

// A Tcl command failed; what() holds the interpreter's result.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a command. Holds a reference to its Tcl object.
class TclWord {
 public:
  TclWord(std::string_view text);
  TclWord(const char* text);
  TclWord(const std::string& text);
  TclWord(int number);
  TclWord(double number);
  TclWord(const std::vector<std::string>& list);  // a proper Tcl list
  TclWord(const TclWord& other);
  TclWord& operator=(const TclWord&) = delete;
  ~TclWord();
  Tcl_Obj* object() const { return object_; }
  // Returns a word holding `object` as it is (such as a byte array).
  static TclWord from_object(Tcl_Obj* object);
  // Returns a word whose Tcl string keeps characters above U+FFFF as
  // standard four-byte UTF-8 rather than Tcl 8.6's two surrogate halves, for
  // text that Tk hands to other programs byte for byte (a window's name, a
  // UTF8_STRING selection). Tcl reads either form as the same characters.
  // Text that is not well-formed UTF-8, or holds NUL, is converted as usual.
  static TclWord standard_utf8(std::string_view utf8);

 private:
  explicit TclWord(Tcl_Obj* object);
  Tcl_Obj* object_;
};

// Runs one command made of `words`; returns the interpreter result as UTF-8.
// Throws TclError when the command fails.
std::string tcl_call(Tcl_Interp* interp, std::initializer_list<TclWord> words);
std::string tcl_call(Tcl_Interp* interp, const std::vector<TclWord>& words);
// Runs one command whose result is an integer (a size, a place, a width);
// returns it. Throws TclError when the command fails or its result is not an
// integer.
int tcl_call_int(Tcl_Interp* interp, std::initializer_list<TclWord> words);

// Global variables, read and written as whole values; a variable that does
// not exist reads as empty.
void set_global_var(Tcl_Interp* interp, std::string_view name, std::string_view value);
std::string get_global_var(Tcl_Interp* interp, std::string_view name);

// Registers a Tcl command that calls `callback` with the command's words
// after the name (UTF-8). A C++ exception stops at this edge and becomes a
// Tcl error. The command lives until the interpreter is deleted.
void create_command(Tcl_Interp* interp, const std::string& name,
                    std::function<void(const std::vector<std::string>& args)> callback);

// Returns a fresh command name with this prefix, unique in the interpreter.
std::string unique_command_name(Tcl_Interp* interp, std::string_view prefix);

}  // namespace tovrel::kit
