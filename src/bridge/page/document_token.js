  // Part page/document_token.js (// @include): this document's token, 16
  // hexadecimal digits drawn for it when the script starts.
  // @include "captured.js"
  const documentToken = (function () {
    const words = apply(randomValues, pageCrypto, [new Uint32Array(2)]);
    let token = "";
    for (let i = 0; i < 2; i++) {
      token += apply(padStart, apply(toHex, words[i], [16]), [8, "0"]);
    }
    return token;
  })();
