// Program entry: the program with its built-in settings.
#include "app/tovrel_app.h"

int main() { return tovrel::app::run(tovrel::app::AppSettings::built_in()); }
