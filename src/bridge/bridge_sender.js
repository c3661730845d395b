// The sender half of the command bridge's message transport. Injected at
// document start into the top frame's documents, in a script world of the
// bridge's own: no page script runs in that world, so the page can neither
// see this script's key nor reach the native message handler, which is
// registered in this world only. A frame of any other document (a
// cross-origin iframe included) has no sender at all.
//
// The page side (bridge_script.js) hands over each call as a DOM event
// whose detail is a text {"id", "cmd", "args"}; this script adds the key
// and the document's origin, posts it, and hands back the reply envelope as
// a DOM event {"id", "envelope"}. Any script of the top document can send
// such an event: it could call the bridge directly just as well.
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
  const undelivered = "the command bridge could not deliver the call";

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
        typeof call.cmd !== "string" || typeof call.args !== "string") {
      return;
    }
    if (!handler) {
      answer(call.id, refusal("the command bridge is not available in this page"));
      return;
    }
    const message = JSON.stringify({
      cmd: call.cmd, origin: documentOrigin, key: bridgeKey, args: call.args,
    });
    handler.postMessage(message).then(function (reply) {
      answer(call.id, typeof reply === "string" ? reply : refusal(undelivered));
    }, function () {
      answer(call.id, refusal(undelivered));
    });
  }, true);
})();
