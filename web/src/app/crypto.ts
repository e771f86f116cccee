// Key derivation, wrapping and AES-GCM payloads on the web view's WebCrypto.
// Works unchanged in Node (unit tests), so nothing here may touch the DOM or Node modules.

export const STORAGE_KEY = "stundenwacht-state-v1";
export const AUTH_META_KEY = "stundenwacht-auth-v1";
export const ENCRYPTED_STATE_KEY = "stundenwacht-encrypted-state-v1";
export const SYSTEM_NOTICES_KEY = "stundenwacht-system-notices-v1";
export const ENCRYPTED_BACKUP_TYPE = "stundenwacht-encrypted-backup-v1";
// Written before a version-1 record is upgraded or a backup replaces the stored pair, removed once the new
// record and state are both stored: an interruption is rolled back to it at the next start.
export const MIGRATION_BACKUP_KEY = "stundenwacht-auth-migration-v1";
// Encrypted data that nothing here could open any more when something replaced it.
export const UNREADABLE_STATE_KEY = "stundenwacht-unreadable-state-v1";

export const PBKDF2_LEGACY_ITERATIONS = 250000;
export const PBKDF2_DEFAULT_ITERATIONS = 600000;
export const PBKDF2_MAX_IMPORT_ITERATIONS = 1200000;
export const SALT_LENGTH = 16;
export const DATA_KEY_LENGTH = 32;
export const IV_LENGTH = 12;
export const AUTH_META_VERSION = 2;
export const AUTH_KDF_NAME = "PBKDF2-SHA-256";

// Every stored authentication record and every backup holds this text encrypted;
// changing it would lock every user out of their data.
export const VERIFIER_TEXT = "arvelo-verify-v1";

/** AES-GCM result: Base64 of the 12-byte IV and of ciphertext followed by the 16-byte tag. */
export interface EncryptedPayload {
  iv: string;
  data: string;
}

/** Recovery-key or security-question wrapper; its inner fields belong to the recovery code. */
export interface RecoveryWrapper {
  dataKeyFingerprint?: string;
  [key: string]: unknown;
}

/**
 * The stored authentication record. Version 2 wraps a random data key; version 1 (no `version`
 * or no `dataKey`) encrypted the state directly under the password key. Unknown keys are kept.
 */
export interface AuthMeta {
  version?: number;
  kdf?: string;
  iterations?: number;
  salt?: string;
  verifier?: EncryptedPayload;
  dataKey?: EncryptedPayload;
  dataKeyFingerprint?: string;
  recoveryKey?: RecoveryWrapper;
  recoveryQuestions?: RecoveryWrapper;
  [key: string]: unknown;
}

const encoder = new TextEncoder();
// fatal: a payload that decrypts but is not UTF-8 is a fault, not text with replacement marks.
const decoder = new TextDecoder("utf-8", { fatal: true });

function subtle(): SubtleCrypto {
  return globalThis.crypto.subtle;
}

// WebCrypto wants bytes over a plain ArrayBuffer; a copy also detaches us from the caller's buffer.
function ownBytes(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return new Uint8Array(bytes);
}

export function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  const bytes = new Uint8Array(length);
  // getRandomValues refuses more than 65536 bytes per call.
  for (let offset = 0; offset < length; offset += 65536) {
    globalThis.crypto.getRandomValues(bytes.subarray(offset, Math.min(length, offset + 65536)));
  }
  return bytes;
}

// Spreading a whole state record into String.fromCharCode would overflow the call stack.
const BASE64_CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let offset = 0; offset < bytes.length; offset += BASE64_CHUNK) {
    const chunk = bytes.subarray(offset, offset + BASE64_CHUNK);
    parts.push(String.fromCharCode.apply(null, chunk as unknown as number[]));
  }
  return btoa(parts.join(""));
}

export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) {
    bytes[index] = binary.charCodeAt(index);
  }
  return bytes;
}

// How many keys were derived since the page started: each costs hundreds of milliseconds by design.
export const keyDerivations = { count: 0 };

