(function () { "use strict";
// The page's standard Notification interface, replaced at document start so
// that every notification of the page reaches the native "notification"
// service. Permission is the desktop's to give: the page is told "granted"
// once the native side has answered, and it is never asked.

// Captured now: the bridge script runs before this one, and a page that
// later swaps the global cannot redirect these calls.
const bridge = window.__VELTRANO_BRIDGE__;
const bridgeInvoke = bridge && bridge.invoke;
const apply = Reflect.apply;
const freeze = Object.freeze;

function invoke(command, args) {
  if (typeof bridgeInvoke !== "function") {
    return Promise.reject(new Error("the command bridge is not available"));
  }
  return apply(bridgeInvoke, bridge, ["plugin:notification|" + command, args]);
}

let permissionValue = "default";
// Raised only while this script itself writes the permission.
let updating = false;

function setPermission(value) {
  updating = true;
  try {
    window.Notification.permission = value;
  } finally {
    updating = false;
  }
}

function Notification(title, options) {
  const o = options || {};
  // On the caller's own object: a frozen one makes this throw a TypeError,
  // so the same options never send a second notification.
  o.title = title;
  freeze(o);
  // Not awaited: the constructor returns at once, and a refusal stays
  // unhandled as the page's own.
  invoke("notify", { options: o });
}

window.Notification = Notification;

Notification.requestPermission = function () {
  return invoke("request_permission", {}).then(function (answer) {
    setPermission(answer === "prompt" || answer === "prompt-with-rationale" ? "default" : answer);
    return answer;
  });
};

Object.defineProperty(Notification, "permission", {
  enumerable: true,
  configurable: false,
  get: function () {
    return permissionValue;
  },
  set: function (value) {
    if (!updating) {
      throw new Error("Readonly property");
    }
    permissionValue = value;
  },
});

// The initial query; a refusal leaves "default" and is not handled.
(permissionValue !== "default"
  ? Promise.resolve(permissionValue === "granted")
  : invoke("is_permission_granted", {})
).then(function (granted) {
  if (granted === null || granted === undefined) {
    setPermission("default");
  } else {
    setPermission(granted ? "granted" : "denied");
  }
});
})();
