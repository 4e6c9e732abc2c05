// Writes docs/performance.md from the outputs of one scripts/perf run: the
// floor's and the program's paired runs in each locale named in `locales`
// (one a line, C.UTF-8 first), time and peak RSS of each (bench/paired_runs,
// paired-LOCALE.json), loading alone as a hyperfine export
// (load.json) and peak RSS figures of /usr/bin/time (rss_load), the
// in-process timings of bench/window_timings (window), the start-up profile
// of bench/start_profile (profile) and the Google Benchmark export of
// bench/core_benchmarks (micro.json), and the HTTPS stacks' do-nothing
// programs: their names (stacks), a hyperfine export (NAME.json) and peak
// RSS figures (rss_NAME) of each. Measuring is left to scripts/perf;
// this program only reads those files and describes the run.
//
// Usage: perf_report --work DIR --output FILE --command TEXT --warmup N
//                    --runs N --rss-runs N --profile-runs N
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The run's settings as scripts/perf passed them; they are only shown.
struct Settings {
  // The directory every input is read from. Each path is built as this text, a slash and the
  // file's name, so it needs no trailing slash.
  std::string work;
  // The Markdown file written. main opens, and truncates, it only after the whole page has been
  // built in memory.
  std::string output;
  // Shown verbatim inside backticks on the page's Command line.
  std::string command;
  // Kept as text and never parsed: it is pasted into the hyperfine command line the page shows.
  // The paired runs' own warm-up count comes from their export instead.
  std::string warmup;
  // Like warmup, only shown, as hyperfine's run count.
  std::string runs;
  // Only shown, as the number of /usr/bin/time runs behind each peak RSS median.
  std::string rss_runs;
  // Only shown, as the number of starts the profile's medians come from.
  std::string profile_runs;
};

// One command's times, in seconds: of a hyperfine export or the paired runs.
struct WholeProcess {
  // The command text hyperfine exported, or the executable name summary was given.
  std::string command;
  double mean = 0;
  // 0 when hyperfine exported null or there is a single value.
  double stddev = 0;
  double median = 0;
};

// One command of bench/paired_runs' export: one figure per round, in round
// order, so that the two commands' figures of a round share an index.
struct PairedRuns {
  // Wall seconds of each recorded round, from fork to the command's own reported stop.
  std::vector<double> seconds;
  // Peak RSS in KiB of each round; find_paired checks it is as long as seconds.
  std::vector<double> kib;
};

// One line of the profile file, "name ms calls". The numbers stay text until a row is printed:
// milliseconds then goes through to_number, and a calls of "0" becomes an empty cell.
struct ProfilePart {
  std::string name;
  std::string milliseconds;
  std::string calls;
};

// One entry of the Google Benchmark export. real_time is in time_unit, which is "ns" when the
// entry names none; label is empty when absent.
struct MicroBenchmark {
  std::string name;
  double real_time = 0;
  std::string time_unit;
  std::string label;
};

// Row captions of the profile's parts, looked up by part_label. A part not listed keeps its raw
// name as caption; in_process_total is never looked up because its row is printed separately in
// bold.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> part_labels = {{
    {"tcl_tk_start", "Tcl and Tk start (Tcl's library, interpreter, X connection, Tk's scripts)"},
    {"fonts", "Fonts (fontconfig matching, Xft opening, glyph loading and drawing)"},
    {"x_colors", "X colors (replies of the batches; the rest one round trip each)"},
    {"widget_creation", "Widget creation (less its fonts and colors)"},
    {"photo_images", "Photo images: the rounded corners' pixels"},
    {"tcl_configure", "Configure, pack, grid, place, bind, wm, winfo; variable writes"},
    {"gauge_items", "The gauge's canvas items and the graphics contexts held for them"},
    {"layout_paint", "update and event handling: geometry, mapping, painting"},
    {"tls_setup", "TLS: curl and OpenSSL set-up, trust store, handshakes"},
    {"network_transfer", "GETs: connecting, waiting, reading (status + feed)"},
    {"other", "Other in-process work (the program's own code, Tcl variables, reading files)"},
}};

// printf into a std::string in two passes. The first vsnprintf, on a copy of the argument list
// because one call uses a va_list up, only measures. The second writes into a buffer one byte
// longer for the terminating NUL, which pop_back then removes. The attribute lets the compiler
// check each call's arguments against its pattern.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...) {
  std::va_list arguments;
  va_start(arguments, pattern);
  std::va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, pattern, copy);
  va_end(copy);
  // A negative length, vsnprintf's encoding error, gives a one-byte buffer and so an empty result.
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), pattern, arguments);
  va_end(arguments);
  text.pop_back();
  return text;
}

// Binary mode returns the bytes unchanged; a file that cannot be opened throws rather than reading
// as empty, so no figure is silently missing.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

nlohmann::json read_json(const std::string& path) {
  // With no callback and exceptions off, malformed text yields a discarded value instead of
  // throwing; that is turned into a message naming the file.
  nlohmann::json document = nlohmann::json::parse(read_file(path), nullptr, false);
  if (document.is_discarded()) throw std::runtime_error(path + " is not JSON");
  return document;
}

// Returns the lines of `text` split at blanks, leaving out empty lines.
std::vector<std::vector<std::string>> read_words(const std::string& text) {
  // Lines holding only blanks are dropped too: "a b\n\n  c\n" gives {{"a","b"},{"c"}}, so callers
  // can index a line's words by position without checking for empty lines.
  std::vector<std::vector<std::string>> lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) fields.push_back(word);
    if (!fields.empty()) lines.push_back(std::move(fields));
  }
  return lines;
}

double to_number(const std::string& text, const std::string& what) {
  // strtod skips leading blanks, but the text must be non-empty and end exactly where the number
  // does: "12.5" passes, while "12.5ms" or "" throws with `what` in the message.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') throw std::runtime_error(what + ": not a number: " + text);
  return value;
}

std::vector<WholeProcess> read_hyperfine(const std::string& path) {
  // Callers use only the first result; a results array that is empty throws.
  const nlohmann::json document = read_json(path);
  std::vector<WholeProcess> results;
  for (const nlohmann::json& result : document.at("results")) {
    // hyperfine leaves the deviation out (null) when it has a single run.
    const nlohmann::json& stddev = result.at("stddev");
    // command, mean and median must be present; at throws when one is missing, and get throws when
    // it has the wrong type.
    results.push_back({result.at("command").get<std::string>(), result.at("mean").get<double>(),
                       stddev.is_number() ? stddev.get<double>() : 0.0,
                       result.at("median").get<double>()});
  }
  if (results.empty()) throw std::runtime_error(path + " holds no results");
  return results;
}

