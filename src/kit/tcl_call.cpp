/*
 * Bridges standard UTF-8 text and Tcl objects and runs Tcl commands for the kit. TclWord holds one
 * counted reference to a Tcl_Obj made from text, a number or a list of strings. tcl_call and
 * tcl_call_int pass a sequence of words to Tcl_EvalObjv at global level and turn any non-OK result
 * into a TclError carrying the interpreter's result text. create_command ties a C++ callback to a
 * Tcl command; Tcl owns the callback from then on.
 */
#include "kit/tcl_call.h"

#include <array>
#include <exception>
#include <memory>
#include <mutex>

#include "kit/tcl_text.h"

namespace tovrel::kit {

namespace detail {
namespace {

Tcl_Encoding utf8_encoding() {
  // Held for the life of the process: the lookup is not free and the
  // encoding never changes.
  static Tcl_Encoding encoding = [] {
    // Tcl_FindExecutable must have run before an encoding is looked up, so the first use starts
    // Tcl itself.
    ensure_tcl_started();
    return Tcl_GetEncoding(nullptr, "utf-8");
  }();
  return encoding;
}

// Plain ASCII without NUL reads the same in standard and in Tcl's UTF-8.
bool is_plain_ascii(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A NUL is excluded because Tcl's own form writes it as two bytes (0xC0 0x80), so text holding
    // one must be converted.
    if (byte == 0 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

void ensure_tcl_started() {
  static std::once_flag once;
  std::call_once(once, [] { Tcl_FindExecutable(nullptr); });
}

Tcl_Obj* new_string_object(std::string_view utf8) {
  // Pure ASCII is copied as it stands; anything else, such as an emoji or a NUL, goes through the
  // utf-8 encoding into Tcl's form.
  if (is_plain_ascii(utf8.data(), utf8.size())) {
    return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
  }
  Tcl_DString converted;
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()), &converted);
  Tcl_Obj* object = Tcl_NewStringObj(Tcl_DStringValue(&converted), Tcl_DStringLength(&converted));
  // Tcl_NewStringObj has copied the converted bytes, so the DString can be freed.
  Tcl_DStringFree(&converted);
  return object;
}

std::string string_of(Tcl_Obj* object) {
  int length = 0;
  const char* text = Tcl_GetStringFromObj(object, &length);
  const auto size = static_cast<std::size_t>(length);
  if (is_plain_ascii(text, size)) return std::string(text, size);
  Tcl_DString converted;
  Tcl_UtfToExternalDString(utf8_encoding(), text, length, &converted);
  std::string result(Tcl_DStringValue(&converted),
                     static_cast<std::size_t>(Tcl_DStringLength(&converted)));
  Tcl_DStringFree(&converted);
  return result;
}

}  // namespace detail

TclWord::TclWord(std::string_view text) : object_(detail::new_string_object(text)) {
  // Every constructor takes one reference and the destructor drops it, so the object lives at
  // least as long as the word.
  Tcl_IncrRefCount(object_);
}
TclWord::TclWord(const char* text) : TclWord(std::string_view(text)) {}
TclWord::TclWord(const std::string& text) : TclWord(std::string_view(text)) {}
TclWord::TclWord(int number) : object_(Tcl_NewIntObj(number)) { Tcl_IncrRefCount(object_); }
TclWord::TclWord(double number) : object_(Tcl_NewDoubleObj(number)) { Tcl_IncrRefCount(object_); }

TclWord::TclWord(const std::vector<std::string>& list) : object_(Tcl_NewListObj(0, nullptr)) {
  Tcl_IncrRefCount(object_);
  for (const auto& element : list) {
    // The fresh element has no reference of its own; the list takes it on append.
    Tcl_ListObjAppendElement(nullptr, object_, detail::new_string_object(element));
  }
}

// A copy shares the same Tcl_Obj and adds a reference rather than duplicating it.
TclWord::TclWord(const TclWord& other) : object_(other.object_) { Tcl_IncrRefCount(object_); }

TclWord::TclWord(Tcl_Obj* object) : object_(object) { Tcl_IncrRefCount(object_); }

TclWord TclWord::from_object(Tcl_Obj* object) { return TclWord(object); }

TclWord TclWord::standard_utf8(std::string_view utf8) {
  TclWord converted(utf8);
  // Well-formed text without NUL comes back from Tcl's form unchanged.
  if (utf8.find('\0') != std::string_view::npos || detail::string_of(converted.object()) != utf8) {
    return converted;
  }
  return TclWord(Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size())));
}

TclWord::~TclWord() { Tcl_DecrRefCount(object_); }

