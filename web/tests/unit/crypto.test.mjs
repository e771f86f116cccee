// Crypto primitives and the authentication record, checked against node:crypto as an independent reader.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import nodeCrypto from "node:crypto";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");

const C = await import(pathToFileURL(join(build, "js/app/crypto.js")).href);

const FAST_ITERATIONS = 1000;

// AES-256-GCM with the tag appended to the ciphertext, no additional data.
function nodeDecrypt(rawKey, payload) {
  const iv = Buffer.from(payload.iv, "base64");
  const sealed = Buffer.from(payload.data, "base64");
  const decipher = nodeCrypto.createDecipheriv("aes-256-gcm", rawKey, iv);
  decipher.setAuthTag(sealed.subarray(sealed.length - 16));
  return Buffer.concat([decipher.update(sealed.subarray(0, sealed.length - 16)), decipher.final()]).toString("utf8");
}

function nodeEncrypt(rawKey, text) {
  const iv = nodeCrypto.randomBytes(12);
  const cipher = nodeCrypto.createCipheriv("aes-256-gcm", rawKey, iv);
  const body = Buffer.concat([cipher.update(text, "utf8"), cipher.final()]);
  return { iv: iv.toString("base64"), data: Buffer.concat([body, cipher.getAuthTag()]).toString("base64") };
}

function flipByte(base64, index) {
  const bytes = Buffer.from(base64, "base64");
  bytes[index] ^= 0x01;
  return bytes.toString("base64");
}

test("stored names and cryptographic constants", () => {
  assert.deepEqual(
    [C.STORAGE_KEY, C.AUTH_META_KEY, C.ENCRYPTED_STATE_KEY, C.SYSTEM_NOTICES_KEY, C.ENCRYPTED_BACKUP_TYPE],
    [
      "stundenwacht-state-v1",
      "stundenwacht-auth-v1",
      "stundenwacht-encrypted-state-v1",
      "stundenwacht-system-notices-v1",
      "stundenwacht-encrypted-backup-v1",
    ],
  );
  assert.deepEqual(
    [C.PBKDF2_LEGACY_ITERATIONS, C.PBKDF2_DEFAULT_ITERATIONS, C.PBKDF2_MAX_IMPORT_ITERATIONS],
    [250000, 600000, 1200000],
  );
  assert.deepEqual([C.SALT_LENGTH, C.DATA_KEY_LENGTH, C.IV_LENGTH], [16, 32, 12]);
  // Every stored record holds this text encrypted: it must stay exactly as it is.
  assert.equal(C.VERIFIER_TEXT, "arvelo-verify-v1");
  assert.equal(C.VERIFIER_TEXT.length, 16);
  assert.match(C.VERIFIER_TEXT, /^[\x20-\x7e]{16}$/);
});

test("Base64 matches the standard alphabet with padding, in both directions", () => {
  // RFC 4648 test vectors plus bytes that need "+" and "/".
  const cases = ["", "f", "fo", "foo", "foob", "fooba", "foobar"].map((text) => Buffer.from(text));
  cases.push(Buffer.from([0xfb, 0xff, 0xbf, 0x00, 0x80]));
  for (const bytes of cases) {
    const text = C.bytesToBase64(new Uint8Array(bytes));
    assert.equal(text, bytes.toString("base64"));
    assert.deepEqual(Buffer.from(C.base64ToBytes(text)), bytes);
  }
  assert.equal(C.bytesToBase64(new Uint8Array([0xfb, 0xff])), "+/8=");
});

test("Base64 handles inputs far larger than the call stack allows for one spread", () => {
  const bytes = new Uint8Array(nodeCrypto.randomBytes(3 * 1024 * 1024 + 1));
  const text = C.bytesToBase64(bytes);
  assert.equal(text, Buffer.from(bytes).toString("base64"));
  assert.deepEqual(C.base64ToBytes(text), bytes);
});

