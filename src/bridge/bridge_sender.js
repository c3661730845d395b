// The sender half of the command bridge's message transport. Injected at
// document start into the top frame's documents, in a script world of the
// bridge's own: no page script runs in that world, so the page can neither
// see this script's key nor reach the native message handler, which is
// registered in this world only. A frame of any other document (a
// cross-origin iframe included) has no sender at all.
//
// The page side (bridge_script.js) hands over each call as a DOM event
// whose detail is a text {"id", "cmd", "args"[, "call"]}; this script adds
// the key and the document's origin, posts it, and hands back the reply
// envelope as a DOM event {"id", "envelope"}. Any script of the top
// document can send such an event: it could call the bridge directly just
// as well. What it sends is bounded here, before anything crosses to the
// native side: an identifier above its bound and arguments above theirs are
// refused with the native side's own answers, and a head line (identifier,
// origin, call id) above its bound is not delivered.
(function () {
  "use strict";
  const bridgeKey = "@VELTRANO_BRIDGE_KEY@";
  // The document's origin, read in this world: the page cannot change what
  // this script sees.
  const documentOrigin = location.origin;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers ? handlers.veltranoBridge : undefined;
  const callEvent = "veltrano-bridge-call";
  const replyEvent = "veltrano-bridge-reply";
  // The page side holds its calls until it hears that this script listens.
  const helloEvent = "veltrano-bridge-hello";
  const readyEvent = "veltrano-bridge-ready";
  const undelivered = "the command bridge could not deliver the call";
  // The native side's bounds (bridge/limits.hpp) and its words for the
  // first, written in when the script is prepared.
  const maxArgumentBytes = @VELTRANO_MAX_ARGUMENT_BYTES@;
  const maxHeadBytes = @VELTRANO_MAX_ENVELOPE_HEAD_BYTES@;
  const argumentsTooLarge = "@VELTRANO_ARGUMENTS_TOO_LARGE@";
  const maxIdentifierBytes = @VELTRANO_MAX_IDENTIFIER_BYTES@;
  const identifierTooLong = "@VELTRANO_IDENTIFIER_TOO_LONG@";
  const servicePrefix = "plugin:";

  // Whether `text` takes more than `limit` bytes as UTF-8, counted no
  // further than needed.
  function longerThan(text, limit) {
    const units = text.length;
    if (units > limit) return true;  // a code unit is at least one byte
    if (units * 3 <= limit) return false;  // and at most three
    let bytes = 0;
    for (let i = 0; i < units && bytes <= limit; i++) {
      const unit = text.charCodeAt(i);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < units &&
                 (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        bytes += 4;
        i++;
      } else {
        bytes += 3;
      }
    }
    return bytes > limit;
  }

  // The native side's answer to arguments above the bound: an argument
  // error naming the command, or, for an identifier that names no service
  // command, the refusal every such identifier gets.
  function tooLarge(identifier) {
    if (identifier.slice(0, servicePrefix.length) !== servicePrefix) {
      return "Command " + identifier + " not found";
    }
    const bar = identifier.indexOf("|", servicePrefix.length);
    const command = bar < 0 ? "" : identifier.slice(bar + 1);
    return "invalid args for command `" + command + "`: " + argumentsTooLarge;
  }

  function answer(id, envelope) {
    window.dispatchEvent(new CustomEvent(replyEvent, {
      detail: JSON.stringify({ id: id, envelope: envelope }),
    }));
  }

  function refusal(text) {
    return JSON.stringify({ ok: false, error: text });
  }

  window.addEventListener(callEvent, function (event) {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch (e) {
      return;
    }
    if (call === null || typeof call !== "object" || !Number.isSafeInteger(call.id) ||
        typeof call.cmd !== "string" || typeof call.args !== "string" ||
        (call.call !== undefined && typeof call.call !== "string")) {
      return;
    }
    if (!handler) {
      answer(call.id, refusal("the command bridge is not available in this page"));
      return;
    }
    if (longerThan(call.cmd, maxIdentifierBytes)) {
      answer(call.id, refusal(identifierTooLong));
      return;
    }
    if (longerThan(call.args, maxArgumentBytes)) {
      answer(call.id, refusal(tooLarge(call.cmd)));
      return;
    }
    const head = { cmd: call.cmd, origin: documentOrigin, key: bridgeKey };
    if (call.call !== undefined) head.call = call.call;
    // JSON text holds no raw line break: the first one ends the head.
    const headText = JSON.stringify(head);
    if (longerThan(headText, maxHeadBytes)) {
      answer(call.id, refusal(undelivered));
      return;
    }
    handler.postMessage(headText + "\n" + call.args).then(function (reply) {
      answer(call.id, typeof reply === "string" ? reply : refusal(undelivered));
    }, function () {
      answer(call.id, refusal(undelivered));
    });
  }, true);

  function ready() {
    window.dispatchEvent(new CustomEvent(readyEvent));
  }
  window.addEventListener(helloEvent, ready, true);
  ready();
})();
