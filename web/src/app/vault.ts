// The page's storage, and the only module that touches it: the stored pair (authentication record and
// encrypted state), who may write it, how it is replaced as a whole, what is kept of encrypted data that can no
// longer be opened, how the pair is opened and brought to today's format, and the few plain preferences of
// this browser that live beside it.

import {
  AUTH_META_KEY,
  ENCRYPTED_STATE_KEY,
  MIGRATION_BACKUP_KEY,
  STORAGE_KEY,
  SYSTEM_NOTICES_KEY,
  UNREADABLE_STATE_KEY,
  authIterations,
  base64ToBytes,
  createAuthMeta,
  decryptString,
  importAesKey,
  isVersion2,
  openPasswordKey,
  randomBytes,
  readAuthMeta,
  recoveryWrappersOf,
  unwrapRecoveryDataKey,
  type AuthMeta,
  type EncryptedPayload,
  type RecoveryWrapper,
} from "./crypto.js";

export const STORAGE_CONFLICT_TEXT = "Die Daten wurden in einem anderen Fenster geändert. Bitte neu laden.";

/** Another copy of the page (a tab, a window) wrote the stored pair since this copy last read or wrote it. */
export class StorageConflictError extends Error {
  constructor() {
    super(STORAGE_CONFLICT_TEXT);
  }
}

/** A refusal to open the data; its text is for the user as it stands. */
export class UnlockError extends Error {}

const DAMAGED_STATE_TEXT =
  "Die gespeicherten Daten sind beschädigt und können nicht geöffnet werden. Sie bleiben unverändert erhalten. Zum Weiterarbeiten ein Backup importieren.";

// The password is right, but what it should open cannot be read: only a backup helps then.
export class DamagedStateError extends UnlockError {
  constructor() {
    super(DAMAGED_STATE_TEXT);
  }
}

