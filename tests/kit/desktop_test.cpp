#include "kit/desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tovrel::kit {
namespace {

// Puts a stand-in "xdg-open" first on PATH that writes its arguments, one
// a line, into a file; restores PATH afterwards.
class FakeOpener : public ::testing::Test {
 protected:
  FakeOpener()
      : directory_(std::filesystem::temp_directory_path() /
                   ("kit_opener_" + std::to_string(::getpid()))),
        saved_path_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    std::filesystem::create_directories(directory_);
    const auto script = directory_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << log().string()
                          << ".part\"\nmv \"" << log().string() << ".part\" \"" << log().string()
                          << "\"\necho noise; echo noise >&2\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("PATH", (directory_.string() + ":" + saved_path_).c_str(), 1);
  }
  ~FakeOpener() override {
    setenv("PATH", saved_path_.c_str(), 1);
    std::filesystem::remove_all(directory_);
  }
  std::filesystem::path log() const { return directory_ / "arguments"; }
  std::string wait_for_log() const {
    for (int i = 0; i < 200 && !std::filesystem::exists(log()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ostringstream text;
    text << std::ifstream(log()).rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path directory_;
  std::string saved_path_;
};

TEST_F(FakeOpener, PassesTheAddressAsOneArgumentWithoutShell) {
  const std::string url = "https://kestanor.example/a?b=1&c=$(touch x);d `id` \"q\"";
  open_in_browser(url);
  EXPECT_EQ(wait_for_log(), url + "\n");
  // The middle child was reaped and the opener belongs to init: no zombie
  // of ours is left to collect.
  int status = 0;
  EXPECT_LE(waitpid(-1, &status, WNOHANG), 0);
}

// Without an opener the exec fails in the child: the child must end there,
// silently (not write to our streams, not return into this program), and be
// reaped, while the call returns at once.
TEST(OpenInBrowser, WithoutAnOpenerReturnsAtOnceSilentlyAndLeavesNoChild) {
  const std::string saved = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const auto output =
      std::filesystem::temp_directory_path() / ("kit_opener_output_" + std::to_string(::getpid()));
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = dup(STDOUT_FILENO);
  const int saved_err = dup(STDERR_FILENO);
  const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  setenv("PATH", "/nonexistent", 1);
  const auto start = std::chrono::steady_clock::now();
  open_in_browser("https://kestanor.example/");
  const auto took = std::chrono::steady_clock::now() - start;
  setenv("PATH", saved.c_str(), 1);
  // Time for a grandchild that went astray to write something.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  close(file);

  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(std::filesystem::file_size(output), 0U);
  int status = 0;
  EXPECT_LE(waitpid(-1, &status, WNOHANG), 0);
  std::filesystem::remove(output);
}

}  // namespace
}  // namespace tovrel::kit
