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

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    dup2(streams.null, STDIN_FILENO);
    dup2(streams.null, STDOUT_FILENO);
    dup2(streams.null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    dprintf(streams.error, "paired_runs: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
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
  if (is_recorded) {
    command.seconds.push_back(std::chrono::duration<double>(end - start).count());
    command.peak_rss_kib.push_back(usage.ru_maxrss);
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
                        {"peak_rss_kib", command.peak_rss_kib}});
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
