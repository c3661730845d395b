/*
 * Gathers the built-in services into one vector and passes their ownership to the caller; commands
 * sent to the `UnbuiltService` entries find a service that has a name but no handler of its own.
 */
#include "shell/builtin/builtin_services.hpp"

#include <memory>
#include <vector>

#include "shell/builtin/app_service.hpp"
#include "shell/builtin/shell_queries.hpp"
#include "shell/builtin/unbuilt_service.hpp"
#include "shell/builtin/webview_service.hpp"
#include "shell/builtin/window_service.hpp"
#include "shell/service.hpp"

namespace shell::builtin {

std::vector<std::unique_ptr<Service>> make_builtin_services(ShellQueries* queries) {
  std::vector<std::unique_ptr<Service>> services;
  services.push_back(std::make_unique<AppService>());
  services.push_back(std::make_unique<UnbuiltService>("event"));
  services.push_back(std::make_unique<UnbuiltService>("image"));
  services.push_back(std::make_unique<UnbuiltService>("menu"));
  services.push_back(std::make_unique<UnbuiltService>("path"));
  services.push_back(std::make_unique<UnbuiltService>("resources"));
  services.push_back(std::make_unique<UnbuiltService>("tray"));
  // Both services keep `queries` as a plain pointer, so it must outlive them and the tasks they
  // post; null is accepted and turns their queries into rejections.
  services.push_back(std::make_unique<WebviewService>(queries));
  services.push_back(std::make_unique<WindowService>(queries));
  return services;
}

}  // namespace shell::builtin
