// A failed start on Windows, told to the user. A GUI program's standard error
// reaches no one there unless it is redirected, so while the program runs,
// what it writes to standard error is passed on unchanged and a copy is kept;
// if the program then ends with a failure, the copy is shown in a Persian
// message box.
#pragma once

#include <mutex>
#include <string>
#include <thread>

namespace tovrel::app::win32 {

class ErrorOutputCopy {
 public:
  // Starts copying what is written to standard error (file descriptor 2).
  ErrorOutputCopy();
  ErrorOutputCopy(const ErrorOutputCopy&) = delete;
  ErrorOutputCopy& operator=(const ErrorOutputCopy&) = delete;
  ~ErrorOutputCopy();

  // Puts standard error back and returns what was written to it (its last
  // 16 KiB); empty when copying could not start.
  std::string finish();

 private:
  void pass_on(int from);

  int original_ = -1;  // standard error as it was, or -1 if there was none
  bool is_copying_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::string text_;
};

// Shows a Persian message box saying that the program could not start, with
// DETAILS (the program's own words, often English) below.
void show_start_failure(const std::string& details);

}  // namespace tovrel::app::win32
