  // Part page/captured.js (// @include): the built-ins both scripts of the
  // page's own world use (bridge_script.js and bridge_page_sender.js),
  // captured when the script starts, before any script of the page can
  // replace them.
  // @include "captured_text.js"
  const defineProperty = Object.defineProperty;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isSafeInteger = Number.isSafeInteger;
  const CustomEventCtor = CustomEvent;
  const eventDetail = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const listen = EventTarget.prototype.addEventListener;
  const randomValues = Crypto.prototype.getRandomValues;
  const pageCrypto = window.crypto;
  const toHex = Number.prototype.toString;
  const padStart = String.prototype.padStart;