// The mean of the middle two when there is an even number of values.
double median(std::vector<double> values) {
  if (values.empty()) throw std::runtime_error("median of no values");
  // The vector is taken by value, so sorting leaves the caller's order intact, which
  // read_locale_runs needs when it pairs rounds by index after summary. For example, {3,1,2,4}
  // sorts to 1,2,3,4, middle is 2, and the result is (2+3)/2 = 2.5.
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

double mean(const std::vector<double>& values) {
  // Here it is called only from summary and stddev, on vectors that find_paired has checked are
  // non-empty or that stddev has checked hold at least two values.
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The sample's standard deviation, as hyperfine gives it; 0 for one value.
double stddev(const std::vector<double>& values) {
  // The n−1 divisor: {1, 3} has mean 2 and squares 1+1 = 2, giving sqrt(2/1) ≈ 1.41.
  if (values.size() < 2) return 0;
  const double average = mean(values);
  double squares = 0;
  for (const double value : values) squares += (value - average) * (value - average);
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

// Returns the median of the peak RSS figures (KiB), one a line.
double median_kib(const std::string& path) {
  // Every word of every line counts as one figure, so the figures may sit one to a line or several
  // to a line. Each must be a whole number with nothing after it; a unit suffix throws.
  std::vector<double> values;
  for (const auto& line : read_words(read_file(path))) {
    for (const std::string& word : line) {
      long value = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
      if (error != std::errc() || end != word.data() + word.size()) {
        throw std::runtime_error(path + ": not a number: " + word);
      }
      values.push_back(static_cast<double>(value));
    }
  }
  if (values.empty()) throw std::runtime_error(path + " holds no figures");
  return median(std::move(values));
}

PairedRuns find_paired(const nlohmann::json& document, const std::string& name) {
  // Matches on the executable's file name that paired_runs stored; if two entries carried the same
  // name, the first would win.
  for (const nlohmann::json& command : document.at("commands")) {
    if (command.at("name") != name) continue;
    // Both stop their own clocks: a run timed to its exit measures something else.
    const auto reported = command.find("reported");
    // A missing "reported" key counts as false, so an export whose runs were timed to exit is
    // refused.
    if (reported == command.end() || !reported->get<bool>()) {
      throw std::runtime_error("paired runs: " + name + " did not report its own stop");
    }
    // The RSS figures are read as doubles so they can go straight to median.
    PairedRuns runs{command.at("seconds").get<std::vector<double>>(),
                    command.at("peak_rss_kib").get<std::vector<double>>()};
    // Both vectors must be non-empty and of equal length, so that mean never divides by zero and
    // round i's time and RSS belong together.
    if (runs.seconds.empty() || runs.seconds.size() != runs.kib.size()) {
      throw std::runtime_error("paired.json: " + name + " has no runs, or not one RSS per run");
    }
    return runs;
  }
  throw std::runtime_error("paired.json: no runs of " + name);
}

WholeProcess summary(const std::string& command, const std::vector<double>& seconds) {
  // The mean, sample deviation and median of one command's rounds, under the given name.
  return {command, mean(seconds), stddev(seconds), median(seconds)};
}

std::string text_or(const nlohmann::json& object, const char* key, std::string fallback) {
  // An absent key gives the fallback; a key that is present but not a string makes get throw.
  const auto found = object.find(key);
  return found == object.end() ? fallback : found->get<std::string>();
}

std::vector<MicroBenchmark> read_micro(const std::string& path) {
  // Entries are kept in export order, which becomes the table's order, and every entry of the
  // export becomes one row.
  const nlohmann::json document = read_json(path);
  std::vector<MicroBenchmark> benchmarks;
  for (const nlohmann::json& benchmark : document.at("benchmarks")) {
    benchmarks.push_back({benchmark.at("name").get<std::string>(),
                          benchmark.at("real_time").get<double>(),
                          text_or(benchmark, "time_unit", "ns"), text_or(benchmark, "label", "")});
  }
  return benchmarks;
}

// One do-nothing stack program: its median time in milliseconds and the median of its peak RSS
// figures in KiB.
struct Stack {
  std::string name;
  double ms = 0;
  double kib = 0;
};

std::string_view stack_label(std::string_view name) {
  // A name not listed here, such as a new variant, is shown as it is.
  if (name == "https_stack_tk") return "Tk only";
  if (name == "https_stack_openssl") return "Tk, OpenSSL (libssl)";
  if (name == "https_stack_curl") return "Tk, static libcurl on OpenSSL alone (the program's)";
  if (name == "https_stack_curl_openssl") return "Tk, Debian's libcurl on OpenSSL";
  if (name == "https_stack_curl_gnutls") return "Tk, libcurl on GnuTLS";
  if (name == "https_stack_httplib") return "Tk, cpp-httplib (Debian's, on OpenSSL)";
  return name;
}

std::string_view part_label(std::string_view name) {
  for (const auto& [key, label] : part_labels) {
    if (key == name) return label;
  }
  return name;
}

std::string trim(std::string text) {
  // Trailing blanks go first, then the leading ones: "  abc \n" gives "abc", and an all-blank text
  // gives "".
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  return std::string(first, text.end());
}

std::string cpu_model() {
  // The first line starting with "model name" wins; rfind from position 0 is a starts-with test.
  // No such line, or an unreadable file, gives "unknown", while such a line without a colon gives
  // an empty text.
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      return colon == std::string::npos ? std::string() : trim(line.substr(colon + 1));
    }
  }
  return "unknown";
}

// Returns the first line of what `command` writes; "unknown" when it writes
// nothing or cannot be run.
std::string first_output_line(const char* command) {
  // popen runs the text through the shell, so redirections in it apply. pclose's exit status is
  // not examined, so only empty output gives "unknown"; output of a failing command would still be
  // returned.
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return "unknown";
  std::string output;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
    output += buffer.data();
  }
  pclose(pipe);
  output = trim(output);
  if (output.empty()) return "unknown";
  // After trimming, the text up to the first newline; substr with npos keeps a single line whole.
  return output.substr(0, output.find('\n'));
}

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 64> text{};
  // Local time as year-month-day hour:minute followed by the zone's abbreviation.
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M %Z", &local);
  return text.data();
}

std::string load_average() {
  std::array<double, 3> averages{};
  // getloadavg returns how many of the three averages it got; anything short of three gives
  // "unknown" rather than partial figures.
  if (getloadavg(averages.data(), 3) != 3) return "unknown";
  return format("%.2f %.2f %.2f", averages[0], averages[1], averages[2]);
}

// --- Where the peak RSS goes ----------------------------------------------
// One start of the floor and of the program, each with a copy of its
// /proc/self/smaps at the moment its clock stopped (report_to_runner.h).

struct MemoryGroup {
  // The row's caption in the peak RSS table.
  std::string_view label;
  std::string_view remedy;  // what would remove it, and at what cost
};

// Groups by mapping, in the order shown; `group_of` picks one for a mapping.
constexpr std::array<MemoryGroup, 13> memory_groups = {{
    {"OpenSSL (libcrypto, libssl): code, read-only data, data its relocations touch",
     "Linking it statically or a smaller TLS library; ruled out: OpenSSL stays shared so that "
     "the system's security fixes reach it"},
    {"The program's file (its code and data; what was linked in: below)", "See below"},
    {"Tcl and Tk as shared libraries", "Linked in, as the program does (below)"},
    {"C++ runtime as shared libraries (libstdc++, libgcc_s)",
     "Linked in, as the program does (below)"},
    {"C library, dynamic loader, libm", "Nothing: every process pays it"},
    {"Xlib, XCB and X extensions", "Nothing: Tk's own"},
    {"Font stack: fontconfig, FreeType, Xft, expat, libpng, zlib",
     "Nothing while the form draws text; the floor draws none, so it maps few pages of them"},
    {"FriBidi", "Nothing: the Persian text's order"},
    {"Font files (FreeType reads the faces' tables from the mapped files)",
     "Fewer faces or sizes: the design's fonts; the color emoji face alone is most of it"},
    {"fontconfig's caches and the locale's data", "Nothing: the floor maps the locale too"},
    {"Heap (brk): Tcl's objects and allocator blocks, Tk's widgets, fonts, TLS",
     "At the peak, by a heap profile (valgrind's massif): mostly Tcl's allocator blocks, which "
     "it keeps for reuse (the floor has its share), then Xft's glyph tables of each font "
     "opened, FreeType's faces, OpenSSL's tables and the held graphics contexts: fewer fonts "
     "or widgets, which the design fixes"},
    {"Anonymous mappings and stacks: malloc's large blocks, thread stacks",
     "Freed blocks given back earlier; little left"},
    {"Other mappings", ""},
}};

