// The stored records of the window tests, sealed and opened by the same independent implementation of the
// formats that the browser tests use (Node's crypto), for a test that is not written in JavaScript.
//   node window-storage.mjs seal <request.json   request {password, state} → {auth, payload} as stored texts
//   node window-storage.mjs open <request.json   request {password, auth, payload} → the state record
import { readFileSync } from "node:fs";
import { decryptStoredState, versionTwoStorage } from "../e2e/nodecrypto.mjs";

const request = JSON.parse(readFileSync(0, "utf8"));
const command = process.argv[2];
if (command === "seal") {
  const { auth, payload } = versionTwoStorage(request.password, request.state, 250000);
  process.stdout.write(JSON.stringify({ auth: JSON.stringify(auth), payload: JSON.stringify(payload) }));
} else if (command === "open") {
  process.stdout.write(JSON.stringify(decryptStoredState(JSON.parse(request.auth), JSON.parse(request.payload), request.password)));
} else {
  process.stderr.write("usage: window-storage.mjs seal|open <request.json\n");
  process.exit(2);
}
