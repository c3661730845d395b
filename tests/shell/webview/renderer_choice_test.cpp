/*
 * Checks how renderer defaults are picked from what is known of the machine and the user's
 * environment. Two tables feed a render node count, an optional GL renderer name and the
 * environment to choose_renderer, one without and one with a switch that turns the toolkit's GL
 * off. The last test covers needs_gl_renderer, which tells from kernel driver names whether the GL
 * name has to be read at all. Defaults are compared as vectors, so their order is checked too.
 */
#include "shell/webview/renderer_choice.hpp"

#include <gtest/gtest.h>

namespace {

using shell::VariableDefault;

// Both are expected on a software machine unless the user has chosen: cairo is withheld when the
// environment sets GSK_RENDERER, cpu when it sets one of the WebKit rendering variables tried
// below.
const VariableDefault cairo{"GSK_RENDERER", "cairo"};
const VariableDefault cpu{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"};

struct Case {
  const char* what;
  int render_nodes;
  // Empty when the name is not known. With a node present that alone does not make a software
  // machine, whereas zero nodes do without a name.
  std::optional<std::string> gl_renderer;
  std::vector<std::string_view> environment;
  bool software_machine;
  std::vector<VariableDefault> defaults;
  // WebKit's accelerated compositing stays unless WebKit's rendering is ours to pick.
  bool composite_pages = true;
};

// The AMD name contains "LLVM 15.0.6" yet counts as a GPU, so matching on LLVM alone would be
// wrong. GSK_RENDERER is the user's as soon as it is set, even to nothing: "GSK_RENDERER=" drops
// cairo, a bare "GSK_RENDERER" does not. For LIBGL_ALWAYS_SOFTWARE the value matters: 1 means
// software, 0 and empty do not. composite_pages is false in exactly the rows that expect the cpu
// default.
TEST(RendererChoice, FollowsTheMachineAndLeavesTheUsersChoiceAlone) {
  const std::vector<Case> cases = {
      {"no render node", 0, std::nullopt, {}, true, {cairo, cpu}, false},
      {"Mesa's llvmpipe on a node (a VM's virtual card)",
       1,
       "llvmpipe (LLVM 15.0.6, 256 bits)",
       {},
       true,
       {cairo, cpu},
       false},
      {"softpipe", 1, "softpipe", {}, true, {cairo, cpu}, false},
      {"the old swrast", 1, "Mesa X11 swrast", {}, true, {cairo, cpu}, false},
      {"SwiftShader", 2, "Google SwiftShader", {}, true, {cairo, cpu}, false},
      {"an Intel GPU", 1, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", {}, false, {}},
      {"an AMD GPU", 1, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", {}, false, {}},
      {"virgl passes GL to the host's GPU", 1, "virgl (Mesa Intel(R) Xe Graphics)", {}, false, {}},
      {"a node whose renderer could not be read", 1, std::nullopt, {}, false, {}},
      {"LIBGL_ALWAYS_SOFTWARE on a GPU machine",
       1,
       std::nullopt,
       {"LIBGL_ALWAYS_SOFTWARE=1"},
       true,
       {cairo, cpu},
       false},
      {"LIBGL_ALWAYS_SOFTWARE=0 asks for nothing",
       1,
       std::nullopt,
       {"LIBGL_ALWAYS_SOFTWARE=0"},
       false,
       {}},
      {"LIBGL_ALWAYS_SOFTWARE empty asks for nothing",
       1,
       std::nullopt,
       {"LIBGL_ALWAYS_SOFTWARE="},
       false,
       {}},
      {"the user's GSK_RENDERER stays", 0, std::nullopt, {"GSK_RENDERER=ngl"}, true, {cpu}, false},
      {"even an empty GSK_RENDERER is the user's",
       0,
       std::nullopt,
       {"GSK_RENDERER="},
       true,
       {cpu},
       false},
      {"the user's CPU rendering switch stays",
       0,
       std::nullopt,
       {"WEBKIT_SKIA_ENABLE_CPU_RENDERING=0"},
       true,
       {cairo}},
      {"compositing turned off by the user",
       0,
       std::nullopt,
       {"WEBKIT_DISABLE_COMPOSITING_MODE=1"},
       true,
       {cairo}},
      {"the DMA-BUF renderer turned off by the user",
       0,
       std::nullopt,
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1"},
       true,
       {cairo}},
      {"both chosen by the user",
       0,
       std::nullopt,
       {"WEBKIT_SKIA_CPU_PAINTING_THREADS=2", "GSK_RENDERER=gl"},
       true,
       {}},
      {"unrelated variables change nothing",
       0,
       std::nullopt,
       {"WEBKIT_DEBUG=all", "GSK_DEBUG=renderer", "GSK_RENDERER_X=1", "XGSK_RENDERER=1",
        "HOME=/root"},
       true,
       {cairo, cpu},
       false},
      {"an entry without '=' is not a variable set",
       0,
       std::nullopt,
       {"GSK_RENDERER"},
       true,
       {cairo, cpu},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With no toolkit switch supplied, cairo and cpu are the most that can come back.
    const shell::RendererChoice choice =
        shell::choose_renderer({c.render_nodes, c.gl_renderer, c.environment, std::nullopt});
    EXPECT_EQ(choice.software_machine, c.software_machine);
    EXPECT_EQ(choice.defaults, c.defaults);
    EXPECT_EQ(choice.composite_pages, c.composite_pages);
  }
}

// The toolkit's GL, and with it WebKit's DMA-BUF renderer, is switched off
// only where both GTK and WebKit were put on the CPU by the program: a
// renderer or WebKit switch of the user's may need them.
TEST(RendererChoice, SwitchesTheToolkitsGlOffOnlyWhereNothingDrawsWithIt) {
  // gl_off is handed to choose_renderer, but no_dmabuf is not, so the function has to add that one
  // itself. The rows expect both or neither: a user's GDK_DEBUG=events removes the two together,
  // while cairo and cpu stay.
  const VariableDefault gl_off{"GDK_DEBUG", "gl-disable"};
  const VariableDefault no_dmabuf{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"};
  struct GlCase {
    const char* what;
    int render_nodes;
    std::optional<std::string> gl_renderer;
    std::vector<std::string_view> environment;
    std::vector<VariableDefault> defaults;
  };
  const std::vector<GlCase> cases = {
      {"no render node", 0, std::nullopt, {}, {cairo, cpu, gl_off, no_dmabuf}},
      {"llvmpipe on a node",
       1,
       "llvmpipe (LLVM 15.0.6, 256 bits)",
       {},
       {cairo, cpu, gl_off, no_dmabuf}},
      {"a GPU keeps its GL", 1, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", {}, {}},
      {"the user's GSK_RENDERER may be GL", 0, std::nullopt, {"GSK_RENDERER=ngl"}, {cpu}},
      {"the user's WebKit switch may composite through GDK",
       0,
       std::nullopt,
       {"WEBKIT_DISABLE_DMABUF_RENDERER=1"},
       {cairo}},
      {"the user's own GDK_DEBUG stays", 0, std::nullopt, {"GDK_DEBUG=events"}, {cairo, cpu}},
      {"another GDK variable changes nothing",
       0,
       std::nullopt,
       {"GDK_DISABLE=vulkan", "GDK_BACKEND=x11"},
       {cairo, cpu, gl_off, no_dmabuf}},
  };
  for (const GlCase& c : cases) {
    SCOPED_TRACE(c.what);
    const shell::RendererChoice choice =
        shell::choose_renderer({c.render_nodes, c.gl_renderer, c.environment, gl_off});
    EXPECT_EQ(choice.defaults, c.defaults);
  }
  // A toolkit without such a switch gets the other two only.
  EXPECT_EQ(shell::choose_renderer({0, std::nullopt, {}, std::nullopt}).defaults,
            (std::vector<VariableDefault>{cairo, cpu}));
}

// One driver not recognised as a GPU's is enough: {"i915", "vkms"} needs the read although "i915"
// alone does not. An empty list needs none, because choose_renderer settles on software from a
// node count of zero.
TEST(RendererChoice, ReadsTheGlRendererOnlyWhereTheKernelDriverDoesNotTell) {
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{}, false},                        // no node: nothing to read
      {{"i915"}, false},                  // Intel
      {{"amdgpu", "nvidia-drm"}, false},  // two GPUs
      {{"virtio_gpu"}, true},             // virgl or software: only GL knows
      {{"vgem"}, true},
      {{"i915", "vkms"}, true},  // one node that may fall back to software
      {{""}, true},              // driver unreadable
      {{"i9155"}, true},         // names match whole
  };
  for (const auto& [drivers, needed] : cases) {
    SCOPED_TRACE(::testing::PrintToString(drivers));
    EXPECT_EQ(shell::needs_gl_renderer(drivers), needed);
  }
}

}  // namespace
