// Which renderer GTK and WebKit should draw with on this machine, decided
// before the toolkit starts. Without a hardware GPU their GL paths run
// through software GL, which costs more memory and time than drawing on the
// CPU directly; with one, the toolkit's own defaults are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct VariableDefault {
  std::string_view name;
  std::string_view value;
  friend bool operator==(const VariableDefault&, const VariableDefault&) = default;
};

// What the machine and the user's environment say, as gathered by the
// platform's probe.
struct RendererFacts {
  // How many DRI render nodes the kernel offers.
  int render_nodes = 0;
  // The GL_RENDERER text of a context on the default render node; empty when
  // it was not read (no node) or could not be read.
  std::optional<std::string> gl_renderer;
  // The caller's environment, "NAME=value" entries; only the toolkit's own
  // rendering variables are looked at.
  std::vector<std::string_view> environment;
  // The variable and value that keep this version of the toolkit from
  // starting GL when its display opens; nothing where it has none.
  std::optional<VariableDefault> toolkit_gl_off;
};

struct RendererChoice {
  // True when the machine draws in software.
  bool software_machine = false;
  // False: WebKit draws pages without compositing layers (its hardware
  // acceleration policy "never"), which on software GL saves the GL
  // compositor in both processes and most of the work after a load.
  bool composite_pages = true;
  // Variables to set before the toolkit starts; never one the user has set.
  std::vector<VariableDefault> defaults;
};

// Whether the GL renderer must be read to tell hardware from software: not
// when every render node is driven by a kernel driver of a GPU that Mesa or
// its vendor renders on. Reading it loads the GL driver and makes a context,
// which costs tens of milliseconds of start-up; the kernel driver's name is
// a file name away. Virtual and unknown devices are read; no node, nothing.
bool needs_gl_renderer(const std::vector<std::string>& node_drivers);

// True for GL renderer texts of Mesa's and others' software rasterisers.
bool is_software_gl_renderer(std::string_view renderer);

RendererChoice choose_renderer(const RendererFacts& facts);

}  // namespace shell