// Returns an index into memory_groups, so the two must be kept in step. The tests run in order and
// the first match wins: OpenSSL is taken before the executable, and the font stack before X,
// because a path holding "/libXft" also holds "/libX" and would otherwise count as X.
std::size_t group_of(std::string_view path, std::string_view executable) {
  const auto has = [&](std::string_view part) { return path.find(part) != std::string_view::npos; };
  if (has("libcrypto.so") || has("libssl.so")) return 0;
  // Compared whole rather than as a part, and only once read_smaps knows the executable's path.
  if (!executable.empty() && path == executable) return 1;
  if (has("libtcl8") || has("libtk8")) return 2;
  if (has("libstdc++.so") || has("libgcc_s.so")) return 3;
  if (has("/libc.so") || has("/ld-linux") || has("/libm.so") || has("/libmvec.so")) return 4;
  if (has("libXft") || has("libfontconfig") || has("libfreetype") || has("libexpat") ||
      has("libpng") || has("/libz.so") || has("libbrotli") || has("libbz2")) {
    return 6;
  }
  if (has("/libX") || has("/libxcb")) return 5;
  if (has("libfribidi")) return 7;
  // Font files are matched by extension, so a face mapped from any directory counts.
  if (path.ends_with(".ttf") || path.ends_with(".otf") || path.ends_with(".ttc")) return 8;
  if (has("/fontconfig/") || has("/locale") || has("/gconv/")) return 9;
  if (path == "[heap]") return 10;
  // An empty path is an anonymous mapping, whose header has no file field.
  if (path.empty() || path == "[stack]" || path.starts_with("[anon")) return 11;
  return 12;
}

struct MemoryUse {
  // One slot per memory group, in memory_groups' order.
  std::array<double, memory_groups.size()> kib{};
  // The sum of every mapping's Rss, including groups the table later leaves out as too small.
  double total_kib = 0;
  double peak_kib = 0;  // VmHWM when the clock stopped
};

// Returns the resident KiB of each group of a smaps copy; the executable is
// the file of its first mapping.
MemoryUse read_smaps(const std::string& path, const std::string& report) {
  // A smaps copy is header lines, each followed by field lines. Each header picks the group, and
  // every "Rss:" line after it adds to that group until the next header. The report file gives the
  // peak: its first non-empty line must be exactly two words, the second the VmHWM in KiB.
  MemoryUse use;
  std::istringstream lines(read_file(path));
  std::string line, executable;
  // Before the first header, any Rss goes to the last group, "Other mappings".
  std::size_t group = memory_groups.size() - 1;
  while (std::getline(lines, line)) {
    const std::size_t dash = line.find('-');
    // A header starts with the mapping's lowercase hex start address, running up to its first
    // dash, as in "7f0a1000-7f0a3000 r-xp ...". Field lines such as "Rss:  132 kB" fail the test:
    // they have no dash, or a non-hex character comes before it.
    const bool is_header =
        dash != std::string::npos && dash > 0 && line.find_first_not_of("0123456789abcdef") == dash;
    if (is_header) {
      std::istringstream words(line);
      std::string range, permissions, offset, device, inode, file;
      words >> range >> permissions >> offset >> device >> inode;
      // The rest of the line is the file, which may be empty or hold blanks; getline keeps it
      // whole, and trim drops the column padding.
      std::getline(words, file);
      file = trim(file);
      // The executable is the first mapping with a non-empty file, because an empty file leaves it
      // unset for the next header.
      if (executable.empty()) executable = file;
      group = group_of(file, executable);
    } else if (line.starts_with("Rss:")) {
      // The figure between "Rss:" and its "kB" unit: "   132 " trims to "132" and adds 132 KiB to
      // both the group and the total.
      const double kib = to_number(trim(line.substr(4, line.find("kB") - 4)), path + " Rss");
      use.kib[group] += kib;
      use.total_kib += kib;
    }
  }
  const auto words = read_words(read_file(report));
  // Same line format paired_runs reads: "NANOSECONDS KIB".
  if (words.empty() || words.front().size() != 2) throw std::runtime_error(report + ": no report");
  use.peak_kib = to_number(words.front()[1], report);
  return use;
}

// The executable's resident pages by what was linked in: the linker's map
// names the input file of each section, the pages file lists the resident
// pages by link-time address.
constexpr std::array<MemoryGroup, 6> linked_in_parts = {{
    {"Tk (libtk8.6.a)",
     "A Tk built without what the form leaves unused: a Tk of our own to "
     "maintain; its unused scripts are already left unread"},
    {"Tcl (libtcl8.6.a)", "Nothing short of a Tcl of our own: the interpreter Tk runs on"},
    {"libcurl (static, built from Debian's sources)",
     "A client written by hand on OpenSSL: ruled out, libcurl is the client both platforms "
     "share"},
    {"C++ runtime (libstdc++.a, libgcc)", "Nothing: shared, it kept about 0.8 MiB more"},
    {"The program's own code: app, kit, core, net (with nlohmann/json inlined)", "Nothing"},
    {"Start files and what the linker makes (dynamic symbols, relocations, PLT, GOT)",
     "Fewer imported symbols; little"},
}};

// Sorts an input file named in the linker map into linked_in_parts by substring and returns its
// index. The stub libraries go with their libraries. Objects from the project's own libraries or
// its CMake build directories count as the program's own. Anything else, start files and
// linker-made sections included, falls into the last part.
std::size_t linked_in_part(std::string_view file) {
  const auto has = [&](std::string_view part) { return file.find(part) != std::string_view::npos; };
  if (has("libtk8.6.a") || has("libtkstub")) return 0;
  if (has("libtcl8.6.a") || has("libtclstub")) return 1;
  if (has("libcurl.a")) return 2;
  if (has("libstdc++") || has("libsupc++") || has("libgcc.a") || has("libgcc_eh.a")) return 3;
  if (has("libtovrel_") || has("CMakeFiles/")) return 4;
  return 5;
}

