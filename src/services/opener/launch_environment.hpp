// The environment of a program the opener starts: the user's, with the
// desktop's token for this one launch when the user asked for it, and never
// a token that was meant for another program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/launch_activation.hpp"

namespace services::opener {

// Where programs look for a token: DESKTOP_STARTUP_ID is X11's startup
// notification; XDG_ACTIVATION_TOKEN is xdg-activation's own variable, and
// GTK 4 up to 4.8 and GLib up to 2.74 read and pass the Wayland token in
// DESKTOP_STARTUP_ID too (GLib from 2.76 sets both).
inline constexpr std::string_view startup_id_variable = "DESKTOP_STARTUP_ID";
inline constexpr std::string_view activation_token_variable = "XDG_ACTIVATION_TOKEN";

// Longer than any identifier a desktop makes (a UUID, 32 hex digits, X11's
// "program-pid-host-binary-n_TIMEt"), short enough for any environment.
inline constexpr std::size_t max_activation_token_bytes = 1024;

// A token comes from the display server, which the program does not
// control: it is passed on only when it is 1 to max_activation_token_bytes
// of printable ASCII without blanks, as every desktop's tokens are.
bool is_passable_token(std::string_view value);

// `environment` ("NAME=value" entries) without any DESKTOP_STARTUP_ID or
// XDG_ACTIVATION_TOKEN it holds (one the program itself was started with has
// been used, and a program started now must not present it), then, for a
// passable `token`, the variables that carry it: DESKTOP_STARTUP_ID for an
// X11 startup identifier; for a Wayland token both, with the same value,
// since Wayland programs read either (GTK 4.8 only the first, Firefox and Qt
// the second), as GLib's own launches set them.
std::vector<std::string> launch_environment(std::vector<std::string> environment,
                                            const std::optional<shell::ActivationToken>& token);

}  // namespace services::opener
