// The sender half of the command bridge's message transport where the web
// view has no script worlds of its own (WKWebView before macOS 11). It
// stands in for bridge_sender.js, with the same events: the page side
// (bridge_script.js) hands it each call as a DOM event whose detail is a
// text {"id", "cmd", "args"[, "call"]}, and takes the reply envelope back
// as a DOM event {"id", "envelope"}.
//
// Injected at document start into the top frame's documents, after the
// page side and before any script of the page, in the page's own world:
// there every script and frame can reach the native message handler, so
// what keeps them out is the key, which this script keeps in its closure
// as the page side does. Everything it uses is captured before the page
// runs, and the object that carries the key has no prototype, so a toJSON
// or a getter the page plants never sees it.
//
// The handler cannot reply, so each text posted names where its answer
// goes: this document's token, ":" and the call's number, a line break,
// then the envelope bridge_sender.js posts (bridge/page_world_message.hpp).
// The native side answers by calling the function defined below with that
// reference and the envelope, or null when it could not read the call; an
// answer under another document's token is not this document's.
(function () {
  "use strict";
  const bridgeKey = "@VELTRANO_BRIDGE_KEY@";
  const documentOrigin = location.origin;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers ? handlers.veltranoBridge : undefined;
  const post = handler ? handler.postMessage : undefined;
  // @include "page/captured.js"
  // @include "page/events.js"
  const undelivered = "the command bridge could not deliver the call";
  // The native side's bound on the head line (bridge/limits.hpp): a longer
  // identifier is not sent at all.
  const maxHeadBytes = @VELTRANO_MAX_ENVELOPE_HEAD_BYTES@;

  // @include "page/document_token.js"

  function answer(id, envelope) {
    const detail = stringify({ __proto__: null, id: id, envelope: envelope });
    apply(dispatch, window, [new CustomEventCtor(replyEvent, { __proto__: null, detail: detail })]);
  }

  function refusal(text) {
    return stringify({ __proto__: null, ok: false, error: text });
  }

  function reply(reference, envelope) {
    if (typeof reference !== "string") return;
    const colon = apply(indexOf, reference, [":"]);
    if (colon < 0 || apply(slice, reference, [0, colon]) !== documentToken) return;
    let id;
    try {
      id = parse(apply(slice, reference, [colon + 1]));
    } catch (e) {
      return;
    }
    if (!isSafeInteger(id)) return;
    answer(id, typeof envelope === "string" ? envelope : refusal(undelivered));
  }

  apply(listen, window, [callEvent, function (event) {
    let call;
    try {
      call = parse(apply(eventDetail, event, []));
    } catch (e) {
      return;
    }
    if (call === null || typeof call !== "object" || !isSafeInteger(call.id) || call.id < 0 ||
        typeof call.cmd !== "string" || typeof call.args !== "string" ||
        (call.call !== undefined && typeof call.call !== "string")) {
      return;
    }
    if (!post) {
      answer(call.id, refusal("the command bridge is not available in this page"));
      return;
    }
    // A code unit is at least one byte: past the bound whatever it holds.
    if (call.cmd.length > maxHeadBytes) {
      answer(call.id, refusal(undelivered));
      return;
    }
    const head = { __proto__: null, cmd: call.cmd, origin: documentOrigin, key: bridgeKey };
    if (call.call !== undefined) head.call = call.call;
    // JSON text holds no raw line break: the first one ends each line.
    apply(post, handler, [documentToken + ":" + call.id + "\n" + stringify(head) + "\n" +
                          call.args]);
  }, true]);

  // Named in bridge/page_world_message.hpp.
  defineProperty(window, "__VELTRANO_BRIDGE_REPLY__", {
    value: reply, enumerable: false, configurable: false, writable: false,
  });

  function ready() {
    apply(dispatch, window, [new CustomEventCtor(readyEvent)]);
  }
  apply(listen, window, [helloEvent, ready, true]);
  ready();
})();
