// The program takes no arguments and reads no configuration of its own:
// every setting is compiled in.
#include "lib/startup.hpp"

#include "shell/renderer_choice.hpp"
#if defined(VELTRANO_COCOA)
#include "shell/cocoa/cocoa_backend.hpp"

int main() { app::start(shell::cocoa::make_backend()); }
#else
#include "shell/gtk/gtk_backend.hpp"
#include "shell/gtk/renderer_probe.hpp"

int main() {
  // Before anything starts a thread or the toolkit: both read these once.
  const shell::RendererChoice renderer = shell::gtk::apply_renderer_defaults();
  app::start(shell::gtk::make_backend(renderer));
}
#endif