test("randomBytes gives the requested length and different bytes each call", () => {
  for (const length of [0, 12, 16, 32, 70000]) {
    const bytes = C.randomBytes(length);
    assert.ok(bytes instanceof Uint8Array);
    assert.equal(bytes.length, length);
  }
  assert.notDeepEqual(C.randomBytes(32), C.randomBytes(32));
  // Beyond the 64 KiB limit of one getRandomValues call, the tail is filled too.
  assert.ok(C.randomBytes(70000).subarray(65536).some((byte) => byte !== 0));
});

test("deriveKey is PBKDF2-HMAC-SHA-256 over UTF-8 into a non-extractable AES-256-GCM key", async () => {
  const password = "Geheimnis-äöü-ß";
  const salt = C.randomBytes(16);
  const key = await C.deriveKey(password, salt, FAST_ITERATIONS);
  assert.equal(key.extractable, false);
  assert.equal(key.algorithm.name, "AES-GCM");
  assert.equal(key.algorithm.length, 256);
  assert.deepEqual([...key.usages].sort(), ["decrypt", "encrypt"]);

  const payload = await C.encryptString(key, "Hallo Welt");
  const rawKey = nodeCrypto.pbkdf2Sync(Buffer.from(password, "utf8"), salt, FAST_ITERATIONS, 32, "sha256");
  assert.equal(nodeDecrypt(rawKey, payload), "Hallo Welt");

  const otherIterations = await C.deriveKey(password, salt, FAST_ITERATIONS + 1);
  await assert.rejects(C.decryptString(otherIterations, payload));
});

test("encryptString and decryptString round-trip and agree with node:crypto", async () => {
  const raw = C.randomBytes(32);
  const key = await C.importAesKey(raw);
  assert.equal(key.extractable, false);
  const texts = ["", "Stundenplan ✓ Größe 😀", JSON.stringify({ entries: "x".repeat(200000) })];
  for (const text of texts) {
    const payload = await C.encryptString(key, text);
    assert.deepEqual(Object.keys(payload).sort(), ["data", "iv"]);
    assert.equal(Buffer.from(payload.iv, "base64").length, 12);
    assert.equal(Buffer.from(payload.data, "base64").length, Buffer.byteLength(text, "utf8") + 16);
    assert.equal(await C.decryptString(key, payload), text);
    assert.equal(nodeDecrypt(Buffer.from(raw), payload), text);
    assert.equal(await C.decryptString(key, nodeEncrypt(Buffer.from(raw), text)), text);
  }
});

test("every encryption draws a fresh IV, also for the same text", async () => {
  const key = await C.importAesKey(C.randomBytes(32));
  const payloads = await Promise.all([1, 2, 3].map(() => C.encryptString(key, "gleicher Zustand")));
  assert.equal(new Set(payloads.map((p) => p.iv)).size, 3);
  assert.equal(new Set(payloads.map((p) => p.data)).size, 3);
});

test("decryption fails for a wrong key and for altered data", async () => {
  const key = await C.importAesKey(C.randomBytes(32));
  const payload = await C.encryptString(key, "vertraulich");
  const sealedLength = Buffer.from(payload.data, "base64").length;
  const cases = [
    ["wrong key", await C.importAesKey(C.randomBytes(32)), payload],
    ["altered ciphertext", key, { ...payload, data: flipByte(payload.data, 0) }],
    ["altered tag", key, { ...payload, data: flipByte(payload.data, sealedLength - 1) }],
    ["altered iv", key, { ...payload, iv: flipByte(payload.iv, 5) }],
    ["truncated tag", key, { ...payload, data: Buffer.from(payload.data, "base64").subarray(0, sealedLength - 1).toString("base64") }],
    ["missing data", key, { iv: payload.iv }],
  ];
  for (const [name, useKey, altered] of cases) {
    await assert.rejects(C.decryptString(useKey, altered), name);
  }
});

test("dataKeyFingerprint is Base64 of SHA-256, empty without a key", async () => {
  const raw = C.randomBytes(32);
  const fingerprint = await C.dataKeyFingerprint(raw);
  assert.equal(fingerprint, nodeCrypto.createHash("sha256").update(raw).digest("base64"));
  assert.equal(fingerprint.length, 44);
  assert.equal(await C.dataKeyFingerprint(null), "");
});

