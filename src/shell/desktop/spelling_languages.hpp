// The languages to check spelling in, from the user's locale names in order
// of preference (as GLib lists them: "de_AT.UTF-8", "de_AT", "de", "C").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell::desktop {

// The environment can list any number of names; a user reads in a few.
inline constexpr std::size_t max_spelling_languages = 8;

// Language codes ("de_AT", "de") in order, without codeset or modifier,
// without the C and POSIX locales, each once, at most
// `max_spelling_languages`. Names that are no language code are skipped.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace shell::desktop
