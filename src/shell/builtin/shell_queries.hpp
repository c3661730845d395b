// What the built-in services may ask the platform about its windows and web
// views. Read-only: nothing here changes a window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::builtin {

struct Size {
  int width = 0;
  int height = 0;
};

struct Position {
  int x = 0;
  int y = 0;
};

// One window as the platform shows it. Sizes and positions are logical
// points; positions are nullopt where the platform does not reveal them.
struct WindowFacts {
  std::string label;
  std::string title;
  Size inner_size;
  Size outer_size;
  std::optional<Position> inner_position;
  std::optional<Position> outer_position;
  bool fullscreen = false;
  bool maximized = false;
  bool minimized = false;
  bool focused = false;
  bool visible = false;
  bool decorated = true;
  bool resizable = true;
  bool closable = true;
  bool enabled = true;
  // Kept above other windows; false where the platform cannot keep a window
  // above others.
  bool always_on_top = false;
  double scale_factor = 1.0;
  std::optional<std::string> theme;  // "light" or "dark"
};

struct WebviewFacts {
  std::string label;
  std::string window_label;
  Position position;  // within its window
  Size size;
};

class ShellQueries {
 public:
  virtual ~ShellQueries() = default;
  // Runs `task` on the thread that owns the windows; the getters below may
  // be called only from such a task.
  virtual void on_window_thread(std::function<void()> task) = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual std::optional<WindowFacts> window(std::string_view label) const = 0;
  virtual std::vector<WebviewFacts> webviews() const = 0;
};

}  // namespace shell::builtin
