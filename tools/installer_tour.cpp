// Walks the installer's pages for scripts/windows-installer-screenshots:
// starts the installer, and on each page prints the page's name and waits for
// a line on standard input (the screenshot is taken meanwhile), then presses
// the page's default button (Next, I Agree, Install, Finish); prints "done"
// at the end.
//
//   installer_tour INSTALLER
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The installer's visible dialog, or nothing.
HWND dialog_of(DWORD process) {
  struct Search {
    DWORD process;
    HWND found;
  } search{process, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (owner != wanted->process || std::string(name) != "#32770" || !IsWindowVisible(window))
          return TRUE;
        wanted->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Prints NAME and waits for the screenshot to be taken.
void show(const char* name) {
  Sleep(1500);
  std::printf("%s\n", name);
  std::fflush(stdout);
  char line[64];
  if (std::fgets(line, sizeof line, stdin) == nullptr) ExitProcess(1);
}

// Posted, not sent: a page made with nsDialogs runs its own message loop
// until it is left, so a sent click would not return.
void press_default_button(HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: installer_tour INSTALLER\n");
    return 2;
  }
  std::string command = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "installer_tour: cannot start %s\n", argv[1]);
    return 1;
  }
  HWND dialog = nullptr;
  for (int i = 0; i < 300 && dialog == nullptr; ++i) {
    Sleep(100);
    dialog = dialog_of(process.dwProcessId);
  }
  if (dialog == nullptr) {
    std::fprintf(stderr, "installer_tour: no installer window\n");
    return 1;
  }
  for (const char* page : {"welcome", "license", "users", "folder"}) {
    show(page);
    press_default_button(dialog);
  }
  // Installing: the button stays disabled until the finish page comes.
  Sleep(500);
  for (int i = 0; i < 600 && !IsWindowEnabled(GetDlgItem(dialog, IDOK)); ++i) Sleep(100);
  show("finish");
  press_default_button(dialog);
  WaitForSingleObject(process.hProcess, 30000);
  // The program that the finish page starts holds standard output open.
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
