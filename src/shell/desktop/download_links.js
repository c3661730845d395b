// Runs at document start in every document of the main window's top frame,
// in a script world of the application's own, where no page script runs: it
// names to the native side the address of a link with a "download"
// attribute that is being clicked. The web view hands the navigation that
// follows over as a plain link click; named, it goes to the download
// handling (which saves nothing) and not to the navigation policy, which
// would load a same-origin address in the window and open an outside one in
// the browser. The listener is the first on the window in the capture phase,
// so no page handler can keep it from the click.
(function () {
  "use strict";
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers ? handlers.veltranoDownloadLink : undefined;
  // The native side's bound (shell/desktop/download_links.hpp), written in
  // when the script is prepared; a longer address is not named.
  const maxAddressLength = @VELTRANO_MAX_ADDRESS_BYTES@;
  if (!handler) return;

  window.addEventListener(
    "click",
    function (event) {
      const target = event.target;
      if (!target || typeof target.closest !== "function") return;
      // The link the click activates is the innermost one around the target.
      const link = target.closest("a[href], area[href]");
      if (!link || !link.hasAttribute("download")) return;
      const address = link.href;
      // An SVG link's href is no text; its address is not one to name.
      if (typeof address !== "string" || address.length > maxAddressLength) return;
      handler.postMessage(address);
    },
    true
  );
})();
