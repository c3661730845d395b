// The program takes no arguments and reads no configuration of its own:
// every setting is compiled in.
#include "lib/startup.hpp"
#include "shell/gtk/gtk_backend.hpp"

int main() { app::start(shell::gtk::make_backend()); }