test("authIterations accepts only whole numbers from 250000 to 1200000", () => {
  const cases = [
    [undefined, 250000],
    [null, 250000],
    [12.5, 250000],
    [249999, 250000],
    [250000, 250000],
    [600000, 600000],
    [1200000, 1200000],
    [1200001, 250000],
    [600000.5, 250000],
    ["600000", 250000],
    [Number.NaN, 250000],
    [Number.POSITIVE_INFINITY, 250000],
  ];
  for (const [iterations, expected] of cases) {
    assert.equal(C.authIterations({ iterations }), expected, `iterations ${String(iterations)}`);
  }
  assert.equal(C.authIterations({}), 250000);
  assert.equal(C.authIterations(null), 250000);
});

test("isVersion2 needs version 2 or more and a wrapped data key", () => {
  const dataKey = { iv: "AAAA", data: "AAAA" };
  const cases = [
    [{ version: 2, dataKey }, true],
    [{ version: 3, dataKey }, true],
    [{ version: 2 }, false],
    [{ version: 1, dataKey }, false],
    [{ dataKey }, false],
    [{ version: "2", dataKey }, false],
    [null, false],
  ];
  for (const [meta, expected] of cases) {
    assert.equal(C.isVersion2(meta), expected, JSON.stringify(meta));
  }
});

test("createAuthMeta refuses to run without data key bytes", async () => {
  await assert.rejects(C.createAuthMeta("langes-passwort", null), { message: "Datenschlüssel fehlt" });
});

test("createAuthMeta wraps the data key so that node:crypto unwraps it with the password", async () => {
  const password = "Sommerferien-2026 ü";
  const dataKey = C.randomBytes(32);
  const existing = {
    version: 1,
    iterations: 250000,
    legacyNote: "bleibt",
    recoveryKey: { salt: "c2FsdA==", iterations: 250000, dataKeyFingerprint: "alt" },
    recoveryQuestions: { questions: ["a", "b", "c"], dataKeyFingerprint: "alt" },
  };
  const snapshot = structuredClone(existing);
  const meta = await C.createAuthMeta(password, dataKey, existing);
  const fingerprint = nodeCrypto.createHash("sha256").update(dataKey).digest("base64");

  assert.equal(meta.version, 2);
  assert.equal(meta.kdf, "PBKDF2-SHA-256");
  assert.equal(meta.iterations, 600000);
  assert.equal(Buffer.from(meta.salt, "base64").length, 16);
  assert.equal(meta.dataKeyFingerprint, fingerprint);
  assert.equal(meta.legacyNote, "bleibt");
  // Wrappers keep their own salt and count; only the fingerprint follows the data key.
  assert.deepEqual(meta.recoveryKey, { ...existing.recoveryKey, dataKeyFingerprint: fingerprint });
  assert.deepEqual(meta.recoveryQuestions, { ...existing.recoveryQuestions, dataKeyFingerprint: fingerprint });
  assert.deepEqual(existing, snapshot, "the caller's record stays untouched");

  const passwordKey = nodeCrypto.pbkdf2Sync(
    Buffer.from(password, "utf8"),
    Buffer.from(meta.salt, "base64"),
    600000,
    32,
    "sha256",
  );
  assert.equal(nodeDecrypt(passwordKey, meta.verifier), C.VERIFIER_TEXT);
  assert.deepEqual(Buffer.from(nodeDecrypt(passwordKey, meta.dataKey), "base64"), Buffer.from(dataKey));
  assert.ok(C.isVersion2(meta));
});

test("createAuthMeta draws a new salt every time and adds no wrappers of its own", async () => {
  const dataKey = C.randomBytes(32);
  const [first, second] = await Promise.all([
    C.createAuthMeta("passwort123", dataKey),
    C.createAuthMeta("passwort123", dataKey),
  ]);
  assert.notEqual(first.salt, second.salt);
  assert.equal(first.dataKeyFingerprint, second.dataKeyFingerprint);
  for (const meta of [first, second]) {
    assert.equal("recoveryKey" in meta, false);
    assert.equal("recoveryQuestions" in meta, false);
  }
});

