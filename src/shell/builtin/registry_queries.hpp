// The window questions answered for the windows of a backend's registry.
// Which windows there are, in what order, and which label each answers to
// come from the registry, the same on every platform; only what one native
// window looks like is read by the backend (`Reader`). One web view per
// window: it carries its window's label.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/builtin/shell_queries.hpp"
#include "shell/window_registry.hpp"

namespace shell::builtin {

// Where a window's web view sits in the window, and its size.
struct WebviewPlacement {
  Position position;
  Size size;
};

template <typename Native>
class RegistryQueries final : public ShellQueries {
 public:
  struct Reader {
    // Runs a task on the thread that owns the windows.
    std::function<void(std::function<void()>)> post;
    // One window as the platform shows it; its label is the registry's.
    std::function<WindowFacts(const Native&)> window;
    std::function<WebviewPlacement(const Native&)> webview;
  };

  RegistryQueries(const WindowRegistry<Native>& windows, Reader reader)
      : windows_(windows), reader_(std::move(reader)) {}

  void on_window_thread(std::function<void()> task) override { reader_.post(std::move(task)); }

  std::vector<std::string> window_labels() const override { return windows_.labels(); }

  std::optional<WindowFacts> window(std::string_view label) const override {
    const Native* native = windows_.find(label);
    if (native == nullptr) return std::nullopt;
    WindowFacts facts = reader_.window(*native);
    facts.label = std::string(label);
    return facts;
  }

  std::vector<WebviewFacts> webviews() const override {
    std::vector<WebviewFacts> all;
    for (const auto& entry : windows_.entries()) {
      const WebviewPlacement placement = reader_.webview(entry.native);
      all.push_back(WebviewFacts{.label = entry.label,
                                 .window_label = entry.label,
                                 .position = placement.position,
                                 .size = placement.size});
    }
    return all;
  }

 private:
  const WindowRegistry<Native>& windows_;
  Reader reader_;
};

}  // namespace shell::builtin