export async function deriveKey(
  secret: string,
  salt: Uint8Array,
  iterations: number = PBKDF2_DEFAULT_ITERATIONS,
): Promise<CryptoKey> {
  keyDerivations.count += 1;
  const material = await subtle().importKey("raw", encoder.encode(secret), "PBKDF2", false, ["deriveKey"]);
  return subtle().deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: ownBytes(salt), iterations },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export async function importAesKey(bytes: Uint8Array): Promise<CryptoKey> {
  return subtle().importKey("raw", ownBytes(bytes), { name: "AES-GCM" }, false, ["encrypt", "decrypt"]);
}

export async function encryptString(key: CryptoKey, text: string): Promise<EncryptedPayload> {
  const iv = randomBytes(IV_LENGTH);
  const sealed = await subtle().encrypt({ name: "AES-GCM", iv }, key, encoder.encode(text));
  return { iv: bytesToBase64(iv), data: bytesToBase64(new Uint8Array(sealed)) };
}

export async function decryptString(key: CryptoKey, payload: EncryptedPayload): Promise<string> {
  if (!payload || typeof payload.iv !== "string" || typeof payload.data !== "string") {
    throw new Error("Verschlüsselte Daten sind unvollständig");
  }
  const plain = await subtle().decrypt(
    { name: "AES-GCM", iv: base64ToBytes(payload.iv) },
    key,
    base64ToBytes(payload.data),
  );
  return decoder.decode(plain);
}

/** Base64 of SHA-256 over the data key; lets each wrapper record which data key it wraps. */
export async function dataKeyFingerprint(bytes: Uint8Array | null | undefined): Promise<string> {
  if (!bytes || bytes.length === 0) return "";
  const digest = await subtle().digest("SHA-256", ownBytes(bytes));
  return bytesToBase64(new Uint8Array(digest));
}

/** The wrapper's iteration count when it is a whole number in the accepted range, else the legacy count. */
export function authIterations(record: unknown): number {
  if (record && typeof record === "object") {
    const value = (record as { iterations?: unknown }).iterations;
    if (
      typeof value === "number" &&
      Number.isInteger(value) &&
      value >= PBKDF2_LEGACY_ITERATIONS &&
      value <= PBKDF2_MAX_IMPORT_ITERATIONS
    ) {
      return value;
    }
  }
  return PBKDF2_LEGACY_ITERATIONS;
}

export function isVersion2(meta: unknown): meta is AuthMeta & { version: number; dataKey: EncryptedPayload } {
  if (!meta || typeof meta !== "object") return false;
  const record = meta as AuthMeta;
  return typeof record.version === "number" && record.version >= AUTH_META_VERSION && Boolean(record.dataKey);
}

function isPlainRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * A fresh version-2 record wrapping the data key under the password. `existing` carries what the
 * caller wants to keep (the recovery wrappers); their fingerprints follow the current data key.
 */
export async function createAuthMeta(
  password: string,
  dataKeyBytes: Uint8Array | null,
  existing: Partial<AuthMeta> = {},
): Promise<AuthMeta> {
  if (!dataKeyBytes || dataKeyBytes.length === 0) {
    throw new Error("Datenschlüssel fehlt");
  }
  const salt = randomBytes(SALT_LENGTH);
  const passwordKey = await deriveKey(password, salt, PBKDF2_DEFAULT_ITERATIONS);
  const fingerprint = await dataKeyFingerprint(dataKeyBytes);
  const meta: AuthMeta = {
    ...existing,
    version: AUTH_META_VERSION,
    kdf: AUTH_KDF_NAME,
    iterations: PBKDF2_DEFAULT_ITERATIONS,
    salt: bytesToBase64(salt),
    verifier: await encryptString(passwordKey, VERIFIER_TEXT),
    dataKey: await encryptString(passwordKey, bytesToBase64(dataKeyBytes)),
    dataKeyFingerprint: fingerprint,
  };
  for (const name of ["recoveryKey", "recoveryQuestions"] as const) {
    const wrapper = existing[name];
    if (isPlainRecord(wrapper)) {
      meta[name] = { ...wrapper, dataKeyFingerprint: fingerprint };
    }
  }
  return meta;
}

