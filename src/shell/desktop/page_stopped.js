// The "page stopped" page's one action: load the page that stopped again,
// now, instead of waiting for the application to do it.
"use strict";
document.getElementById("reload-now").addEventListener("click", () => {
  location.href = document.body.dataset.address;
});
