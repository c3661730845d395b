// Link clicks that ask for another window: a bubble-phase listener on
// `window`, so it runs after the page integration script's capturing
// listener and after the page's own handlers. It hands such links to the
// opener's command, which the access rules grant to no page, so the click
// ends cancelled with nothing opened.
(function () {
  "use strict";
  // Captured now, before the page can replace it.
  const URLCtor = URL;

  function isOpenable(protocol) {
    return protocol === "http:" || protocol === "https:" || protocol === "mailto:" ||
      protocol === "tel:";
  }

  function firstAnchor(path) {
    for (let i = 0; i < path.length; i++) {
      const name = path[i].nodeName;
      if (typeof name === "string" && name.toUpperCase() === "A") return path[i];
    }
    return null;
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const anchor = firstAnchor(event.composedPath());
    if (!anchor || !anchor.href || (anchor.target !== "_blank" && !event.ctrlKey && !event.shiftKey)) {
      return;
    }
    // No base: an address that is not absolute throws out of the listener.
    const address = new URLCtor(anchor.href);
    if (!isOpenable(address.protocol)) return;
    event.preventDefault();
    const bridge = window.__VELTRANO_BRIDGE__;
    if (bridge && typeof bridge.invoke === "function") {
      // Neither awaited nor shown: the command is refused to every page.
      bridge.invoke("plugin:opener|open_url", { url: address.href }).catch(function () {});
    }
  });
})();