/** The record's recovery wrappers, to be kept when the password wrapper is replaced. */
export function recoveryWrappersOf(meta: AuthMeta): Partial<AuthMeta> {
  const keep: Partial<AuthMeta> = {};
  if (meta.recoveryKey) keep.recoveryKey = meta.recoveryKey;
  if (meta.recoveryQuestions) keep.recoveryQuestions = meta.recoveryQuestions;
  return keep;
}

/** The stored authentication record; a damaged one reads as absent so the overlay offers set-up. */
export function readAuthMeta(storage: Pick<Storage, "getItem">): AuthMeta | null {
  let text: string | null;
  try {
    text = storage.getItem(AUTH_META_KEY);
  } catch {
    return null;
  }
  if (text === null) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return isPlainRecord(parsed) ? (parsed as AuthMeta) : null;
  } catch {
    return null;
  }
}

export function validateNewPassword(password: string, confirmation: string): string | null {
  if (password.length < 8) return "Das Passwort braucht mindestens 8 Zeichen";
  if (password !== confirmation) return "Die Passwörter stimmen nicht überein";
  return null;
}

// ---- Recovery ways: further wrappers of the same data key ----

/**
 * A recovery secret as typed, made comparable: white space trimmed at both ends, inner runs of any white
 * space as one blank, lower case independent of the locale. Hyphens stay.
 */
export function normalizeRecoverySecret(text: string): string {
  return text.trim().replace(/\s+/gu, " ").toLowerCase();
}

/** The answers of the security questions as one secret, in question order. */
export function normalizeQuestionAnswers(answers: readonly string[]): string {
  return answers.map(normalizeRecoverySecret).join("|");
}

/** 16 random bytes as 32 lower-case hex digits in eight groups of four: 39 characters. */
export function generateRecoveryPhrase(): string {
  const hex = Array.from(randomBytes(16), (byte) => byte.toString(16).padStart(2, "0")).join("");
  return hex.match(/.{4}/g)!.join("-");
}

/** A wrapper of the data key under a (normalised) recovery secret; `extra` carries e.g. the questions. */
export async function createRecoveryWrapper(
  secret: string,
  dataKeyBytes: Uint8Array | null,
  extra: Record<string, unknown> = {},
  now: Date = new Date(),
): Promise<RecoveryWrapper> {
  if (!dataKeyBytes || dataKeyBytes.length === 0) throw new Error("Datenschlüssel fehlt");
  const salt = randomBytes(SALT_LENGTH);
  const key = await deriveKey(secret, salt, PBKDF2_DEFAULT_ITERATIONS);
  return {
    ...extra,
    salt: bytesToBase64(salt),
    iterations: PBKDF2_DEFAULT_ITERATIONS,
    dataKey: await encryptString(key, bytesToBase64(dataKeyBytes)),
    dataKeyFingerprint: await dataKeyFingerprint(dataKeyBytes),
    createdAt: now.toISOString(),
  };
}

/** The data key bytes a wrapper holds under `secret`; a wrong secret fails with the recovery message. */
export async function unwrapRecoveryDataKey(wrapper: RecoveryWrapper, secret: string): Promise<Uint8Array<ArrayBuffer>> {
  try {
    const key = await deriveKey(secret, base64ToBytes(String(wrapper.salt ?? "")), authIterations(wrapper));
    return base64ToBytes(await decryptString(key, wrapper.dataKey as EncryptedPayload));
  } catch {
    throw new Error("Wiederherstellung fehlgeschlagen");
  }
}

/** The key of the record's password wrapper when `password` opens its verifier; null otherwise. */
export async function openPasswordKey(meta: AuthMeta, password: string): Promise<CryptoKey | null> {
  if (!meta.salt || !meta.verifier) return null;
  try {
    const key = await deriveKey(password, base64ToBytes(meta.salt), authIterations(meta));
    return (await decryptString(key, meta.verifier)) === VERIFIER_TEXT ? key : null;
  } catch {
    return null;
  }
}
