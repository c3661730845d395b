// The program takes no arguments and reads no configuration of its own:
// every setting is compiled in.
#include "app/startup.hpp"

#include "shell/webview/renderer_choice.hpp"
#if defined(VELTRANO_COCOA)
#include <optional>

#include "shell/app.hpp"
#include "shell/cocoa/autorelease_pool.hpp"
#include "shell/cocoa/cocoa_backend.hpp"

int main() {
  // What AppKit hands back autoreleased before the loop runs goes with this
  // pool; the loop drains a pool of its own for each event.
  std::optional<shell::App> app;
  shell::cocoa::in_autorelease_pool(
      [&app] { app.emplace(app::prepare(shell::cocoa::make_backend())); });
  app->run();
}
#else
#include "shell/gtk/gtk_backend.hpp"
#include "shell/gtk/renderer_probe.hpp"

int main() {
  // Before anything starts a thread or the toolkit: both read these once.
  const shell::RendererChoice renderer = shell::gtk::apply_renderer_defaults();
  app::start(shell::gtk::make_backend(renderer));
}
#endif
