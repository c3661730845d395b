// Served on every test host at /__rig/probe.js; a test page loads it as its
// first script. It reports what the page sees to /__beacon on the page's own
// host and runs the scripts a test sends through /__rig/cmd, so a test can
// read and act on the page without anything built into the application.
(function () {
  "use strict";
  const isTop = window === window.top;
  const doc = Math.random().toString(36).slice(2, 10);
  // The desktop flag as this document found it before its own scripts ran.
  const flagAtStart = flagValue();

  function flagValue() {
    const v = window.__VELTRANO_DESKTOP;
    return v === undefined ? "undefined" : v;
  }

  function facts() {
    return {
      doc, top: isTop, href: location.href, flagAtStart, flag: flagValue(),
      innerWidth: window.innerWidth, innerHeight: window.innerHeight,
      historyLength: history.length, title: document.title,
      readyState: document.readyState,
    };
  }

  function beacon(event, extra) {
    const body = JSON.stringify(Object.assign(facts(), { event }, extra || {}));
    return fetch("/__beacon", {
      method: "POST", body, keepalive: true,
      headers: { "Content-Type": "application/json" },
    }).catch(() => {});
  }

  function describe(error) {
    return error && error.stack ? String(error) + "\n" + error.stack : String(error);
  }

  async function serveCommands() {
    for (;;) {
      let command = null;
      try {
        const r = await fetch("/__rig/cmd?top=" + (isTop ? 1 : 0) + "&doc=" + doc,
                              { cache: "no-store" });
        if (r.status === 200) command = await r.json();
      } catch (e) {
        await new Promise((done) => setTimeout(done, 300));
        continue;
      }
      if (!command) continue;
      if (command.after_reply) {
        // An action that may end this document (navigation, reload): answer
        // first, or the answer would be lost with the document.
        await fetch("/__rig/result", {
          method: "POST", body: JSON.stringify({ id: command.id, ok: true, value: null }),
        }).catch(() => {});
        setTimeout(() => (0, eval)(command.js), 0);
        continue;
      }
      let result;
      try {
        // Indirect eval: the script runs in the page's global scope.
        const value = await (0, eval)(command.js);
        result = { id: command.id, ok: true, value: value === undefined ? null : value };
      } catch (e) {
        result = { id: command.id, ok: false, error: describe(e) };
      }
      let text;
      try { text = JSON.stringify(result); } catch (e) {
        text = JSON.stringify({ id: command.id, ok: false, error: "unserialisable: " + e });
      }
      await fetch("/__rig/result", { method: "POST", body: text }).catch(() => {});
    }
  }

  window.__rig = { beacon, facts, doc };
  beacon("script");
  let resizeTimer = 0;
  window.addEventListener("resize", () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => beacon("resize"), 100);
  });
  window.addEventListener("load", () => {
    beacon("load");
    serveCommands();
  });
})();
