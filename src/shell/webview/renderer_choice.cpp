#include "shell/webview/renderer_choice.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/ascii.hpp"

namespace shell {

namespace {

// An entry without "=" names no variable.
std::string_view name_of(std::string_view entry) {
  const auto equals = entry.find('=');
  return equals == std::string_view::npos ? std::string_view{} : entry.substr(0, equals);
}

std::optional<std::string_view> value_of(const std::vector<std::string_view>& environment,
                                         std::string_view name) {
  for (std::string_view entry : environment) {
    if (name_of(entry) == name) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

// WebKit's switches that pick how a page is composited and rasterised. When
// the user has set one, the user has chosen WebKit's renderer.
bool is_webkit_rendering_variable(std::string_view name) {
  constexpr std::array<std::string_view, 5> prefixes = {
      "WEBKIT_SKIA_", "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE",
      "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DMABUF_"};
  return std::ranges::any_of(prefixes, [name](std::string_view p) { return name.starts_with(p); });
}

// Mesa honours LIBGL_ALWAYS_SOFTWARE with any value but "0" or "false".
bool forces_software_gl(const std::vector<std::string_view>& environment) {
  const auto value = value_of(environment, "LIBGL_ALWAYS_SOFTWARE");
  if (!value || value->empty()) return false;
  const std::string v = support::ascii::to_lower(*value);
  return v != "0" && v != "false";
}

}  // namespace

bool needs_gl_renderer(const std::vector<std::string>& node_drivers) {
  constexpr std::array<std::string_view, 14> gpu_drivers = {
      "i915",     "xe",      "amdgpu", "radeon", "nouveau", "nvidia-drm", "msm",
      "panfrost", "panthor", "lima",   "v3d",    "vc4",     "etnaviv",    "asahi"};
  const auto is_gpu = [&gpu_drivers](const std::string& driver) {
    return std::ranges::find(gpu_drivers, driver) != gpu_drivers.end();
  };
  return !node_drivers.empty() && !std::ranges::all_of(node_drivers, is_gpu);
}

bool is_software_gl_renderer(std::string_view renderer) {
  const std::string text = support::ascii::to_lower(renderer);
  constexpr std::array<std::string_view, 5> software = {"llvmpipe", "softpipe", "swrast",
                                                        "software rasterizer", "swiftshader"};
  return std::ranges::any_of(
      software, [&text](std::string_view s) { return text.find(s) != std::string::npos; });
}

RendererChoice choose_renderer(const RendererFacts& facts) {
  RendererChoice choice;
  // A node whose renderer could not be read is given the benefit of the
  // doubt: the toolkits find out themselves and fall back if they must.
  const bool software_gl = facts.gl_renderer && is_software_gl_renderer(*facts.gl_renderer);
  choice.software_machine =
      facts.render_nodes == 0 || software_gl || forces_software_gl(facts.environment);
  if (!choice.software_machine) return choice;

  const auto user_set = [&facts](auto&& matches) {
    return std::ranges::any_of(facts.environment,
                               [&matches](std::string_view e) { return matches(name_of(e)); });
  };
  const bool toolkit_on_cpu = !user_set([](std::string_view n) { return n == "GSK_RENDERER"; });
  if (toolkit_on_cpu) choice.defaults.push_back({"GSK_RENDERER", "cairo"});
  if (!user_set(is_webkit_rendering_variable)) {
    choice.composite_pages = false;
    choice.defaults.push_back({"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"});
  }
  // With both drawing on the CPU nothing in the window needs the toolkit's
  // GL, yet GTK loads and starts the GL driver when its display opens (for
  // the window's visual), in every process that opens one: ~150 ms of each
  // start here, on the way to the first frame. WebKit's DMA-BUF renderer
  // would show its buffers through that GL: it goes too, else WebKit starts
  // GL in the UI process to probe for it, then finds GTK's GL off and warns
  // on every start. Pages get the shared-memory path they get anyway without
  // compositing; WebKit still starts its own GL where a page needs it (WebGL).
  const auto& gl_off = facts.toolkit_gl_off;
  if (toolkit_on_cpu && !choice.composite_pages && gl_off &&
      !user_set([&gl_off](std::string_view n) { return n == gl_off->name; })) {
    choice.defaults.push_back(*gl_off);
    choice.defaults.push_back({"WEBKIT_DISABLE_DMABUF_RENDERER", "1"});
  }
  return choice;
}

}  // namespace shell