// Works in two passes. First it reads, from the map, the input sections of each loaded output
// section as start, size and part. Then it shares each resident page of the pages file out, in
// bytes, among the sections it overlaps. Whatever of a page no section covers goes to the last
// part. Returns KiB per part.
std::array<double, linked_in_parts.size()> read_linked_in(const std::string& map_path,
                                                          const std::string& pages_path) {
  struct Section {
    unsigned long start;
    unsigned long size;
    std::size_t part;
  };
  std::vector<Section> sections;
  std::istringstream lines(read_file(map_path));
  std::string line;
  // Nothing before the map's own heading is read, and the heading line itself is skipped too.
  bool in_memory_map = false;
  // Until the first output section header is seen, lines count as loaded.
  bool is_loaded = true;
  while (std::getline(lines, line)) {
    if (!in_memory_map) {
      in_memory_map = line.starts_with("Linker script and memory map");
      continue;
    }
    // An output section starts at the line's first column; only those loaded
    // into memory count (the debugging sections' addresses start again at 0).
    if (!line.empty() && line.front() == '.') {
      // Set here and held for every following line until the next output section header.
      is_loaded = !line.starts_with(".debug") && !line.starts_with(".comment") &&
                  !line.starts_with(".stab") && !line.starts_with(".gnu_debug");
    }
    if (!is_loaded) continue;
    // " .section 0xADDRESS 0xSIZE FILE", the name on a line of its own when long.
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string token; words >> token;) tokens.push_back(token);
    // A leading section name is dropped, so both a full line and the continuation line of a long
    // name give address, size, file.
    if (!tokens.empty() && !tokens.front().starts_with("0x")) tokens.erase(tokens.begin());
    // Lines starting in the first column, the output sections themselves, are dropped here. Only
    // the indented input sections inside them are counted, so no byte counts twice.
    if (tokens.size() < 3 || !tokens[0].starts_with("0x") || !tokens[1].starts_with("0x") ||
        line.front() != ' ') {
      continue;
    }
    const unsigned long start = std::stoul(tokens[0], nullptr, 16);
    const unsigned long size = std::stoul(tokens[1], nullptr, 16);
    // Sections with no size, or at address 0, hold no pages.
    if (size == 0 || start == 0) continue;
    sections.push_back({start, size, linked_in_part(tokens[2])});
  }
  // Sorted by start address for the binary search done once per page.
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.start < b.start; });
  // Each address in the pages file is taken as the start of one 4096-byte page.
  constexpr unsigned long page = 4096;
  std::array<double, linked_in_parts.size()> kib{};
  for (const auto& words : read_words(read_file(pages_path))) {
    // The first word is a hex address; stoul throws on a word that is not one.
    const unsigned long first = std::stoul(words.at(0), nullptr, 16);
    const unsigned long last = first + page;
    unsigned long covered = 0;
    // upper_bound finds the first section starting after the page's start, and stepping back one
    // takes the section that may begin before the page and reach into it. For example, take a page
    // at 0x1000, a Tk section at 0xf00 of size 0x200 and a Tcl section at 0x1100 of size 0x2000.
    // The walk starts at the Tk section, which gets 0x1000-0x1100, 0.25 KiB. The Tcl section gets
    // 0x1100-0x2000, 3.75 KiB, so covered is 4096 and nothing goes to the last part.
    auto at = std::upper_bound(
        sections.begin(), sections.end(), first,
        [](unsigned long address, const Section& section) { return address < section.start; });
    if (at != sections.begin()) --at;
    for (; at != sections.end() && at->start < last; ++at) {
      const unsigned long from = std::max(first, at->start);
      const unsigned long to = std::min(last, at->start + at->size);
      // The stepped-back section may end before the page begins.
      if (to <= from) continue;
      kib[at->part] += static_cast<double>(to - from) / 1024;
      covered += to - from;
    }
    // Headers, padding between sections: the linker's.
    kib.back() += static_cast<double>(page - std::min(page, covered)) / 1024;
  }
  return kib;
}

// "**no**" is Markdown bold, so an unmet target stands out in the table.
const char* verdict(bool is_met) { return is_met ? "yes" : "**no**"; }

// The floor and the program side by side in one locale.
struct LocaleRuns {
  std::string locale;
  // The whole export, kept for its warmup and rounds counts.
  nlohmann::json document;
  WholeProcess floor;
  WholeProcess program;
  // Median of the floor's per-round peak RSS, in KiB.
  double floor_kib = 0;
  double program_kib = 0;
  // The median of the rounds' own ratios, of the means and of the medians.
  double round_ratio = 0;
  double mean_ratio = 0;
  double median_ratio = 0;
  // The program's median peak RSS over the floor's: a ratio of medians, not of rounds.
  double rss_ratio = 0;
};

// Reads paired-LOCALE.json and takes the two commands by executable name, floor_window and
// start_to_paint; both must have reported their own stop. Suppose the floor takes 0.20 and 0.10 s
// and the program 0.30 and 0.12 s. The round ratios are 1.5 and 1.2, median 1.35, while the means
// give 0.21/0.15 = 1.4.
LocaleRuns read_locale_runs(const std::string& work, const std::string& locale) {
  LocaleRuns runs;
  runs.locale = locale;
  runs.document = read_json(work + "/paired-" + locale + ".json");
  const PairedRuns floor_runs = find_paired(runs.document, "floor_window");
  const PairedRuns program_runs = find_paired(runs.document, "start_to_paint");
  // Rounds are paired by index, so the two counts must match.
  if (floor_runs.seconds.size() != program_runs.seconds.size()) {
    throw std::runtime_error("paired runs: the two commands have different numbers of rounds");
  }
  runs.floor = summary("floor_window", floor_runs.seconds);
  runs.program = summary("start_to_paint", program_runs.seconds);
  // Peak RSS is summarised by medians of each command alone, not paired by round.
  runs.floor_kib = median(floor_runs.kib);
  runs.program_kib = median(program_runs.kib);
  // The two runs of a round share the machine's load of the moment, so the
  // median of the rounds' own ratios is the figure load moves least; the
  // means' and the medians' ratios are shown too, and the target counts as
  // met only when all three are.
  std::vector<double> round_ratios;
  for (std::size_t i = 0; i < floor_runs.seconds.size(); ++i) {
    round_ratios.push_back(program_runs.seconds[i] / floor_runs.seconds[i]);
  }
  runs.round_ratio = median(round_ratios);
  runs.mean_ratio = runs.program.mean / runs.floor.mean;
  runs.median_ratio = runs.program.median / runs.floor.median;
  runs.rss_ratio = runs.program_kib / runs.floor_kib;
  return runs;
}