namespace {

// Runs the command made of `count` words; most commands have a dozen words or
// fewer, which stay on the stack.
std::string evaluate(Tcl_Interp* interp, const TclWord* words, std::size_t count) {
  // Up to 16 words use the stack array; a 20-word command resizes `many` to 20 instead.
  constexpr std::size_t usual_count = 16;
  std::array<Tcl_Obj*, usual_count> usual{};
  std::vector<Tcl_Obj*> many;
  Tcl_Obj** objects = usual.data();
  if (count > usual_count) {
    many.resize(count);
    objects = many.data();
  }
  for (std::size_t i = 0; i < count; ++i) objects[i] = words[i].object();
  // TCL_EVAL_GLOBAL runs the command at global level even when called from inside a Tcl
  // procedure's callback.
  if (Tcl_EvalObjv(interp, static_cast<int>(count), objects, TCL_EVAL_GLOBAL) != TCL_OK) {
    throw TclError(detail::string_of(Tcl_GetObjResult(interp)));
  }
  return detail::string_of(Tcl_GetObjResult(interp));
}

}  // namespace

std::string tcl_call(Tcl_Interp* interp, std::initializer_list<TclWord> words) {
  return evaluate(interp, words.begin(), words.size());
}

std::string tcl_call(Tcl_Interp* interp, const std::vector<TclWord>& words) {
  return evaluate(interp, words.data(), words.size());
}

int tcl_call_int(Tcl_Interp* interp, std::initializer_list<TclWord> words) {
  evaluate(interp, words.begin(), words.size());
  int value = 0;
  // A result that is not an integer leaves Tcl's parse error in the result, which becomes the
  // TclError.
  if (Tcl_GetIntFromObj(interp, Tcl_GetObjResult(interp), &value) != TCL_OK) {
    throw TclError(detail::string_of(Tcl_GetObjResult(interp)));
  }
  return value;
}

void set_global_var(Tcl_Interp* interp, std::string_view name, std::string_view value) {
  TclWord name_word(name);
  TclWord value_word(value);
  // TCL_LEAVE_ERR_MSG makes Tcl put the reason for a failure into the interpreter's result.
  if (Tcl_ObjSetVar2(interp, name_word.object(), nullptr, value_word.object(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG) == nullptr) {
    throw TclError(detail::string_of(Tcl_GetObjResult(interp)));
  }
}

std::string get_global_var(Tcl_Interp* interp, std::string_view name) {
  TclWord name_word(name);
  Tcl_Obj* value = Tcl_ObjGetVar2(interp, name_word.object(), nullptr, TCL_GLOBAL_ONLY);
  // An unset variable reads as an empty string, the same as an empty value.
  if (value == nullptr) {
    Tcl_ResetResult(interp);
    return {};
  }
  return detail::string_of(value);
}

namespace {

using Callback = std::function<void(const std::vector<std::string>&)>;

int run_callback(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* callback = static_cast<Callback*>(data);
  try {
    std::vector<std::string> args;
    // objv[0] is the command's own name, so only the words after it are passed; a call with no
    // arguments gives an empty vector.
    args.reserve(static_cast<std::size_t>(objc > 1 ? objc - 1 : 0));
    for (int i = 1; i < objc; ++i) args.push_back(detail::string_of(objv[i]));
    (*callback)(args);
    return TCL_OK;
  } catch (const std::exception& error) {
    Tcl_SetObjResult(interp, detail::new_string_object(error.what()));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
  }
  return TCL_ERROR;
}

void delete_callback(ClientData data) { delete static_cast<Callback*>(data); }

}  // namespace

void create_command(Tcl_Interp* interp, const std::string& name,
                    std::function<void(const std::vector<std::string>& args)> callback) {
  auto holder = std::make_unique<Callback>(std::move(callback));
  Tcl_Obj* name_object = detail::new_string_object(name);
  Tcl_IncrRefCount(name_object);
  // release() hands the callback to Tcl; delete_callback frees it when the command or its
  // interpreter is deleted.
  Tcl_CreateObjCommand(interp, Tcl_GetString(name_object), run_callback, holder.release(),
                       delete_callback);
  Tcl_DecrRefCount(name_object);
}

std::string unique_command_name(Tcl_Interp* interp, std::string_view prefix) {
  // The counter is shared by all interpreters and never reset; names already taken are skipped, so
  // prefix "cb" gives "::cb1", then "::cb2".
  static unsigned long counter = 0;
  Tcl_CmdInfo info;
  for (;;) {
    std::string name = "::" + std::string(prefix) + std::to_string(++counter);
    if (Tcl_GetCommandInfo(interp, name.c_str(), &info) == 0) return name;
  }
}

}  // namespace tovrel::kit
