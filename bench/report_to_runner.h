// What a measured process tells bench/paired_runs at the moment its clock
// stops: the time (CLOCK_MONOTONIC, which the runner's fork time is read on
// too) and its peak RSS so far (VmHWM), as one line "NANOSECONDS KIB" on the
// descriptor named by TOVREL_REPORT_FD. Without that variable (a run by
// hand) nothing is written.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tovrel::bench {

// Returns VmHWM of /proc/self/status in KiB; -1 if it cannot be read.
inline long peak_rss_kib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) {
      kib = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kib;
}

// Writes the report; false if the runner asked for one and it could not be
// written.
inline bool report_to_runner() {
  const char* descriptor = std::getenv("TOVREL_REPORT_FD");
  if (descriptor == nullptr) return true;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const std::string line =
      std::to_string(nanoseconds) + " " + std::to_string(peak_rss_kib()) + "\n";
  const int fd = std::atoi(descriptor);
  return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace tovrel::bench
