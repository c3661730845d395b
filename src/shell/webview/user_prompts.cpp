#include "shell/webview/user_prompts.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell::prompts {

std::string media_question(const MediaRequest& request, std::string_view host) {
  std::vector<std::string_view> things;
  if (request.camera) things.emplace_back("your camera");
  if (request.microphone) things.emplace_back("your microphone");
  if (request.screen) things.emplace_back("your screen");

  std::string what;
  for (std::size_t i = 0; i < things.size(); ++i) {
    if (i > 0) what += i + 1 == things.size() ? " and " : ", ";
    what += things[i];
  }
  // A request that names no device still asks, in general words, rather
  // than being granted silently.
  if (what.empty()) what = "your camera or microphone";

  std::string question = "Allow ";
  question += host.empty() ? std::string_view("this page") : host;
  question += " to use ";
  question += what;
  question += '?';
  return question;
}

}  // namespace shell::prompts
