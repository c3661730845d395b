  // Part page/utf8_bytes.js (// @include).
  // @include "captured_text.js"

  // Whether `text` takes more than `limit` bytes as UTF-8, counted no
  // further than needed.
  function longerThan(text, limit) {
    const units = text.length;
    if (units > limit) return true;  // a code unit is at least one byte
    if (units * 3 <= limit) return false;  // and at most three
    let bytes = 0;
    for (let i = 0; i < units && bytes <= limit; i++) {
      const unit = apply(charCodeAt, text, [i]);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < units &&
                 (apply(charCodeAt, text, [i + 1]) & 0xfc00) === 0xdc00) {
        bytes += 4;
        i++;
      } else {
        bytes += 3;
      }
    }
    return bytes > limit;
  }