test("readAuthMeta returns the stored record, or null when absent or damaged", () => {
  const cases = [
    [null, null],
    ["{kaputt", null],
    ["", null],
    ["42", null],
    ["null", null],
    ['"text"', null],
    ["[1,2]", null],
    ['{"version":2,"salt":"AAAA"}', { version: 2, salt: "AAAA" }],
  ];
  for (const [stored, expected] of cases) {
    const keys = [];
    const storage = { getItem: (key) => (keys.push(key), stored) };
    assert.deepEqual(C.readAuthMeta(storage), expected, String(stored));
    assert.deepEqual(keys, ["stundenwacht-auth-v1"]);
  }
});

test("validateNewPassword checks length in UTF-16 code units before the confirmation", () => {
  const short = "Das Passwort braucht mindestens 8 Zeichen";
  const differs = "Die Passwörter stimmen nicht überein";
  const cases = [
    ["", "", short],
    ["abcdefg", "abcdefg", short],
    ["abcdefg", "anders", short],
    ["abcdefgh", "abcdefgh", null],
    ["abcdefgh", "abcdefgH", differs],
    ["abcdefgh", "", differs],
    ["abc😀😀", "abc😀😀", short], // five characters on screen, 7 code units
    ["abcd😀😀", "abcd😀😀", null], // 8 code units
  ];
  for (const [password, confirmation, expected] of cases) {
    assert.equal(C.validateNewPassword(password, confirmation), expected, `${password}/${confirmation}`);
  }
});

test("recovery secrets: white space of any kind collapses, letters fold to lower case, hyphens stay", () => {
  const cases = [
    ["  ABCD-EF01-2345  ", "abcd-ef01-2345"],
    ["Mein\u00a0 erstes\tHaus\u2003tier", "mein erstes haus tier"],
    ["ÄRGER Über Öl", "ärger über öl"],
    ["abcdef0123", "abcdef0123"],
    ["", ""],
  ];
  for (const [typed, normal] of cases) assert.equal(C.normalizeRecoverySecret(typed), normal, JSON.stringify(typed));
  assert.equal(C.normalizeQuestionAnswers([" Rex ", "BLAU  grün", "x"]), "rex|blau grün|x");
});

test("a recovery key is 39 characters: eight groups of four lower-case hex digits", () => {
  const seen = new Set();
  for (let i = 0; i < 20; i++) {
    const phrase = C.generateRecoveryPhrase();
    assert.match(phrase, /^[0-9a-f]{4}(-[0-9a-f]{4}){7}$/);
    assert.equal(phrase.length, 39);
    seen.add(phrase);
  }
  assert.equal(seen.size, 20);
});

test("a recovery wrapper holds the data key under its secret and nothing else opens it", async () => {
  const dataKey = C.randomBytes(32);
  const wrapper = await C.createRecoveryWrapper("abcd-ef01", dataKey, { questions: ["a", "b", "c"] }, new Date("2026-10-01T08:00:00.000Z"));
  assert.equal(wrapper.iterations, 600000);
  assert.equal(wrapper.createdAt, "2026-10-01T08:00:00.000Z");
  assert.deepEqual(wrapper.questions, ["a", "b", "c"]);
  assert.equal(wrapper.dataKeyFingerprint, await C.dataKeyFingerprint(dataKey));
  assert.equal(Buffer.from(await C.unwrapRecoveryDataKey(wrapper, "abcd-ef01")).toString("hex"), Buffer.from(dataKey).toString("hex"));
  await assert.rejects(C.unwrapRecoveryDataKey(wrapper, "abcd-ef02"), { message: "Wiederherstellung fehlgeschlagen" });
  await assert.rejects(C.createRecoveryWrapper("x", null), { message: "Datenschlüssel fehlt" });
});