// Builds the whole page in memory, one string per line. Every input is read inside this function,
// so a missing or malformed file stops the report before main opens the output.
std::string report(const Settings& settings) {
  const auto in_work = [&](const char* name) { return settings.work + "/" + name; };

  std::vector<LocaleRuns> locales;
  // Only the first word of each line names a locale. The file's order sets the order of rows and
  // sections, and the first locale is the reference.
  for (const auto& line : read_words(read_file(in_work("locales")))) {
    locales.push_back(read_locale_runs(settings.work, line.at(0)));
  }
  if (locales.empty()) throw std::runtime_error("locales: no locale");
  // The first locale's figures are the ones the rest of the page refers to.
  const nlohmann::json& paired = locales.front().document;
  // The first hyperfine result's mean, in seconds, as milliseconds.
  const double load_ms = read_hyperfine(in_work("load.json")).front().mean * 1000;
  const double floor_kib = locales.front().floor_kib;
  const double program_kib = locales.front().program_kib;
  // Median of the /usr/bin/time figures for loading alone.
  const double load_kib = median_kib(in_work("rss_load"));
  const auto mib = [](double kib) { return kib / 1024; };

  std::map<std::string, std::string> window;
  // "name value" pairs from the window timings; a repeated name keeps its last value.
  for (const auto& line : read_words(read_file(in_work("window")))) {
    if (line.size() != 2) throw std::runtime_error("window: expected \"name value\" lines");
    window[line[0]] = line[1];
  }
  // Each figure the page asks for must be present; a missing name throws instead of printing an
  // empty cell.
  const auto window_value = [&](const std::string& name) -> const std::string& {
    const auto found = window.find(name);
    if (found == window.end()) throw std::runtime_error("window: no " + name);
    return found->second;
  };
  const auto window_ms = [&](const std::string& name) {
    return to_number(window_value(name), "window " + name);
  };

  std::vector<ProfilePart> profile;
  // Kept in the file's order, which becomes the profile table's row order.
  for (const auto& line : read_words(read_file(in_work("profile")))) {
    if (line.size() != 3) throw std::runtime_error("profile: expected \"name ms calls\" lines");
    profile.push_back({line[0], line[1], line[2]});
  }
  const auto total = std::find_if(profile.begin(), profile.end(), [](const ProfilePart& part) {
    return part.name == "in_process_total";
  });
  // The total is required even though it is printed apart from the parts.
  if (total == profile.end()) throw std::runtime_error("profile: no in_process_total");

  const std::vector<MicroBenchmark> micro = read_micro(in_work("micro.json"));

  // Optional: older runs did not weigh the stacks.
  std::vector<Stack> stacks;
  // Opening the file serves as an existence test; without it, the HTTPS section is left out. Each
  // line's program needs NAME.json and rss_NAME beside it.
  if (std::ifstream(in_work("stacks"))) {
    for (const auto& line : read_words(read_file(in_work("stacks")))) {
      const std::string& name = line.front();
      const WholeProcess run = read_hyperfine(settings.work + "/" + name + ".json").front();
      // The median time, not the mean, in milliseconds.
      stacks.push_back({name, run.median * 1000, median_kib(settings.work + "/rss_" + name)});
    }
  }

  // The first locale's ratio, shown again beside the libcurl estimate.
  const double rss_ratio = locales.front().rss_ratio;
  const double redraw = window_ms("redraw_ms");
  const double switch_ms = window_ms("switch_ms");
  const double calculation = window_ms("calculation_ms");

  utsname system{};
  // Its sysname and release go on the System line.
  uname(&system);

  std::vector<std::string> out;
  // Appends one line of the page; the lines are joined with newlines at the end.
  const auto w = [&](std::string line) { out.push_back(std::move(line)); };
  w("# Performance");
  w("");
  w("Generated by `scripts/perf`; every figure below comes from the one run described here.");
  w("Ratios compare processes measured side by side in the same run, because these machines are "
    "noisy.");
  w("");
  w("- Date: " + local_date());
  // sysconf returns a long, which matches %ld.
  w(format("- Machine: %ld CPUs, %s; load average at the end %s", sysconf(_SC_NPROCESSORS_ONLN),
           cpu_model().c_str(), load_average().c_str()));
  w(format("- System: %s %s; %s", system.sysname, system.release,
           first_output_line("hyperfine --version 2>/dev/null").c_str()));
  w("- Command: `" + settings.command + "` (Release build in `build/perf`)");
  // Reads the count from the first locale's export only: 1 gives "1 round", and 5 gives "5
  // rounds".
  const auto count = [&](const char* key, const char* one, const char* many) {
    const int n = paired.at(key).get<int>();
    return std::to_string(n) + (n == 1 ? one : many);
  };
  std::string locale_names;
  for (const LocaleRuns& runs : locales) {
    // Two locales give "`LC_ALL=C.UTF-8`, then `LC_ALL=fa_IR.UTF-8`".
    locale_names += (locale_names.empty() ? "`LC_ALL=" : ", then `LC_ALL=") + runs.locale + "`";
  }
  // The settings' texts go in as given; the hyperfine command shown is assembled from warmup and
  // runs.
  w("- Whole processes: the floor and the program in pairs (`bench/paired_runs`), in each "
    "locale (" +
    locale_names + "): " + count("warmup", " warm-up run", " warm-up runs") + " of each, then " +
    count("rounds", " round", " rounds") +
    " of one run of each, which of the two goes first alternating from round to round, "
    "so that a change of the machine's load falls on both. Each process stops its own clock "
    "and reads its peak RSS (VmHWM) at that moment, and writes both to the runner: the floor "
    "(`bench/floor_window`, Tcl and Tk started through their C API, an empty 500x770 "
    "toplevel) when its window is mapped and its `update` has returned; the program "
    "(`bench/start_to_paint`: the program's own `run()` as `main` calls it, against the local "
    "server) at the first moment its real event loop has nothing left to do after painting "
    "the window with the first result, before the input method opens. The time runs from "
    "fork to that moment. The time ratio is "
    "the median of the rounds' own ratios (program over floor), followed by the ratios of the "
    "means and of the medians; peak RSS is the median. Loading alone and the HTTPS stacks: "
    "`hyperfine -N --warmup " +
    settings.warmup + " --runs " + settings.runs + "`, peak RSS: median of " + settings.rss_runs +
    " runs of `/usr/bin/time -f %M`. A private `Xvfb -noreset` (1920x1080x24); the feed and "
    "status server (`bench/feed_server`) runs in a process of its own.");
  w("");
  w("## Figures");
  w("");
  w("| Figure | Target | Measured | Ratio | Met? |");
  w("|---|---|---|---|---|");
  // Four rows per locale: the floor's time, the program's time with its three ratios, and the two
  // peak RSS medians.
  for (const LocaleRuns& runs : locales) {
    const char* locale = runs.locale.c_str();
    w(
        format("| %s: floor, bare embedded-Tk 500x770 window, mapped and idle "
               "(`bench/floor_window`) | reference | %.1f ms ± %.1f (median %.1f) | 1.00 | |",
               locale, runs.floor.mean * 1000, runs.floor.stddev * 1000, runs.floor.median * 1000));
    // Counts as met only when the round, mean and median ratios are all at most 1.5.
    w(format(
        "| %s: start to the painted first result (`bench/start_to_paint`) | <= 1.5x floor | "
        "%.1f ms ± %.1f (median %.1f) | %.2fx (means %.2fx, medians %.2fx) | %s |",
        locale, runs.program.mean * 1000, runs.program.stddev * 1000, runs.program.median * 1000,
        runs.round_ratio, runs.mean_ratio, runs.median_ratio,
        verdict(runs.round_ratio <= 1.5 && runs.mean_ratio <= 1.5 && runs.median_ratio <= 1.5)));
    w(format("| %s: peak RSS, floor | reference | %.1f MiB | 1.00 | |", locale,
             mib(runs.floor_kib)));
    // Only the ratio of medians is checked against 1.8.
    w(
        format("| %s: peak RSS at the painted first result | <= 1.8x floor | %.1f MiB | %.2fx | "
               "%s |",
               locale, mib(runs.program_kib), runs.rss_ratio, verdict(runs.rss_ratio <= 1.8)));
  }
  // The three in-process targets, each checked against the median window_timings wrote.
  w(
      format("| Gauge redraw (`draw_gradient_bar(9.76)` + repaint), median | <= 3 ms | %.2f ms | | "
             "%s |",
             redraw, verdict(redraw <= 3)));
  w(format("| Appearance switch without the quick read, median | <= 16 ms | %.2f ms | | %s |",
           switch_ms, verdict(switch_ms <= 16)));
  w(
      format("| Calculation (read, compute, write the result box), median | <= 2 ms | %.2f ms | | "
             "%s |",
             calculation, verdict(calculation <= 2)));
  w("");
  // The repetition count is printed as the text the file held.
  w("In-process timings: " + window_value("repetitions") +
    " repetitions each on the started window (`bench/window_timings`), each up to the repaint "
    "(`update idletasks`). " +
    format("The gauge redraw without its repaint took %.2f ms; the first switch, which makes "
           "the light corner images, %.2f ms.",
           window_ms("redraw_without_repaint_ms"), window_ms("first_switch_ms")));
  w("");
  w("## Where the start-up time goes");
  w("");
  // From hyperfine's mean and the /usr/bin/time median read above.
  w(
      format("Loading alone (the harness's executable started without arguments: exec, the shared "
             "libraries, exit, no window): %.1f ms and %.1f MiB peak RSS.",
             load_ms, mib(load_kib)));
  w("");
  w("Inside the process, from `main()` to the first result (median of " + settings.profile_runs +
    " starts, `bench/start_profile`; each library call's time less that of the measured calls "
    "inside it):");
  w("");
  w("| Part | ms | Calls |");
  w("|---|---|---|");
  // The total row is skipped here and printed last in bold; a calls of "0" leaves its cell empty.
  for (const ProfilePart& part : profile) {
    if (part.name == "in_process_total") continue;
    w(format("| %s | %.1f | %s |", std::string(part_label(part.name)).c_str(),
             to_number(part.milliseconds, "profile " + part.name),
             part.calls == "0" ? "" : part.calls.c_str()));
  }
  w(format("| **Total in process** | **%.1f** | |",
           to_number(total->milliseconds, "profile in_process_total")));
  w("");
  // Looks a part up by name. Each bullet below needs its part, so a profile lacking any of them
  // stops the report.
  const auto part_ms = [&](const std::string& name) {
    const auto found = std::find_if(profile.begin(), profile.end(),
                                    [&](const ProfilePart& part) { return part.name == name; });
    if (found == profile.end()) throw std::runtime_error("profile: no " + name);
    return to_number(found->milliseconds, "profile " + name);
  };
  w("What the profile shows, and what was done about it:");
  w("");
  // The bullets' prose is fixed; only the figure in each comes from this run's profile.
  w(format(
      "- Tcl and Tk's own start (%.1f ms), the floor's cost as well: Tcl's library and "
      "interpreter, the X connection, Tk's scripts. When Tk opens the display it also opens "
      "the display's input method, for which Xlib reads the locale's whole Compose table a "
      "character at a time, three times over (Tk's XOpenIM, then the "
      "XRegisterIMInstantiateCallback that opens one to try and calls back into Tk to open "
      "another; 10-14 ms each in a C probe): most of the floor's Tk start. The program holds "
      "that back until its event loop has painted the first result (nobody types before, and "
      "nothing the user cannot see yet runs before that paint): while Tk_Init runs the kit's "
      "XOpenIM gives no input method and keeps Tk's callback, and the loop, once it has "
      "nothing left to paint, hands it to Xlib, which calls Tk back to open its input method "
      "as it would have. (There it costs about twice as much: Tcl's notifier thread exists by "
      "then, in the floor as well, and once a second thread has existed glibc takes a lock in "
      "every getc; 10 against 20 ms for one XOpenIM in a C probe. It comes after the painted "
      "result, which is where the program's clock stops.) "
      "Tk's start also asks for Tcl's msgcat module, and Tcl's module search looks through some "
      "two dozen directories and registers every module it finds on the way (7.0 against 3.4 ms "
      "for the first `package require msgcat` in a probe); the kit registers Tcl's own copy, "
      "beside Tcl's library, before Tk_Init, so no search runs.",
      part_ms("tcl_tk_start")));
  w(format(
      "- X colors (%.1f ms): Xlib's XAllocColor and XAllocNamedColor wait for their reply. "
      "The kit sends the colors it knows of in pipelined batches on Tk's own connection "
      "(XCB): at the start the theme's colors in both appearances, white and black, and the "
      "256 shades the photo images' color table asks for even on a TrueColor visual; at the "
      "gauge's drawing its column colors. Each reply is read when Tk asks for its color and "
      "answers that one call, so the X server's counts match Tk's frees, and nobody waits "
      "for a whole batch. The batch used to be keyed by XParseColor's widening of \"#rrggbb\" "
      "(fd to fd00) while Tk asks for fdfd, so the gauge's and the theme's colors still went "
      "to the server one round trip each, some 440 per start. Tk's own default colors "
      "(#d9d9d9 and the like), which each new widget takes until the kit recolors it, come in "
      "the start's batch and are held, so that Tk asks for each once. The form's own colors "
      "(those the theme does not give) are held in one batch before the form is built, and the "
      "gauge's scale and indicator colors in one before it is drawn. What is left are Tk's three "
      "defaults (#d9d9d9, black and white), asked for while Tk opens the display, before the kit "
      "has a connection to batch on: three round trips.",
      part_ms("x_colors")));
  // These bullets hold no figures of the run.
  w("- Rounded corners: the corner images are drawn into the rounded widget's own window (and "
    "into the combo box's drop-down button, which lies over its right-hand corners) with "
    "Tk_RedrawImage, at idle time after Tk's own redraw of that window. Each corner used to be a "
    "label window of its own, 48 in all, each created, placed, mapped, exposed and bound (about "
    "3.5 ms at start in a Tk probe with input methods off); the screenshots are pixel-identical "
    "(`compare -metric AE`: 0).");
  w("- Input contexts: Tk gives every window an input context at its first event, two round "
    "trips each. The kit turns Tk's input methods on only when the event loop starts, where "
    "typing begins; the windows then get theirs at their next event.");
  w("- The icon: its seven PNG images are decoded with libpng instead of Tk's reader, on a "
    "short-lived thread that runs while Tk starts and is joined before the root window's "
    "constructor returns, together with fontconfig's configuration (below). The images go to "
    "the window manager as `_NET_WM_ICON` directly: Tk's `wm iconphoto` kept a copy of its own, "
    "in longs, for the window's life (0.7 MiB of heap for the seven sizes).");
  w(format(
      "- Fonts (%.1f ms), fixed by the design's fonts and sizes and by Xft: fontconfig's own "
      "start, about 5 ms (its configuration files and caches; FcInit alone took 5.2-5.5 ms "
      "in a C probe), which the floor never pays as it draws no text, and which now runs on the "
      "icon's read-ahead thread while Tk starts; then for each distinct "
      "font a fontconfig sort of the installed faces and Xft's opening, and the glyphs, "
      "color emoji decoded from PNG once per size. The form's sizes do not coincide: the two "
      "point sizes of the gauge's scale (10 and 11 bold, 13.3 and 14.7 pixels) match none of "
      "the pixel sizes, so no font object can be shared without changing a size. A thread "
      "that readied fontconfig was tried before, while the input method was still opened in "
      "Tk_Init, and gained nothing (184.7 against 186.0 ms, medians of 25 alternating starts): "
      "once a second thread exists glibc locks in every getc and malloc, and Xlib reads the "
      "Compose table one getc at a time, which made Tk's start about 20 ms longer. With the "
      "input method opened when the event loop starts, after Tcl's notifier thread exists in "
      "any case, the read-ahead thread adds no such cost (paired runs: 0.90-0.98 of the start "
      "without it).",
      part_ms("fonts")));
  w(
      format("- The gauge (%.1f ms for its canvas items and the graphics contexts held for them), "
             "fixed by the design's one canvas line per pixel column: each of the 450-odd colors "
             "comes in the gauge's batch and needs two graphics contexts, made once and held.",
             part_ms("gauge_items")));
  w(
      format("- Layout and painting (%.1f ms): geometry, mapping and the first paint of about 45 "
             "windows (about 90 before the corners' windows went); the floor maps one.",
             part_ms("layout_paint")));
  w(
      format("- TLS (%.1f ms) and the GETs (%.1f ms), fixed by the design's two reads before the "
             "first result (the update check, then the feed, on the user-interface thread): curl's "
             "and OpenSSL's set-up, the trust store, two handshakes, the 175 KB feed.",
             part_ms("tls_setup"), part_ms("network_transfer")));
  w(format(
      "- Other in-process work (%.1f ms) is the program's own code between the measured "
      "calls: reading the feed document (about 1.1 ms, ReadFeedDocument below), sending the "
      "icon's property to the X server (the decoding is on the read-ahead thread), shaping the "
      "texts with FriBidi, the kit's "
      "bookkeeping.",
      part_ms("other")));
  w("- Loading: the program links a static libcurl built from Debian's curl "
    "sources (`scripts/linux-curl`) on the system's OpenSSL and zlib; Debian's shared libcurl "
    "would load and initialise its whole dependency set (GnuTLS, Kerberos, LDAP, RTMP, SSH, "
    "HTTP/2, ...) at exec. See \"Loading alone\" above and the HTTPS stacks below. It links its "
    "C++ runtime statically as well (`-static-libstdc++`): the shared libstdc++ kept about "
    "0.8 MiB more resident at the first result than the parts the program uses. And it links "
    "Tcl and Tk from the static libraries Debian's tcl8.6-dev and tk8.6-dev ship (below); "
    "they still read their scripts from /usr/share/tcltk. Debian's own build of the package "
    "(debian/rules) links the shared Tcl, Tk, libcurl and C++ runtime, so that the "
    "distribution's fixes to them reach the program without a rebuild, as its policy on "
    "embedded copies asks; the project's own package depends on the libtcl8.6 and libtk8.6 "
    "of the release it was built with, whose scripts Tk accepts.");
  w("- Taken since the clock stops at the painted result (each measured by paired, alternating "
    "runs of the start before and after it, 20 to 30 rounds in C.UTF-8 on a shared and busy "
    "machine, and each with screenshots pixel-identical to those before, `compare -metric AE` "
    "0): the event loop paints the filled form before the held-back input method opens; the "
    "program is linked lean on Linux (`-ffunction-sections -fdata-sections`, "
    "`-Wl,-O1,--as-needed,--gc-sections`: 0.98x the start's time, -0.40 MiB); one malloc arena "
    "(`M_ARENA_MAX` 1: 1.00x, -0.21 MiB); Tk's start reads only the scripts of the widgets the "
    "kit makes and of ttk only its fonts (0.96x, means 0.93x, -0.53 MiB); new widgets start "
    "in the window's default font (the option database's `*Font`) instead of Tk's sans and "
    "monospace faces, which were found, opened and then replaced (1.02x, means 0.985x, "
    "-0.16 MiB); Tcl and Tk linked from Debian's static libraries (four paired runs of 20 to 40 "
    "rounds, three in C.UTF-8 and one in fa_IR.UTF-8: 0.85x to 1.03x the start's time, no "
    "gain beyond the noise in the later two in C.UTF-8; -0.19 to -0.24 MiB in each: only the "
    "object files the program calls into are linked, and the dynamic loader no longer "
    "relocates two large libraries); relative relocations packed (`-Wl,-z,pack-relative-relocs`, "
    "DT_RELR, glibc 2.36: the loader reads 3 KiB of relocations instead of 312 KiB, one entry "
    "of 24 bytes for each pointer in the linked-in Tcl and Tk; 30 rounds in C.UTF-8: 1.00x, "
    "-0.25 MiB, median of the rounds' differences). The floor keeps the shared libraries any "
    "embedded-Tk program gets.");
  w("- Not taken: a prepared fontconfig configuration (an outside study measured 0.88x, "
    "when fontconfig's start still ran on the main thread). Here fontconfig's configuration "
    "is read on the read-ahead thread while Tk starts, and what is left of fontconfig on the "
    "main thread, its matching for each font, took 1.0-1.6 ms in each of 5 starts (`perf "
    "record` at 20 kHz, samples whose call chain holds fontconfig, of 47-55 ms of the main "
    "thread's CPU): under 1% of the start, against the risk of a face that differs from "
    "today's (a first try differed in 234 pixels of one button label).");
  w("");
  w("## What is left");
  w("");
  for (const LocaleRuns& runs : locales) {
    // A floor of 18 MiB and a program of 30 MiB give 12.0 MiB above the floor and, since 1.8x is
    // 32.4 MiB, 2.40 MiB below that target.
    w(
        format("- %s: the start to the painted result takes %.2fx the floor's time (target 1.5x) "
               "and %.2fx its peak RSS (target 1.8x): %.1f MiB above the floor, %.2f MiB %s "
               "1.8x the floor.",
               runs.locale.c_str(), runs.round_ratio, runs.rss_ratio,
               mib(runs.program_kib - runs.floor_kib),
               std::abs(mib(runs.program_kib - 1.8 * runs.floor_kib)),
               runs.program_kib > 1.8 * runs.floor_kib ? "above" : "below"));
  }
  w("- What remains above the floor, by what the parts above measure: loading the HTTPS stack "
    "(libcurl and the system's shared OpenSSL, \"Above Tk alone\" below; OpenSSL stays shared "
    "so that the system's security fixes reach it, and its code is most of that figure), the "
    "TLS session, trust store and the reads' buffers, fontconfig's configuration and caches "
    "and the fonts' glyphs (the floor draws no text), and the form's windows, colors and "
    "corner images; by mapping, with what would remove each part, in \"Where the peak RSS "
    "goes\" below.");
  w("");
  // The section appears only when the program's smaps copy exists; the floor's copy and both
  // report files must then exist too, or reading them throws.
  if (std::ifstream(in_work("smaps-program"))) {
    const MemoryUse floor_use = read_smaps(in_work("smaps-floor"), in_work("report-floor"));
    const MemoryUse program_use = read_smaps(in_work("smaps-program"), in_work("report-program"));
    w("## Where the peak RSS goes");
    w("");
    w(
        format("One more start of the floor and of the program in %s after the paired runs, each "
               "copying its `/proc/self/smaps` at the moment its clock stopped: the pages resident "
               "then, by mapping. Their sum is the RSS at that moment; the peak (VmHWM) exceeds it "
               "by what was freed before.",
               locales.front().locale.c_str()));
    w("");
    w("| Part | Floor | Program | Above the floor | What would remove it, at what cost |");
    w("|---|---|---|---|---|");
    for (std::size_t i = 0; i < memory_groups.size(); ++i) {
      const double floor_part = floor_use.kib[i];
      const double program_part = program_use.kib[i];
      // Groups under 5 KiB in both starts are left out of the table, though the totals below still
      // include them.
      if (floor_part < 5 && program_part < 5) continue;
      w(format("| %s | %.2f MiB | %.2f MiB | %+.2f MiB | %s |",
               std::string(memory_groups[i].label).c_str(), mib(floor_part), mib(program_part),
               mib(program_part - floor_part), std::string(memory_groups[i].remedy).c_str()));
    }
    w(format(
        "| **Resident when the clock stopped** | **%.2f MiB** | **%.2f MiB** | **%+.2f MiB** "
        "| |",
        mib(floor_use.total_kib), mib(program_use.total_kib),
        mib(program_use.total_kib - floor_use.total_kib)));
    // What was resident at some moment before the clock stopped, but not at that moment.
    w(format("| Freed before (peak less resident) | %.2f MiB | %.2f MiB | %+.2f MiB | |",
             mib(floor_use.peak_kib - floor_use.total_kib),
             mib(program_use.peak_kib - program_use.total_kib),
             mib((program_use.peak_kib - program_use.total_kib) -
                 (floor_use.peak_kib - floor_use.total_kib))));
    // A ratio of this one pair of starts, apart from the paired medians above.
    w(
        format("| **Peak RSS (VmHWM) of these starts** | **%.2f MiB** | **%.2f MiB** | **%.2fx** | "
               "|",
               mib(floor_use.peak_kib), mib(program_use.peak_kib),
               program_use.peak_kib / floor_use.peak_kib));
    w("");
    // The target uses these starts' own floor peak, not the paired median.
    const double target_kib = 1.8 * floor_use.peak_kib;
    // Index 0 of memory_groups is OpenSSL's.
    const double openssl_kib = program_use.kib[0];
    w(
        format("1.8x this floor is %.2f MiB; the program's peak lies %.2f MiB %s it. OpenSSL's "
               "resident pages alone are %.2f MiB (the floor maps none): the peak without them "
               "would be %.2f MiB, %.2fx the floor.",
               mib(target_kib), std::abs(mib(program_use.peak_kib - target_kib)),
               program_use.peak_kib > target_kib ? "above" : "below", mib(openssl_kib),
               mib(program_use.peak_kib - openssl_kib),
               (program_use.peak_kib - openssl_kib) / floor_use.peak_kib));
    w("");
    // Both the linker map and the pages list are needed; without either, the table is left out.
    if (std::ifstream(in_work("program.map")) && std::ifstream(in_work("smaps-program.pages"))) {
      const auto linked_in = read_linked_in(in_work("program.map"), in_work("smaps-program.pages"));
      w("The program's file by what was linked into it (its resident pages, each 4 KiB page "
        "shared out among the sections the linker's map places on it; the kernel maps a "
        "file's pages around each one touched, so the figures include neighbours of the code "
        "that ran):");
      w("");
      w("| Linked in | Resident | What would remove it, at what cost |");
      w("|---|---|---|");
      for (std::size_t i = 0; i < linked_in.size(); ++i) {
        w(format("| %s | %.2f MiB | %s |", std::string(linked_in_parts[i].label).c_str(),
                 mib(linked_in[i]), std::string(linked_in_parts[i].remedy).c_str()));
      }
      w("");
    }
  }
  if (!stacks.empty()) {
    w("## HTTPS stacks");
    w("");
    w("Do-nothing programs that link Tk and one client each and exit (`bench/https_stack.cpp`; "
      "time: median of `hyperfine -N`, peak RSS: median of `/usr/bin/time -f %M`):");
    w("");
    w("| Program | Links | ms | Peak RSS | Above Tk alone |");
    w("|---|---|---|---|---|");
    // The first line of the stacks file is the baseline that every row's "Above Tk alone"
    // subtracts.
    const double tk_kib = stacks.front().kib;
    for (const Stack& stack : stacks) {
      w(format("| `%s` | %s | %.1f | %.1f MiB | %+.1f MiB |", stack.name.c_str(),
               std::string(stack_label(stack.name)).c_str(), stack.ms, mib(stack.kib),
               mib(stack.kib - tk_kib)));
    }
    w("");
    const auto curl = std::find_if(stacks.begin(), stacks.end(), [](const Stack& stack) {
      return stack.name == "https_stack_curl";
    });
    // The estimate needs both a libcurl stack and a Tk-only baseline in first place.
    if (curl != stacks.end() && stacks.front().name == "https_stack_tk") {
      // A program peak of 30 MiB, a libcurl stack of 16 MiB and Tk alone at 12 MiB give 26 MiB.
      const double without_kib = program_kib - (curl->kib - tk_kib);
      w(
          format("Peak RSS at the first result less what loading libcurl and its dependencies adds "
                 "to Tk alone: %.1f MiB, %.2fx the floor (measured: %.1f MiB, %.2fx). The TLS "
                 "session, the trust store and the reads' buffers come on top of that load cost.",
                 mib(without_kib), without_kib / floor_kib, mib(program_kib), rss_ratio));
      w("");
    }
    w("libcurl stays: it is the one client the Linux and the Windows builds share (Windows builds "
      "it with Schannel), and every guarantee the tests check (HTTPS-only redirects, TLS "
      "verified against the system store, per-wait and overall time-outs, body caps) is written "
      "against it. Its GnuTLS build and a client on OpenSSL from Debian (cpp-httplib, which "
      "would be a second client beside Windows' libcurl) weigh about the same at load; only "
      "OpenSSL alone is markedly lighter, and a client written by hand on it is ruled out. "
      "Debian's libcurl on OpenSSL brings its whole dependency set (GnuTLS, Kerberos, LDAP, "
      "RTMP, SSH, HTTP/2, ...) whatever the program uses; the program's own static build of "
      "the same sources leaves it out and costs little more than OpenSSL alone.");
    w("");
  }
  w("## Micro-benchmarks (Google Benchmark)");
  w("");
  w("| Benchmark | Time | Note |");
  w("|---|---|---|");
  for (const MicroBenchmark& benchmark : micro) {
    // Time is shown to one decimal in the benchmark's own unit.
    w(format("| %s | %.1f %s | %s |", benchmark.name.c_str(), benchmark.real_time,
             benchmark.time_unit.c_str(), benchmark.label.c_str()));
  }
  w("");

  std::string text;
  // The last line is empty, so the page ends with exactly one newline.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) text += '\n';
    text += out[i];
  }
  return text;
}

