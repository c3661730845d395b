  // Part page/size_refusal.js (// @include): the native side's bounds on a
  // call (bridge/limits.hpp) and its answers to a call above them, written
  // in when the script is prepared (bridge/bridge_script.cpp). A call above a
  // bound is refused with these answers before it is sent: the web view
  // would copy the whole text first.
  // @include "utf8_bytes.js"
  const maxArgumentBytes = @VELTRANO_MAX_ARGUMENT_BYTES@;
  const argumentsTooLarge = "@VELTRANO_ARGUMENTS_TOO_LARGE@";
  const maxIdentifierBytes = @VELTRANO_MAX_IDENTIFIER_BYTES@;
  const identifierTooLong = "@VELTRANO_IDENTIFIER_TOO_LONG@";
  const servicePrefix = "plugin:";

  // What the native side answers to arguments above the bound: an argument
  // error naming the command, or, for an identifier that names no service
  // command, the refusal every such identifier gets.
  function tooLarge(identifier) {
    if (apply(slice, identifier, [0, servicePrefix.length]) !== servicePrefix) {
      return "Command " + identifier + " not found";
    }
    const bar = apply(indexOf, identifier, ["|", servicePrefix.length]);
    const command = bar < 0 ? "" : apply(slice, identifier, [bar + 1]);
    return "invalid args for command `" + command + "`: " + argumentsTooLarge;
  }
