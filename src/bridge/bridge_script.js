// The page side of the command bridge. Injected first, at document start,
// into every document of a window's top frame, before any script of the
// page. It offers window.__VELTRANO_BRIDGE__ with invoke() and channel().
//
// The key below is this run's bridge key. It lives only in this closure:
// no function the page can reach contains it in its source text, and every
// object that carries it to the transport has no prototype, so a getter a
// page plants on Object.prototype never sees it.
(function () {
  "use strict";
  const bridgeKey = "@VELTRANO_BRIDGE_KEY@";
  // The document's own origin as it was when this script ran; the message
  // transport sends it along (the request transport's Origin header does
  // the same job there).
  const documentOrigin = location.origin;

  // Captured now, before any script of the page can replace them.
  const apply = Reflect.apply;
  const defineProperty = Object.defineProperty;
  const freeze = Object.freeze;
  const PromiseCtor = Promise;
  const then = Promise.prototype.then;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const toText = String;
  const isSafeInteger = Number.isSafeInteger;
  const pageFetch = window.fetch;
  const responseText = Response.prototype.text;
  const MapCtor = Map;
  const mapGet = Map.prototype.get;
  const mapSet = Map.prototype.set;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const messageHandler = handlers ? handlers.veltranoBridge : undefined;
  const postMessage = messageHandler ? messageHandler.postMessage : undefined;

  const endpoint = "ipc://localhost/";
  const channelPrefix = "__CHANNEL__:";
  // Set once a request on the ipc scheme has failed in this document: every
  // later call goes through the message handler.
  let useMessages = false;
  const callbacks = new MapCtor();
  let nextChannel = 1;

  function argumentsText(args) {
    return stringify(args === undefined ? {} : args);
  }

  function byMessage(command, args) {
    if (typeof postMessage !== "function") {
      return new PromiseCtor(function (resolve, reject) {
        reject("the command bridge is not available in this page");
      });
    }
    // Built by concatenation so that no object holding the key exists.
    const message = '{"cmd":' + stringify(toText(command)) + ',"origin":' +
      stringify(documentOrigin) + ',"key":"' + bridgeKey + '","args":' +
      argumentsText(args) + "}";
    return new PromiseCtor(function (resolve, reject) {
      apply(then, apply(postMessage, messageHandler, [message]), [function (reply) {
        const envelope = parse(reply);
        if (envelope.ok) resolve(envelope.value); else reject(envelope.error);
      }, reject]);
    });
  }

  function byRequest(command, args) {
    const body = argumentsText(args);
    const init = {
      __proto__: null,
      method: "POST",
      body: body,
      headers: {
        __proto__: null,
        "Content-Type": "application/json",
        "Veltrano-Bridge-Key": bridgeKey,
      },
    };
    return new PromiseCtor(function (resolve, reject) {
      apply(then, apply(pageFetch, window, [endpoint + encode(toText(command)), init]), [
        function (response) {
          // The native side's answer to a call that gets no reply.
          if (response.status === 403) return;
          apply(then, apply(responseText, response, []), [function (text) {
            const value = text === "" ? null : parse(text);
            if (response.ok) resolve(value); else reject(value);
          }, reject]);
        },
        function () {
          // The request never reached the native side (for example a
          // content security policy without ipc:): switch transports.
          useMessages = true;
          apply(then, byMessage(command, args), [resolve, reject]);
        },
      ]);
    });
  }

  function invoke(command, args) {
    return useMessages ? byMessage(command, args) : byRequest(command, args);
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

  defineProperty(window, "__VELTRANO_BRIDGE__", {
    value: freeze({ invoke: invoke, channel: channel }),
    enumerable: false, configurable: false, writable: false,
  });
  defineProperty(window, "__VELTRANO_CHANNEL__", {
    value: deliver, enumerable: false, configurable: false, writable: false,
  });
})();
