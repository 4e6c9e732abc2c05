// Runs two commands in pairs and records the wall time and peak RSS of each
// run. After the warm-up runs every round runs each command once, and which
// goes first alternates from round to round: a change of the machine's load
// then falls on both commands of the rounds it lasts, where one block of runs
// of each would give it to one command alone.
//
// Usage: paired_runs --warmup N --rounds N --output FILE -- COMMAND... -- COMMAND...
// Each command is named by its executable's file name. The commands' output
// is thrown away; a run that exits non-zero or by a signal stops the runner
// with a message naming the command, so that no failed run is counted. FILE
// gets {"warmup": N, "rounds": N, "commands": [{"name", "command", "seconds",
// "peak_rss_kib"}, ...]}, one figure per round in round order; the time is
// from fork to wait4, the peak RSS wait4's ru_maxrss (what
// /usr/bin/time -f %M reports).
//
// A command may stop its own clock: each run gets a pipe at descriptor 3,
// named by TOVREL_REPORT_FD=3, and a command that writes one line
// "NANOSECONDS KIB" there (CLOCK_MONOTONIC at the moment, and its VmHWM;
// see report_to_runner.h) is recorded with the time from fork to that
// moment and that peak RSS instead. A command reports in every run or in
// none; "reported" in FILE says which.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Command {
  std::string name;
  std::vector<std::string> words;
  std::vector<double> seconds;
  std::vector<long> peak_rss_kib;
  int reported_runs = 0;
  int runs = 0;
};

struct Settings {
  int warmup = -1;
  int rounds = -1;
  std::string output;
  std::array<Command, 2> commands;
};

std::string describe(const Command& command) {
  std::string text = command.name + " (`";
  for (std::size_t i = 0; i < command.words.size(); ++i) {
    if (i > 0) text += ' ';
    text += command.words[i];
  }
  return text + "`)";
}

// Where the children's standard streams go, and a copy of the runner's
// standard error for a child that cannot exec to say so.
struct Streams {
  int null = -1;
  int error = -1;
};

