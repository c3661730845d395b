// The built-in services' read-only window questions, answered from GTK.
#pragma once

#include "shell/builtin/shell_queries.hpp"

namespace shell::gtk {

class GtkShellQueries final : public builtin::ShellQueries {
 public:
  void on_window_thread(std::function<void()> task) override;
  std::vector<std::string> window_labels() const override;
  std::optional<builtin::WindowFacts> window(std::string_view label) const override;
  std::vector<builtin::WebviewFacts> webviews() const override;
};

}  // namespace shell::gtk
