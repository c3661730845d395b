// The png_to_rgba build tool, run as the build runs it, on small PNG fixtures.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "icon/png_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 when the tool could not be started or was ended by a signal, so it
// matches neither the 0 nor the 1 that the tests expect.
struct RunResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// Makes one shell word of any text. Within single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

RunResult run_tool(const std::vector<std::string>& args) {
  std::string command = quoted(VEL_PNG_TO_RGBA);
  for (const auto& arg : args) command += " " + quoted(arg);
  // popen captures standard output only, so without this redirection the tool's error text would
  // be missing from the result.
  command += " 2>&1";
  RunResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  // Called only after the loop has read to end of file; closing earlier could cut the tool off
  // while it is still writing. The value is a wait status, not an exit code, hence the macros
  // below.
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// A file that cannot be opened yields an empty string, which then fails the content checks of the
// caller.
std::string read_text(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The bytes of the generated array, read back from its hexadecimal text.
std::vector<unsigned char> array_bytes(const std::string& source) {
  std::vector<unsigned char> bytes;
  // Starting at the array's opening brace and stopping at the first closing one keeps other text
  // in the source out of the result. If the opening is not found, both positions are npos and the
  // result is empty.
  auto pos = source.find("] = {");
  const auto end = source.find("};", pos);
  while ((pos = source.find("0x", pos)) != std::string::npos && pos < end) {
    // Takes the two digits after "0x", so "0xc8" gives 200; the step of 4 then moves past the
    // whole literal.
    bytes.push_back(static_cast<unsigned char>(std::stoul(source.substr(pos + 2, 2), nullptr, 16)));
    pos += 4;
  }
  return bytes;
}

// Gives each test a directory named after it, so tests of this fixture do not touch each other's
// files even when they run at the same time.
class PngToRgba : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("png_to_rgba_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown would not have run
    // then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// For a palette format, pixels holds one index per pixel and colormap the RGBA entries; otherwise
// colormap is empty.
struct ConversionCase {
  const char* name;
  std::uint32_t width, height, format;
  std::vector<unsigned char> pixels, colormap;
  std::vector<unsigned char> expected_rgba;
};

// Whatever form the PNG takes (an optimiser may well turn the icon into a
// palette image), the embedded bytes are straight RGBA, top row first.
TEST_F(PngToRgba, ConvertsEveryPngLayoutToStraightRgbaTopRowFirst) {
  // In the palette case the indices 1, 0, 2 pick four-byte entries: index 1 selects bytes 4 to 7
  // of the map, 9, 8, 7, 255, which therefore come first in the expected output.
  const std::vector<ConversionCase> cases = {
      {"rgba, half-transparent pixel kept unpremultiplied",
       2,
       2,
       PNG_FORMAT_RGBA,
       {200, 100, 50, 128, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 0},
       {},
       {200, 100, 50, 128, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 0}},
      {"rgb without alpha becomes opaque",
       1,
       2,
       PNG_FORMAT_RGB,
       {255, 0, 0, 0, 0, 255},
       {},
       {255, 0, 0, 255, 0, 0, 255, 255}},
      {"grey spreads to all three channels",
       2,
       1,
       PNG_FORMAT_GRAY,
       {0, 90},
       {},
       {0, 0, 0, 255, 90, 90, 90, 255}},
      {"palette with transparency",
       3,
       1,
       PNG_FORMAT_RGBA_COLORMAP,
       {1, 0, 2},
       {200, 100, 50, 128, 9, 8, 7, 255, 0, 0, 0, 0},
       {9, 8, 7, 255, 200, 100, 50, 128, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path png = dir_ / "in.png";
    const fs::path cpp = dir_ / "out.cpp";
    ASSERT_TRUE(icon_test::write_png(png, c.width, c.height, c.format, c.pixels, c.colormap));
    // The argument order is input, output, namespace, symbol, width, height. Both paths are the
    // same for every case, so each run has to replace the source written by the one before.
    const auto result = run_tool({png.string(), cpp.string(), "a::b", "pixels",
                                  std::to_string(c.width), std::to_string(c.height)});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string source = read_text(cpp);
    EXPECT_EQ(array_bytes(source), c.expected_rgba);
    EXPECT_NE(source.find("namespace a::b {"), std::string::npos);
    // The declared size counts bytes, not pixels: the 2 by 2 case needs 16.
    EXPECT_NE(source.find("const unsigned char pixels[" + std::to_string(c.expected_rgba.size()) +
                          "] = {"),
              std::string::npos);
    EXPECT_NE(source.find("const std::size_t pixels_width = " + std::to_string(c.width) + ";"),
              std::string::npos);
    EXPECT_NE(source.find("const std::size_t pixels_height = " + std::to_string(c.height) + ";"),
              std::string::npos);
    // A successful run may leave no partial file beside the finished source.
    EXPECT_FALSE(fs::exists(dir_ / "out.cpp.part"));
  }
}

// The tail follows the input and output paths on the command line, and message need only occur
// somewhere in the tool's output.
struct FailureCase {
  const char* name;
  const char* input;              // "icon", "text" or "missing"
  std::vector<std::string> tail;  // namespace, symbol, width, height
  const char* message;
};

// Each failure stops the build: status 1, a line that says why, and no
// generated source left behind, not even one from an earlier good run.
TEST_F(PngToRgba, RefusesWrongSizesAndBadInputWithoutLeavingOutput) {
  const fs::path icon = fs::path(VEL_SOURCE_DIR) / "icons/32x32.png";
  const fs::path text = dir_ / "not-a-png.png";
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and
  // closed before the tool opens the file.
  std::ofstream(text) << "GIF89a, not a PNG at all\n";
  const std::vector<FailureCase> cases = {
      {"icon of the wrong size",
       "icon",
       {"ns", "icon", "16", "16"},
       "is 32x32 pixels; expected 16x16"},
      {"right width, wrong height", "icon", {"ns", "icon", "32", "33"}, "expected 32x33"},
      {"not a PNG", "text", {"ns", "icon", "32", "32"}, "not-a-png.png"},
      {"missing file", "missing", {"ns", "icon", "32", "32"}, "nothing-here.png"},
      {"symbol not an identifier", "icon", {"ns", "1icon", "32", "32"}, "not a C++ identifier"},
      {"namespace not a name", "icon", {"ns:x", "icon", "32", "32"}, "not a C++ namespace"},
      {"zero width", "icon", {"ns", "icon", "0", "32"}, "whole numbers"},
      {"size with trailing text", "icon", {"ns", "icon", "32px", "32"}, "whole numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Any keyword other than "icon" and "text" falls through to a path that is never created.
    const std::string input = std::string(c.input) == "icon" ? icon.string()
                              : std::string(c.input) == "text"
                                  ? text.string()
                                  : (dir_ / "nothing-here.png").string();
    const fs::path cpp = dir_ / "out.cpp";
    // Without this, a file left by one case would make the existence check fail for the following
    // ones too.
    fs::remove(cpp);
    std::vector<std::string> args = {input, cpp.string()};
    args.insert(args.end(), c.tail.begin(), c.tail.end());
    const auto result = run_tool(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(cpp));
  }

  // A stale source from an earlier, good image goes when the image goes wrong.
  const fs::path cpp = dir_ / "stale.cpp";
  ASSERT_EQ(run_tool({icon.string(), cpp.string(), "ns", "icon", "32", "32"}).exit_code, 0);
  // Proves there is something to remove; otherwise the last check would also pass if the first run
  // had written nothing.
  ASSERT_TRUE(fs::exists(cpp));
  EXPECT_EQ(run_tool({icon.string(), cpp.string(), "ns", "icon", "64", "64"}).exit_code, 1);
  EXPECT_FALSE(fs::exists(cpp));
}

}  // namespace
