// Runs at document start in every document of the main window's top frame,
// before any script of the page. It tells the page that it runs in the
// desktop application and sends addresses that leave the application to the
// native side as link-routing navigations, which the navigation policy
// refuses and opens outside; the page itself never moves.
(function () {
  "use strict";
  // Captured now, before the page can replace them.
  const pageOpen = window.open;
  const apply = Reflect.apply;
  const encode = encodeURIComponent;
  const URLCtor = URL;
  const toText = String;
  const routingPrefix = "veltrano-open:";

  function out(address) {
    location.href = routingPrefix + encode(address);
  }

  window.__VELTRANO_DESKTOP = true;

  window.open = function open(u) {
    if (!u || toText(u) === "about:blank") {
      return apply(pageOpen, window, arguments);
    }
    try {
      out(new URLCtor(toText(u), location.href).href);
    } catch (error) {
      // Not an address: nothing opens.
    }
    return null;
  };

  document.addEventListener(
    "click",
    function (event) {
      const target = event.target;
      if (!target || typeof target.closest !== "function") return;
      const anchor = target.closest("a[href]");
      if (!anchor || anchor.hasAttribute("download")) return;
      let address;
      try {
        address = new URLCtor(anchor.href, location.href);
      } catch (error) {
        return;
      }
      if (address.protocol === "blob:" || address.protocol === "data:") return;
      if (anchor.target === "_blank" || address.origin !== location.origin) {
        event.preventDefault();
        out(address.href);
      }
    },
    true
  );
})();
