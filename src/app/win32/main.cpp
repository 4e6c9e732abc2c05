// Program entry on Windows: the program with its built-in settings, as in
// src/main.cpp, and a failed start also shown in a message box, since no one
// sees a GUI program's standard error there.
#include "app/tovrel_app.h"
#include "app/win32/start_failure.h"

int main() {
  tovrel::app::win32::ErrorOutputCopy error_output;
  const int status = tovrel::app::run(tovrel::app::AppSettings::built_in());
  const std::string details = error_output.finish();
  if (status != 0) tovrel::app::win32::show_start_failure(details);
  return status;
}