// Runs the command once; throws std::runtime_error if it fails.
void run_once(Command& command, const Streams& streams, bool is_recorded) {
  std::vector<char*> argv;
  for (std::string& word : command.words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::array<int, 2> report{-1, -1};
  if (pipe2(report.data(), O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(), "pipe");
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    dup2(report[1], 3);  // dup2 clears close-on-exec on the copy
    setenv("TOVREL_REPORT_FD", "3", 1);
    dup2(streams.null, STDIN_FILENO);
    dup2(streams.null, STDOUT_FILENO);
    dup2(streams.null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    dprintf(streams.error, "paired_runs: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  close(report[1]);
  std::string reported;
  char buffer[128];
  for (;;) {
    const ssize_t count = read(report[0], buffer, sizeof buffer);
    if (count > 0) {
      reported.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  close(report[0]);
  int status = 0;
  rusage usage{};
  pid_t waited = 0;
  do {
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  const Clock::time_point end = Clock::now();
  if (waited < 0) throw std::system_error(errno, std::generic_category(), "wait4");

  if (WIFSIGNALED(status)) {
    throw std::runtime_error(describe(command) + " was ended by signal " +
                             std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
                             ")");
  }
  if (WEXITSTATUS(status) != 0) {
    throw std::runtime_error(describe(command) + " exited with status " +
                             std::to_string(WEXITSTATUS(status)));
  }
  ++command.runs;
  double seconds = std::chrono::duration<double>(end - start).count();
  long peak_rss_kib = usage.ru_maxrss;
  if (!reported.empty()) {
    ++command.reported_runs;
    long long nanoseconds = 0;
    if (std::sscanf(reported.c_str(), "%lld %ld", &nanoseconds, &peak_rss_kib) != 2) {
      throw std::runtime_error(describe(command) + " reported \"" + reported + "\"");
    }
    const auto stopped = Clock::time_point(std::chrono::nanoseconds(nanoseconds));
    seconds = std::chrono::duration<double>(stopped - start).count();
  }
  if (command.reported_runs != 0 && command.reported_runs != command.runs) {
    throw std::runtime_error(describe(command) + " reported in some runs only");
  }
  if (is_recorded) {
    command.seconds.push_back(seconds);
    command.peak_rss_kib.push_back(peak_rss_kib);
  }
}

int to_count(std::string_view text, std::string_view option) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw std::invalid_argument(std::string(option) + ": not a count: " + std::string(text));
  }
  return value;
}

// Throws std::invalid_argument naming what is wrong with the arguments.
Settings parse_arguments(int argc, char** argv) {
  Settings settings;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  std::size_t i = 0;
  for (; i < arguments.size() && arguments[i] != "--"; i += 2) {
    if (i + 1 >= arguments.size()) throw std::invalid_argument(std::string(arguments[i]));
    if (arguments[i] == "--warmup") {
      settings.warmup = to_count(arguments[i + 1], arguments[i]);
    } else if (arguments[i] == "--rounds") {
      settings.rounds = to_count(arguments[i + 1], arguments[i]);
    } else if (arguments[i] == "--output") {
      settings.output = arguments[i + 1];
    } else {
      throw std::invalid_argument(std::string(arguments[i]));
    }
  }
  if (settings.warmup < 0 || settings.rounds < 1 || settings.output.empty()) {
    throw std::invalid_argument("--warmup, --rounds (at least 1) and --output are needed");
  }
  for (Command& command : settings.commands) {
    if (i >= arguments.size()) throw std::invalid_argument("two commands are needed");
    for (++i; i < arguments.size() && arguments[i] != "--"; ++i) {
      command.words.emplace_back(arguments[i]);
    }
    if (command.words.empty()) throw std::invalid_argument("an empty command");
    const std::string& file = command.words.front();
    command.name = file.substr(file.rfind('/') + 1);
  }
  if (i < arguments.size()) throw std::invalid_argument("more than two commands");
  if (settings.commands[0].name == settings.commands[1].name) {
    throw std::invalid_argument("the two commands' executables have the same name");
  }
  return settings;
}

nlohmann::json to_json(const Settings& settings) {
  nlohmann::json commands = nlohmann::json::array();
  for (const Command& command : settings.commands) {
    commands.push_back({{"name", command.name},
                        {"command", command.words},
                        {"seconds", command.seconds},
                        {"peak_rss_kib", command.peak_rss_kib},
                        {"reported", command.reported_runs != 0}});
  }
  return {{"warmup", settings.warmup}, {"rounds", settings.rounds}, {"commands", commands}};
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = parse_arguments(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::cerr << "paired_runs: " << error.what()
              << "\nusage: paired_runs --warmup N --rounds N --output FILE"
                 " -- COMMAND... -- COMMAND...\n";
    return 2;
  }
  try {
    Streams streams;
    streams.null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (streams.null < 0) throw std::system_error(errno, std::generic_category(), "/dev/null");
    streams.error = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (streams.error < 0) throw std::system_error(errno, std::generic_category(), "stderr");
    auto& [first, second] = settings.commands;
    for (int i = 0; i < settings.warmup; ++i) {
      run_once(first, streams, false);
      run_once(second, streams, false);
    }
    for (int round = 0; round < settings.rounds; ++round) {
      Command& leader = round % 2 == 0 ? first : second;
      Command& follower = round % 2 == 0 ? second : first;
      run_once(leader, streams, true);
      run_once(follower, streams, true);
    }
    std::ofstream file(settings.output, std::ios::binary | std::ios::trunc);
    file << to_json(settings).dump(1) << '\n';
    file.close();
    if (!file) throw std::runtime_error("cannot write " + settings.output);
  } catch (const std::exception& error) {
    std::cerr << "paired_runs: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
