// The same line protocol as url_tool, answered by Node's built-in URL, for
// differential checks: node node_url.js < requests.jsonl
"use strict";
const readline = require("readline");
const fields = ["href", "origin", "protocol", "username", "password", "host", "hostname",
                "port", "pathname", "search", "hash"];
const rl = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
rl.on("line", (line) => {
  if (!line) return;
  const request = JSON.parse(line);
  let u;
  try {
    u = request.base == null ? new URL(request.input) : new URL(request.input, request.base);
  } catch {
    process.stdout.write(JSON.stringify({ failure: true }) + "\n");
    return;
  }
  const out = {};
  for (const f of fields) out[f] = u[f];
  process.stdout.write(JSON.stringify(out) + "\n");
});
