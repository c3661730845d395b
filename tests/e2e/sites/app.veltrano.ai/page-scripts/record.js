// What the page's own click handlers see, for tests/e2e/test_page_scripts.py.
// The document listener runs in the bubble phase, after the application's
// capturing listener; the window listener is registered after the
// application's own window listener and so runs last of all.
(function () {
  "use strict";
  let seen = null;
  document.addEventListener("click", (event) => {
    seen = {
      target: event.target.id || event.target.nodeName,
      trusted: event.isTrusted,
      ctrl: event.ctrlKey, shift: event.shiftKey, alt: event.altKey,
      cancelledBeforePage: event.defaultPrevented,
    };
  });
  window.addEventListener("click", (event) => {
    if (!seen) return;
    __rig.beacon("clicked", Object.assign(seen, { cancelledAtEnd: event.defaultPrevented }));
    seen = null;
  });

  // window.open from a real click, with the arguments a test left in
  // window.__openArgs; reports what it returned.
  const button = document.getElementById("open");
  if (!button) return;
  button.addEventListener("click", () => {
    const side = document.getElementById("side");
    let returned, threw = null;
    try {
      const result = window.open(...window.__openArgs);
      returned = result === null ? "null"
        : side && result === side.contentWindow ? "side frame"
        : result === window ? "this window" : typeof result;
    } catch (error) {
      threw = "" + error;
    }
    __rig.beacon("opened", { returned, threw });
  });
})();
