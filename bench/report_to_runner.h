// What a measured process tells bench/paired_runs at the moment its clock
// stops: the time (CLOCK_MONOTONIC, which the runner's fork time is read on
// too) and its peak RSS so far (VmHWM), as one line "NANOSECONDS KIB" on the
// descriptor named by TOVREL_REPORT_FD. Without that variable (a run by
// hand) nothing is written. With TOVREL_SMAPS_FILE set, a copy of
// /proc/self/smaps at that moment goes to that file as well, what each
// mapping holds resident when the clock stops, and FILE.pages lists the
// resident pages of the process's own executable file by their link-time
// address (hex, one a line), so that bench/perf_report can tell with the
// linker's map which library linked into it each page holds.
#pragma once

#include <fcntl.h>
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

// Writes the link-time addresses of the executable's resident pages to
// `path`, from /proc/self/maps and the present bit of /proc/self/pagemap. A
// position-independent executable is linked at 0: its mapping of file
// offset 0 starts at the load address.
inline bool copy_resident_executable_pages(const std::string& path) {
  char executable[4096];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return false;
  executable[length] = '\0';
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  const int pagemap = open("/proc/self/pagemap", O_RDONLY);
  std::FILE* to = std::fopen(path.c_str(), "w");
  bool is_copied = maps != nullptr && pagemap >= 0 && to != nullptr;
  const unsigned long page = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  unsigned long base = 0;
  bool has_base = false;
  char line[4608];
  while (is_copied && std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long start = 0, end = 0, offset = 0;
    char file[4096] = "";
    if (std::sscanf(line, "%lx-%lx %*s %lx %*s %*s %4095s", &start, &end, &offset, file) < 3 ||
        std::strcmp(file, executable) != 0) {
      continue;
    }
    if (!has_base && offset == 0) {
      base = start;
      has_base = true;
    }
    for (unsigned long address = start; address < end; address += page) {
      unsigned long long entry = 0;
      const off_t at = static_cast<off_t>(address / page * sizeof entry);
      if (pread(pagemap, &entry, sizeof entry, at) != static_cast<ssize_t>(sizeof entry)) {
        is_copied = false;
        break;
      }
      if ((entry >> 63) & 1) std::fprintf(to, "%lx\n", address - base);
    }
  }
  if (maps != nullptr) std::fclose(maps);
  if (pagemap >= 0) close(pagemap);
  if (to != nullptr && std::fclose(to) != 0) is_copied = false;
  return is_copied && has_base;
}

// Copies /proc/self/smaps to TOVREL_SMAPS_FILE when that is set; false if it
// could not be written.
inline bool copy_smaps() {
  const char* path = std::getenv("TOVREL_SMAPS_FILE");
  if (path == nullptr) return true;
  std::FILE* from = std::fopen("/proc/self/smaps", "r");
  std::FILE* to = std::fopen(path, "w");
  bool is_copied = from != nullptr && to != nullptr;
  char buffer[65536];
  for (std::size_t got; is_copied && (got = std::fread(buffer, 1, sizeof buffer, from)) > 0;) {
    is_copied = std::fwrite(buffer, 1, got, to) == got;
  }
  if (from != nullptr) std::fclose(from);
  if (to != nullptr && std::fclose(to) != 0) is_copied = false;
  return is_copied && copy_resident_executable_pages(std::string(path) + ".pages");
}

// Writes the report; false if the runner asked for one and it could not be
// written.
inline bool report_to_runner() {
  const char* descriptor = std::getenv("TOVREL_REPORT_FD");
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const std::string line =
      std::to_string(nanoseconds) + " " + std::to_string(peak_rss_kib()) + "\n";
  if (!copy_smaps()) return false;
  if (descriptor == nullptr) return true;
  const int fd = std::atoi(descriptor);
  return write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

}  // namespace tovrel::bench
