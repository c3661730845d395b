// Runs at document start in every document of the main window's top frame,
// before any script of the page. It tells the page that it runs in the
// desktop application and sends addresses that leave the application to the
// native side as link-routing navigations, which the navigation policy
// refuses and opens outside; the page itself never moves.
(function () {
  "use strict";
  // Captured now: the page may replace its own copies later, and a routed
  // address must still be parsed and encoded as the navigation policy expects.
  const apply = Reflect.apply;
  const encode = encodeURIComponent;
  const URLCtor = URL;
  const toText = String;
  const routingPrefix = "veltrano-open:";

  function out(address) {
    location.href = routingPrefix + encode(address);
  }

  // A javascript: address is script for this page, not a place: handed to
  // the system opener it would start a browser and the page's own script
  // would never run.
  function runsInPage(address) {
    return address.protocol === "javascript:";
  }

  window.__VELTRANO_DESKTOP = true;

  const pageOpen = window.open;
  window.open = function open(u) {
    // No address, or the blank page, is the page's own business: the web
    // view's new-window handling decides, with the arguments as given.
    if (!u || toText(u) === "about:blank") {
      return apply(pageOpen, window, arguments);
    }
    try {
      // Against the document's address, not document.baseURI: a <base>
      // element must not change where a window-open goes.
      const address = new URLCtor(toText(u), location.href);
      if (!runsInPage(address)) out(address.href);
    } catch (error) {
      // Not an address: nothing opens, and the caller sees no error.
    }
    return null;
  };

  // Capture phase on document: before the page's own handlers, which still
  // run, since the event is never stopped.
  document.addEventListener(
    "click",
    function (event) {
      const target = event.target;
      if (!target || typeof target.closest !== "function") return;
      const anchor = target.closest("a[href]");
      // A download stays with the web view's download handling.
      if (!anchor || anchor.hasAttribute("download")) return;
      let address;
      try {
        address = new URLCtor(anchor.href, location.href);
      } catch (error) {
        return;
      }
      if (address.protocol === "blob:" || address.protocol === "data:" || runsInPage(address)) {
        return;
      }
      // Serialised origins: an opaque one ("null", mailto: or tel:) never
      // equals the page's, so such links always leave.
      if (anchor.target === "_blank" || address.origin !== location.origin) {
        event.preventDefault();
        out(address.href);
      }
    },
    true
  );
})();
