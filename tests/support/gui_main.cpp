// main() of the test programs that open windows.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#endif

#include "support/display.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tovrel::testing::require_display();
  const int result = RUN_ALL_TESTS();
#ifdef _WIN32
  // Under Wine a finished test program now and then never gets past its own
  // exit (about one run in a hundred and fifty, after its results are out),
  // and ctest waits for its time-out. The results are written by now; the
  // process ends without the library detach that stalls.
  std::fflush(stdout);
  std::fflush(stderr);
  // Should even that stall, scripts/wine-run ends the process once it has
  // read the status here.
  if (const char* status_file = std::getenv("TOVREL_EXIT_STATUS_FILE")) {
    if (std::FILE* file = std::fopen(status_file, "w")) {
      std::fprintf(file, "%d\n", result);
      std::fclose(file);
    }
  }
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
