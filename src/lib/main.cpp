// The program takes no arguments and reads no configuration of its own:
// every setting is compiled in.
#include "lib/startup.hpp"
#if defined(VELTRANO_COCOA)
#include "shell/cocoa/cocoa_backend.hpp"
namespace platform = shell::cocoa;
#else
#include "shell/gtk/gtk_backend.hpp"
namespace platform = shell::gtk;
#endif

int main() { app::start(platform::make_backend()); }