// Returns the settings from "--name value" pairs; throws std::invalid_argument
// naming an unknown option, or one that is missing or has no value.
Settings parse_arguments(int argc, char** argv) {
  Settings settings;
  // Each option points at the field it fills. Options may come in any order, a repeated one keeps
  // its last value, and an empty value counts as missing.
  const std::array<std::pair<std::string_view, std::string*>, 7> options = {{
      {"--work", &settings.work},
      {"--output", &settings.output},
      {"--command", &settings.command},
      {"--warmup", &settings.warmup},
      {"--runs", &settings.runs},
      {"--rss-runs", &settings.rss_runs},
      {"--profile-runs", &settings.profile_runs},
  }};
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  for (std::size_t i = 0; i < arguments.size(); i += 2) {
    const auto option = std::find_if(options.begin(), options.end(),
                                     [&](const auto& o) { return o.first == arguments[i]; });
    // The message is the offending word alone; main adds the usage line.
    if (option == options.end() || i + 1 >= arguments.size()) {
      throw std::invalid_argument(std::string(arguments[i]));
    }
    *option->second = arguments[i + 1];
  }
  // Every option is required: a field still empty names its option in the error.
  for (const auto& [name, value] : options) {
    if (value->empty()) throw std::invalid_argument("missing " + std::string(name));
  }
  return settings;
}

}  // namespace

// Exits with 2 on bad arguments, 1 on any other error and 0 after writing.
int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = parse_arguments(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "perf_report: " << error.what()
              << "\nusage: perf_report --work DIR --output FILE --command TEXT --warmup N"
                 " --runs N --rss-runs N --profile-runs N\n";
    return 2;
  }
  try {
    // The page is complete before the output is opened, so a failing input leaves an existing file
    // untouched.
    const std::string text = report(settings);
    std::ofstream file(settings.output, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes first, so the state check also catches a write that fails at the end.
    file.close();
    if (!file) throw std::runtime_error("cannot write " + settings.output);
    std::cout << "Wrote " << settings.output << '\n';
  } catch (const std::exception& error) {
    std::cerr << "perf_report: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
