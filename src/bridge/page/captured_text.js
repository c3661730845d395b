  // Part page/captured_text.js (// @include): the text built-ins the
  // bridge's scripts use, captured when the script starts, before any script
  // of the page can replace them.
  const apply = Reflect.apply;
  const indexOf = String.prototype.indexOf;
  const slice = String.prototype.slice;
  const charCodeAt = String.prototype.charCodeAt;
