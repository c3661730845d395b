// Texts of the questions and panels that the window shell itself shows to the
// user on behalf of a page: the camera/microphone question and the file
// panel. Kept apart from the toolkit so the wording is checked without one.
#pragma once

#include <string>
#include <string_view>

namespace shell::prompts {

// What a page asks to capture.
struct MediaRequest {
  bool camera = false;
  bool microphone = false;
  bool screen = false;
};

// "Allow app.example.com to use your camera and microphone?" The host is the
// page's, so the user sees who asks; an empty host reads "this page".
std::string media_question(const MediaRequest& request, std::string_view host);

// Below the question: the answer holds for this one request only.
inline constexpr std::string_view media_detail =
    "The page gets access only if you allow it. It asks again next time.";
inline constexpr std::string_view allow_button = "_Allow";
inline constexpr std::string_view deny_button = "_Deny";

// The file panel of a file input.
inline constexpr std::string_view open_file_title = "Open File";
inline constexpr std::string_view open_files_title = "Open Files";
inline constexpr std::string_view open_button = "_Open";
inline constexpr std::string_view cancel_button = "_Cancel";

}  // namespace shell::prompts
