// An independent implementation of the stored formats, on Node's crypto module, to check the page's.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from "node:crypto";

export const VERIFIER_TEXT = "arvelo-verify-v1";

export function passwordKey(password, saltBase64, iterations) {
  return pbkdf2Sync(Buffer.from(password, "utf8"), Buffer.from(saltBase64, "base64"), iterations, 32, "sha256");
}

export function decrypt(key, payload) {
  const iv = Buffer.from(payload.iv, "base64");
  const data = Buffer.from(payload.data, "base64");
  const decipher = createDecipheriv("aes-256-gcm", key, iv);
  decipher.setAuthTag(data.subarray(data.length - 16));
  return Buffer.concat([decipher.update(data.subarray(0, data.length - 16)), decipher.final()]).toString("utf8");
}

export function encrypt(key, text) {
  const iv = randomBytes(12);
  const cipher = createCipheriv("aes-256-gcm", key, iv);
  const data = Buffer.concat([cipher.update(Buffer.from(text, "utf8")), cipher.final(), cipher.getAuthTag()]);
  return { iv: iv.toString("base64"), data: data.toString("base64") };
}

// The stored state, decrypted from the authentication record with the password alone.
export function decryptStoredState(auth, payload, password) {
  const key = passwordKey(password, auth.salt, auth.iterations ?? 250000);
  const dataKey = auth.dataKey ? Buffer.from(decrypt(key, auth.dataKey), "base64") : key;
  return JSON.parse(decrypt(dataKey, payload));
}

// A record of the first version: the state encrypted directly under the password key.
export function versionOneStorage(password, state, iterations = 250000) {
  const salt = randomBytes(16).toString("base64");
  const key = passwordKey(password, salt, iterations);
  return {
    auth: { salt, verifier: encrypt(key, VERIFIER_TEXT) },
    payload: encrypt(key, JSON.stringify(state)),
  };
}

// A record of the second version with a chosen iteration count.
export function versionTwoStorage(password, state, iterations, extra = {}) {
  const salt = randomBytes(16).toString("base64");
  const key = passwordKey(password, salt, iterations);
  const dataKey = randomBytes(32);
  return {
    auth: {
      version: 2,
      kdf: "PBKDF2-SHA-256",
      iterations,
      salt,
      verifier: encrypt(key, VERIFIER_TEXT),
      dataKey: encrypt(key, dataKey.toString("base64")),
      dataKeyFingerprint: "",
      ...extra,
    },
    payload: encrypt(dataKey, JSON.stringify(state)),
    dataKey,
  };
}

// The stored texts of a page once the save pipeline has written what waited in it (its delay is 180 ms): the
// stored state must stay the same over `quietReads` further reads a quarter of a second apart.
export async function settledRecords(page, { quietReads = 1 } = {}) {
  const read = () => page.evaluate(() => ({
    auth: localStorage.getItem("stundenwacht-auth-v1"),
    payload: localStorage.getItem("stundenwacht-encrypted-state-v1"),
  }));
  let previous = await read();
  for (let i = 0; i < 40; i++) {
    await page.waitForTimeout(250);
    const current = await read();
    if (current.payload === previous.payload && i >= quietReads) return current;
    previous = current;
  }
  return previous;
}

// The state record a page has stored, decrypted here with the password once it is settled.
export async function storedStateOf(page, password) {
  const { auth, payload } = await settledRecords(page);
  return decryptStoredState(JSON.parse(auth), JSON.parse(payload), password);
}
