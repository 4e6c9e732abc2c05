// A second X client that looks at the offline demo's window: it waits until
// the program's first read has filled the form, checks the price fields and
// the update notice against what the sample documents give, and closes the
// window. Exits 0 when everything holds; otherwise says what it saw.
//
// Usage: demo_probe PID SECONDS GOLD DOLLAR COIN
//   PID      the process that runs the demo (scripts/demo); waiting ends
//            early when it is gone
//   SECONDS  how long to wait for the program's window and first read
//   GOLD, DOLLAR, COIN  what the three price fields must hold
#include <signal.h>
#include <tcl.h>
#include <tk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

Tcl_Interp* interp = nullptr;

// Runs one command given word by word; nullopt when it fails.
std::optional<std::string> call(std::initializer_list<std::string> words) {
  std::vector<Tcl_Obj*> objects;
  for (const std::string& word : words) {
    objects.push_back(Tcl_NewStringObj(word.data(), static_cast<int>(word.size())));
    Tcl_IncrRefCount(objects.back());
  }
  const int status = Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(), 0);
  for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
  if (status != TCL_OK) return std::nullopt;
  return std::string(Tcl_GetStringResult(interp));
}

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> elements;
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(nullptr, list.c_str(), &count, &items) != TCL_OK) return elements;
  for (int i = 0; i < count; ++i) elements.emplace_back(items[i]);
  Tcl_Free(reinterpret_cast<char*>(items));
  return elements;
}

// The registered name of the demo's program ("tovrel", or "tovrel #2" while
// another runs on the display).
std::optional<std::string> program_name() {
  const auto interps = call({"winfo", "interps"});
  if (!interps) return std::nullopt;
  for (const std::string& name : split_list(*interps)) {
    if (name.rfind("tovrel", 0) == 0) return name;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: demo_probe PID SECONDS GOLD DOLLAR COIN\n");
    return 2;
  }
  const pid_t demo = static_cast<pid_t>(std::atol(argv[1]));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  const std::string expected[] = {argv[3], argv[4], argv[5]};
  const char* const fields[] = {"gold_price", "dollar_price", "coin_price"};

  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    std::fprintf(stderr, "demo_probe: Tk did not start: %s\n", Tcl_GetStringResult(interp));
    return 2;
  }
  call({"wm", "withdraw", "."});

  std::string seen = "no program registered on the display";
  while (std::chrono::steady_clock::now() < deadline) {
    if (kill(demo, 0) != 0) {
      std::fprintf(stderr, "demo_probe: the demo ended before its window was read (%s)\n",
                   seen.c_str());
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto name = program_name();
    if (!name) continue;
    // The notice is made once the update check has answered, and the coin
    // field is filled last by the start's read: together they say the
    // constructor is done.
    const auto notice = call({"send", *name, "winfo", "exists", ".message_label"});
    const auto coin = call({"send", *name, "set", "coin_price"});
    seen = "notice made: " + notice.value_or("?") + ", coin price: '" + coin.value_or("?") + "'";
    if (notice != "1" || !coin || coin->empty()) continue;

    int failures = 0;
    for (int i = 0; i < 3; ++i) {
      const auto value = call({"send", *name, "set", fields[i]});
      if (value != expected[i]) {
        std::fprintf(stderr, "demo_probe: %s holds '%s', expected '%s'\n", fields[i],
                     value.value_or("?").c_str(), expected[i].c_str());
        ++failures;
      }
    }
    call({"send", *name, "update", "idletasks"});
    const auto mapped = call({"send", *name, "winfo", "ismapped", ".message_label"});
    const auto text = call({"send", *name, ".message_label", "cget", "-text"});
    if (mapped != "1" || !text || text->empty()) {
      std::fprintf(stderr, "demo_probe: the update notice is not shown (mapped %s, text '%s')\n",
                   mapped.value_or("?").c_str(), text.value_or("?").c_str());
      ++failures;
    }
    // Closed once the answer is on its way back, as the close box would.
    if (!call({"send", *name, "after", "idle", "destroy", "."})) {
      std::fprintf(stderr, "demo_probe: could not close the window\n");
      ++failures;
    }
    return failures == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "demo_probe: timed out; last seen: %s\n", seen.c_str());
  return 1;
}
