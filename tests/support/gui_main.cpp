// main() of the test programs that open windows.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#endif

#include "support/display.h"

namespace {

#ifdef _WIN32
// Under Wine a finished test program now and then never gets past its own
// end (about one run in a hundred and fifty, after its results are out), and
// ctest would wait for its time-out. Once the results are printed, the
// verdict goes to the file TOVREL_EXIT_STATUS_FILE names, and scripts/wine-run
// ends a program that is still there 10 s later with that status. Written
// through the system's own calls rather than the C runtime's locked streams,
// which a stalled end may hold.
class ExitStatusFile : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit_test) override {
    const char* path = std::getenv("TOVREL_EXIT_STATUS_FILE");
    if (path == nullptr) return;
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string status = unit_test.Passed() ? "0\n" : "1\n";
    DWORD written = 0;
    WriteFile(file, status.data(), static_cast<DWORD>(status.size()), &written, nullptr);
    CloseHandle(file);
  }
};
#endif

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tovrel::testing::require_display();
#ifdef _WIN32
  ::testing::UnitTest::GetInstance()->listeners().Append(new ExitStatusFile);
#endif
  const int result = RUN_ALL_TESTS();
#ifdef _WIN32
  // The process ends without the library detach where the stall was first
  // seen; the results are written by now.
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
