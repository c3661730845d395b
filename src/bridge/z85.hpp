// Z85, the ZeroMQ base-85 encoding: four bytes become five printable
// characters. Used for the bridge key because its alphabet needs no escaping
// inside a JavaScript string literal.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bridge {

inline constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Encodes `bytes`, whose length must be a multiple of four; nullopt otherwise.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace bridge
