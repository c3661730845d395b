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
  // @include "page/events.js"
  const undelivered = "the command bridge could not deliver the call";
  // The native side's bound on the head line (bridge/limits.hpp), written
  // in when the script is prepared.
  const maxHeadBytes = @VELTRANO_MAX_ENVELOPE_HEAD_BYTES@;

  // The bounds on a call and the UTF-8 count that judges them, shared with
  // bridge_script.js. In this world no page script can replace a built-in:
  // the part's captured ones are the built-ins themselves.
  // @include "page/size_refusal.js"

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
