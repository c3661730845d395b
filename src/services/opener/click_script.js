// Link clicks that ask for another window: a bubble-phase listener on
// `window`, so it runs after the page integration script's capturing
// listener and after the page's own handlers. It hands such links to the
// opener's command, which the access rules grant to no page, so the click
// ends cancelled with nothing opened.
(function () {
  "use strict";
  const URLCtor = URL;
  const schemes = ["http:", "https:", "mailto:", "tel:"];

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const anchor = event.composedPath().find(function (node) {
      return typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A";
    });
    if (!anchor || !anchor.href || (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey)) {
      return;
    }
    const address = new URLCtor(anchor.href);
    if (schemes.includes(address.protocol)) {
      event.preventDefault();
      const bridge = window.__VELTRANO_BRIDGE__;
      if (bridge && typeof bridge.invoke === "function") {
        bridge.invoke("plugin:opener|open_url", { url: address.href }).catch(function () {});
      }
    }
  });
})();