function parseJson(text: string | null): { ok: true; value: unknown } | { ok: false } {
  if (text === null) return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function parsedOrNull(text: string | null): unknown {
  const parsed = parseJson(text);
  return parsed.ok ? parsed.value : null;
}

/** The browser refused a write for lack of room. */
export function isStorageFull(error: unknown): boolean {
  return error instanceof DOMException && (error.name === "QuotaExceededError" || error.code === 22);
}

// Anything but a refusal for lack of room is a real failure.
export function rethrowUnlessFull(error: unknown): void {
  if (!isStorageFull(error)) throw error;
}

// ---- Reading the pair ----

/** The stored authentication record; a damaged one reads as absent. */
export function readStoredAuth(): AuthMeta | null {
  return readAuthMeta(localStorage);
}

/** The authentication record as stored (for a backup), or null. */
export function storedAuthText(): string | null {
  return localStorage.getItem(AUTH_META_KEY);
}

/** The encrypted state as stored, or null. */
export function storedStateText(): string | null {
  return localStorage.getItem(ENCRYPTED_STATE_KEY);
}

/** A record that can take a password: with a salt and a verifier. */
export function isReadableAuth(meta: AuthMeta | null): meta is AuthMeta {
  return !!meta && typeof meta.salt === "string" && meta.salt !== "" && !!meta.verifier && typeof meta.verifier === "object";
}

/**
 * The record the lock screen starts from. An upgrade or a replace that stopped half-way left the old, readable
 * record aside: when the stored one cannot be read, that one counts.
 */
export function storedAuthAtStart(): AuthMeta | null {
  if (!isReadableAuth(readStoredAuth())) rollBackInterruptedReplace();
  return readStoredAuth();
}

// ---- Who writes the pair ----

// What this copy last read or wrote of the pair. Every write of an unlocked copy first checks that storage
// still holds exactly that: the texts change with every write (each encryption has a fresh IV), so they serve
// as the revision, and a stale copy is refused instead of writing over the other copy's work.
const owned = { held: false, auth: null as string | null, state: null as string | null };

/** This copy now works on the pair as storage holds it (after reading it to unlock, or after set-up). */
export function takeStoredRecords(): void {
  owned.held = true;
  owned.auth = localStorage.getItem(AUTH_META_KEY);
  owned.state = localStorage.getItem(ENCRYPTED_STATE_KEY);
}

/** The copy gives the pair up (locking, a replaced pair): it writes nothing more. */
export function releaseStoredRecords(): void {
  owned.held = false;
}

/** Throws StorageConflictError when another copy wrote the pair since this copy read or wrote it. */
export function assertOwner(): void {
  if (!owned.held) return;
  if (localStorage.getItem(AUTH_META_KEY) !== owned.auth || localStorage.getItem(ENCRYPTED_STATE_KEY) !== owned.state) {
    throw new StorageConflictError();
  }
}

/** Writes the encrypted state when this copy still holds what storage holds; throws StorageConflictError otherwise. */
export function writeStoredState(text: string): void {
  assertOwner();
  localStorage.setItem(ENCRYPTED_STATE_KEY, text);
  owned.state = text;
}

/** Writes the authentication record under the same rule. */
export function writeAuthRecord(text: string): void {
  assertOwner();
  localStorage.setItem(AUTH_META_KEY, text);
  owned.auth = text;
}

/**
 * Encrypted data that can no longer be opened is never simply overwritten: the stored texts move under a key
 * of their own, every such copy kept, for a later rescue. Moved, not copied: a large record must not take its
 * room twice while a backup comes in. Throws when there is no room for them; then nothing has changed.
 */
export function keepUnreadableState(now: Date): void {
  const state = localStorage.getItem(ENCRYPTED_STATE_KEY);
  if (state === null) return;
  const earlier = parsedOrNull(localStorage.getItem(UNREADABLE_STATE_KEY));
  const kept = Array.isArray(earlier) ? earlier : [];
  if (!kept.some((copy) => (copy as { state?: unknown })?.state === state)) {
    kept.push({ keptAt: now.toISOString(), auth: localStorage.getItem(AUTH_META_KEY), state });
    localStorage.setItem(UNREADABLE_STATE_KEY, JSON.stringify(kept));
  }
  localStorage.removeItem(ENCRYPTED_STATE_KEY);
  localStorage.removeItem(AUTH_META_KEY);
}

/** The unreadable stored data given up, when the user prefers a backup to keeping it. */
export function dropUnreadableState(): void {
  localStorage.removeItem(ENCRYPTED_STATE_KEY);
  localStorage.removeItem(AUTH_META_KEY);
}

// ---- The replace journal ----
// Before a version-1 record is upgraded or a backup replaces the pair, the old pair is written aside; it goes
// once both new ones are stored. An interruption in between is rolled back to it at the next start instead of
// leaving a record and a state that do not belong together.

function writeJournal(auth: unknown, state: string | null): void {
  localStorage.setItem(MIGRATION_BACKUP_KEY, JSON.stringify({ auth, state }));
}

function clearJournal(): void {
  localStorage.removeItem(MIGRATION_BACKUP_KEY);
}

function rollBackInterruptedReplace(): void {
  const backup = parseJson(localStorage.getItem(MIGRATION_BACKUP_KEY));
  if (!backup.ok || !backup.value || typeof backup.value !== "object") return;
  const { auth, state } = backup.value as { auth?: unknown; state?: unknown };
  if (!auth || typeof auth !== "object") return;
  localStorage.setItem(AUTH_META_KEY, JSON.stringify(auth));
  if (typeof state === "string") localStorage.setItem(ENCRYPTED_STATE_KEY, state);
  else localStorage.removeItem(ENCRYPTED_STATE_KEY);
  clearJournal();
}

/** A backup's record and state replace the stored ones, through the journal. */
export function replaceStoredRecords(auth: unknown, payload: unknown): void {
  const oldAuth = localStorage.getItem(AUTH_META_KEY);
  const oldState = localStorage.getItem(ENCRYPTED_STATE_KEY);
  writeJournal(parsedOrNull(oldAuth), oldState);
  try {
    localStorage.setItem(AUTH_META_KEY, JSON.stringify(auth));
    localStorage.setItem(ENCRYPTED_STATE_KEY, JSON.stringify(payload));
  } catch (error) {
    // No room for the new pair: the old one goes back at once.
    restore(AUTH_META_KEY, oldAuth);
    restore(ENCRYPTED_STATE_KEY, oldState);
    clearJournal();
    throw error;
  }
  clearJournal();
}

function restore(key: string, text: string | null): void {
  if (text === null) localStorage.removeItem(key);
  else localStorage.setItem(key, text);
}

// ---- Opening the pair ----

/** What opening asks of the page around the storage steps. */
export interface Opening {
  /** The secret is right: this copy claims the data (the lease); throws when it may not. */
  claim(): Promise<void>;
  /** A new state record, for when nothing is stored. */
  fresh(): unknown;
  /** The record read from storage (or a fresh one) becomes the page's. */
  adopt(record: unknown): void;
  /** The page works under this key from now on and stores its state; `strict`: a full storage fails too. */
  start(key: CryptoKey, dataKeyBytes: Uint8Array, strict: boolean): Promise<void>;
}

// Any fault of the stored text (its JSON, its Base64, the cipher's check, the record inside) is one and the same
// to the user: the data cannot be opened.
async function decryptStoredState(key: CryptoKey, text: string): Promise<unknown> {
  try {
    const payload = JSON.parse(text) as EncryptedPayload;
    return JSON.parse(await decryptString(key, payload));
  } catch {
    throw new DamagedStateError();
  }
}

// The unencrypted record of the first versions; the first set-up takes it over.
function readLegacyState(): { ok: true; value: unknown } | { ok: false } {
  return parseJson(localStorage.getItem(STORAGE_KEY));
}

/** The first set-up: a random data key under the new password, the legacy record or a fresh one as the state. */
export async function setUpVault(password: string, opening: Opening): Promise<void> {
  const legacy = readLegacyState();
  const initial = legacy.ok ? legacy.value : opening.fresh();

  const dataKeyBytes = randomBytes(32);
  const key = await importAesKey(dataKeyBytes);
  const meta = await createAuthMeta(password, dataKeyBytes, {});
  await opening.claim();
  opening.adopt(initial);
  // Set-up is offered only without encrypted data; should some be there after all, it is kept, not lost.
  keepUnreadableState(new Date());
  takeStoredRecords();
  writeAuthRecord(JSON.stringify(meta));
  await opening.start(key, dataKeyBytes, true);
  localStorage.removeItem(STORAGE_KEY);
}

/**
 * A recovery way opens the data key; the data stays as stored, a new password wrapper replaces the old one and
 * both recovery ways stay valid.
 */
export async function openVaultWithRecovery(
  meta: AuthMeta,
  wrapper: RecoveryWrapper,
  secret: string,
  password: string,
  opening: Opening,
): Promise<void> {
  let dataKeyBytes: Uint8Array;
  try {
    dataKeyBytes = await unwrapRecoveryDataKey(wrapper, secret);
  } catch {
    throw new UnlockError("Wiederherstellung fehlgeschlagen");
  }
  await opening.claim();
  const key = await importAesKey(dataKeyBytes);
  const storedText = storedStateText();
  takeStoredRecords();
  opening.adopt(storedText !== null ? await decryptStoredState(key, storedText) : opening.fresh());
  writeAuthRecord(JSON.stringify(await createAuthMeta(password, dataKeyBytes, recoveryWrappersOf(meta))));
  // The data key is unchanged, so the stored state still opens: a full storage only keeps the work in memory.
  await opening.start(key, dataKeyBytes, false);
}

/** Unlocking with the password; an older record is brought to today's format on the way. */
export async function openVaultWithPassword(password: string, opening: Opening): Promise<void> {
  rollBackInterruptedReplace();
  const meta = readStoredAuth();
  if (!isReadableAuth(meta)) throw new UnlockError("Verschlüsselung nicht initialisiert");

  const passwordKey = await openPasswordKey(meta, password);
  if (!passwordKey) throw new UnlockError("Passwort ist falsch");
  await opening.claim();

  let key = passwordKey;
  let dataKeyBytes: Uint8Array | null = null;
  if (isVersion2(meta)) {
    try {
      dataKeyBytes = base64ToBytes(await decryptString(passwordKey, meta.dataKey!));
      key = await importAesKey(dataKeyBytes);
    } catch {
      throw new DamagedStateError();
    }
  }

  const storedText = storedStateText();
  takeStoredRecords();
  let stored: unknown;
  let takeOverLegacy = false;
  if (storedText !== null) {
    stored = await decryptStoredState(key, storedText);
  } else {
    // A set-up that stopped before its first write leaves the earlier unencrypted data behind.
    const legacy = readLegacyState();
    takeOverLegacy = legacy.ok;
    stored = legacy.ok ? legacy.value : opening.fresh();
  }
  opening.adopt(stored);

  const upgrading = !dataKeyBytes;
  try {
    if (!dataKeyBytes) {
      // Version 1: the password key encrypted the state itself. Move to a random data key, with the old
      // record and state in the journal until both new ones are stored.
      writeJournal(meta, storedText);
      dataKeyBytes = randomBytes(32);
      key = await importAesKey(dataKeyBytes);
      const upgraded = await createAuthMeta(password, dataKeyBytes, {});
      writeAuthRecord(JSON.stringify(upgraded));
    } else if (authIterations(meta) < 600000) {
      const raised = JSON.stringify(await createAuthMeta(password, dataKeyBytes, recoveryWrappersOf(meta)));
      // The old record opens the same data key: without room it stays, and is raised at a later unlock.
      try {
        writeAuthRecord(raised);
      } catch (error) {
        rethrowUnlessFull(error);
      }
    }
    // The state just opened is what storage holds, so with a full storage the work may go on in memory
    // (the status line says so). An upgrade, though, needs its new state stored.
    await opening.start(key, dataKeyBytes, upgrading);
  } catch (error) {
    if (upgrading) rollBackInterruptedReplace();
    throw error;
  }
  clearJournal();
  if (takeOverLegacy) localStorage.removeItem(STORAGE_KEY);
}

// ---- Plain preferences of this browser, beside the encrypted data ----

/** One stored text under its own key. */
export interface Slot {
  read(): string | null;
  write(text: string): void;
  forget(): void;
}

function slot(key: string): Slot {
  return {
    read: () => localStorage.getItem(key),
    write: (text) => localStorage.setItem(key, text),
    forget: () => localStorage.removeItem(key),
  };
}

/** Which of the important notices were confirmed, and when (JSON). */
export const seenNoticesSlot = slot(SYSTEM_NOTICES_KEY);
/** When this browser last exported a backup (ISO time): a fact of the device, not of the data. */
export const lastExportSlot = slot("stundenwacht-last-backup-export-v1");
/** The last chosen look ("system", "light", "dark"), so the lock screen shows it before the record is open. */
export const appearanceSlot = slot("arvelo-appearance-v1");
/** Workspace drafts kept across a lock nobody asked for, encrypted under the data key (JSON). */
export const keptDraftsSlot = slot("stundenwacht-kept-drafts-v1");
