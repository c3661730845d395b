// The page side of the command bridge. Injected first, at document start,
// into every document of a window's top frame, before any script of the
// page. It offers window.__VELTRANO_BRIDGE__ with invoke() and channel().
//
// The key below is this run's bridge key. It lives only in this closure:
// no function the page can reach contains it in its source text, and every
// object that carries it to the transport has no prototype, so a getter a
// page plants on Object.prototype never sees it.
//
// How calls travel is the backend's choice, written in when the script is
// prepared. Where the web view copies a request's whole body into the
// application before anything of ours could judge it (WebKitGTK), every
// call goes as a message from the first on, and the ipc scheme does not
// exist. Elsewhere calls go as requests on the ipc scheme, and as messages
// where the page does not allow that scheme. Messages go through the
// bridge's sender, a script of its own world (bridge_sender.js) that alone
// can reach the native message handler and that adds the key itself: this
// script hands it the call as a DOM event that carries no key.
//
// A request that fails is sent again as a message, named as the request
// was: a page's policy can switch requests off after the first one went
// out (a <meta> tag applies once the parser reaches it), and such a
// request never left the page. The native side remembers the names of the
// requests that arrived and runs the resent call only if its request
// never did, so no call is lost and none runs twice.
(function () {
  "use strict";
  const bridgeKey = "@VELTRANO_BRIDGE_KEY@";

  // Captured now, before any script of the page can replace them: those
  // the page-world sender captures too, then this script's own.
  // @include "page/captured.js"
  const freeze = Object.freeze;
  const PromiseCtor = Promise;
  const then = Promise.prototype.then;
  const encode = encodeURIComponent;
  const toText = String;
  const pageFetch = window.fetch;
  const responseText = Response.prototype.text;
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const mapDelete = Map.prototype.delete;
  const arrayPush = Array.prototype.push;

  // The bounds on a call and the UTF-8 count that judges them, shared with
  // bridge_sender.js.
  // @include "page/size_refusal.js"
  // Written in when the script is prepared: the backend's transport.
  const requestsFirst = @VELTRANO_REQUESTS_FIRST@;

  const endpoint = "ipc://localhost/";
  const channelPrefix = "__CHANNEL__:";
  // @include "page/events.js"
  // Refusals made here, before the native side sees the call.
  const texts = freeze({
    __proto__: null,
    identifier: "the command identifier cannot be read as a text",
    undelivered: "the command bridge could not deliver the call",
    reply: "the command bridge received a reply it cannot read",
  });

  // Whether requests on the ipc scheme reach the native side from this
  // document: learnt once, from a request that runs no command, so that a
  // call is never sent twice (a failed request may have run its command).
  let requestsReach = null;
  // Set once requests do not reach the native side, or from the start
  // where the backend takes none: every later call goes as a message.
  let useMessages = !requestsFirst;
  const callbacks = new MapCtor();
  let nextChannel = 1;
  const waiting = new MapCtor();
  let nextCall = 1;
  // Calls are named "<document token>:<number>", the token drawn for this
  // document so that a departing page's names never meet the next one's.
  // @include "page/document_token.js"
  let nextName = 1;
  // Messages wait here until the sender says it is listening: the scripts
  // of both worlds run at document start, in an order of the web view's,
  // and a call made meanwhile (a service script's first query) would
  // otherwise be dispatched to nobody.
  let senderReady = false;
  const unsent = [];

  // JSON.stringify writes a lone surrogate as an escape "\udXXX" (lower
  // case), which no JSON reader turns into valid Unicode. Each becomes
  // U+FFFD, as TextEncoder does with the lone surrogates themselves.
  function wellFormedJson(text) {
    let out = "";
    let from = 0;
    let at = apply(indexOf, text, ["\\ud", 0]);
    while (at >= 0) {
      const next = apply(charCodeAt, text, [at + 3]);
      // "8".."9" or "a".."f": a surrogate; an even run of backslashes
      // before the match means the backslash starts an escape.
      let backslashes = 0;
      while (at - 1 - backslashes >= 0 && apply(charCodeAt, text, [at - 1 - backslashes]) === 92) {
        backslashes++;
      }
      if (backslashes % 2 === 0 && ((next >= 56 && next <= 57) || (next >= 97 && next <= 102))) {
        out += apply(slice, text, [from, at]) + "\\ufffd";
        from = at + 6;
      }
      at = apply(indexOf, text, ["\\ud", at + 1]);
    }
    return from === 0 ? text : out + apply(slice, text, [from]);
  }

  // The identifier as well-formed text; throws when it cannot be a text.
  function identifierOf(command) {
    return parse(wellFormedJson(stringify(toText(command))));
  }

  // The arguments as well-formed JSON text; "" when they serialise to
  // nothing or cannot be serialised (cycles, BigInt, a throwing toJSON):
  // the native side answers that with an argument error.
  function argumentsText(args) {
    let text;
    try {
      text = stringify(args === undefined ? {} : args);
    } catch (e) {
      return "";
    }
    return typeof text === "string" ? wellFormedJson(text) : "";
  }

  function reachesNative() {
    if (requestsReach === null) {
      requestsReach = new PromiseCtor(function (resolve) {
        // A preflight-style request: the native side answers it without
        // running anything.
        const init = { __proto__: null, method: "OPTIONS" };
        apply(then, apply(pageFetch, window, [endpoint, init]), [
          function () { resolve(true); },
          function () { resolve(false); },
        ]);
      });
    }
    return requestsReach;
  }

  // `resentName`: the name of a call whose request failed.
  function byMessage(identifier, body, resolve, reject, resentName) {
    const id = nextCall++;
    apply(mapSet, waiting, [id, { __proto__: null, resolve: resolve, reject: reject }]);
    const detail = '{"id":' + id + ',"cmd":' + stringify(identifier) + ',"args":' +
      stringify(body) + (resentName === undefined ? "" : ',"call":' + stringify(resentName)) +
      "}";
    if (senderReady) {
      toSender(detail);
    } else {
      apply(arrayPush, unsent, [detail]);
    }
  }

  function toSender(detail) {
    apply(dispatch, window, [new CustomEventCtor(callEvent, { __proto__: null, detail: detail })]);
  }

  function onReady() {
    if (senderReady) return;
    senderReady = true;
    for (let i = 0; i < unsent.length; i++) toSender(unsent[i]);
    unsent.length = 0;
  }

  function onReply(event) {
    let reply;
    try {
      reply = parse(apply(eventDetail, event, []));
    } catch (e) {
      return;
    }
    if (reply === null || typeof reply !== "object" || !isSafeInteger(reply.id)) return;
    const call = apply(mapGet, waiting, [reply.id]);
    if (!call) return;
    apply(mapDelete, waiting, [reply.id]);
    let envelope;
    try {
      envelope = parse(reply.envelope);
    } catch (e) {
      call.reject(texts.reply);
      return;
    }
    if (envelope.ok === true) call.resolve(envelope.value); else call.reject(envelope.error);
  }

  function byRequest(identifier, body, resolve, reject) {
    const name = documentToken + ":" + nextName++;
    // The arguments go in a header of their own, percent-encoded; the
    // native side never reads a request's body.
    const init = {
      __proto__: null,
      method: "POST",
      headers: {
        __proto__: null,
        "Veltrano-Bridge-Key": bridgeKey,
        "Veltrano-Bridge-Arguments": encode(body),
        "Veltrano-Bridge-Call": name,
      },
    };
    apply(then, apply(pageFetch, window, [endpoint + encode(identifier), init]), [
      function (response) {
        // The native side's answer to a call that gets no reply.
        if (response.status === 403) return;
        apply(then, apply(responseText, response, []), [function (text) {
          let value;
          try {
            value = text === "" ? null : parse(text);
          } catch (e) {
            reject(texts.reply);
            return;
          }
          if (response.ok) resolve(value); else reject(value);
        }, function () { reject(texts.undelivered); }]);
      },
      function () {
        // Sent again under the same name: the native side runs it only if
        // the request never arrived. Later calls go as messages.
        useMessages = true;
        byMessage(identifier, body, resolve, reject, name);
      },
    ]);
  }

  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      let identifier;
      try {
        identifier = identifierOf(command);
      } catch (e) {
        reject(texts.identifier);
        return;
      }
      // The native side's one answer to an identifier above its bound, on
      // either transport; sent, it would be copied whole first.
      if (longerThan(identifier, maxIdentifierBytes)) {
        reject(identifierTooLong);
        return;
      }
      // Read now: what the page does to its arguments later does not count.
      const body = argumentsText(args);
      if (longerThan(body, maxArgumentBytes)) {
        reject(tooLarge(identifier));
        return;
      }
      if (useMessages) {
        byMessage(identifier, body, resolve, reject);
        return;
      }
      apply(then, reachesNative(), [function (reaches) {
        if (!reaches) useMessages = true;
        (useMessages ? byMessage : byRequest)(identifier, body, resolve, reject);
      }]);
    });
  }

  function channel(callback) {
    if (typeof callback !== "function") {
      throw new TypeError("channel() needs a callback function");
    }
    const id = nextChannel++;
    apply(mapSet, callbacks, [id, callback]);
    return channelPrefix + id;
  }

  // Called by the native side with each message of a channel, in order.
  function deliver(id, message) {
    if (!isSafeInteger(id)) return;
    const callback = apply(mapGet, callbacks, [id]);
    if (callback) callback(message);
  }

  // Capturing, and before any listener of the page: a page cannot hide
  // the replies from this script.
  apply(listen, window, [replyEvent, onReply, true]);
  // The sender answers this once it listens, and says so itself when it
  // starts after this script.
  apply(listen, window, [readyEvent, onReady, true]);
  apply(dispatch, window, [new CustomEventCtor(helloEvent)]);

  defineProperty(window, "__VELTRANO_BRIDGE__", {
    value: freeze({ invoke: invoke, channel: channel }),
    enumerable: false, configurable: false, writable: false,
  });
  defineProperty(window, "__VELTRANO_CHANNEL__", {
    value: deliver, enumerable: false, configurable: false, writable: false,
  });
})();
