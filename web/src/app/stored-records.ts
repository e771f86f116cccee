// The stored pair (authentication record and encrypted state): who may write it, how it is replaced as a
// whole, and what is kept of encrypted data that can no longer be opened.

import { AUTH_META_KEY, ENCRYPTED_STATE_KEY, MIGRATION_BACKUP_KEY, UNREADABLE_STATE_KEY } from "./crypto.js";

export const STORAGE_CONFLICT_TEXT = "Die Daten wurden in einem anderen Fenster geändert. Bitte neu laden.";

/** Another copy of the page (a tab, a window) wrote the stored pair since this copy last read or wrote it. */
export class StorageConflictError extends Error {
  constructor() {
    super(STORAGE_CONFLICT_TEXT);
  }
}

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

function parsedOrNull(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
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

/**
 * A backup's record and state replace the stored ones. The old pair is kept aside until both new ones are
 * stored: an interruption in between is rolled back at the next start instead of leaving a record and a
 * state that do not belong together.
 */
export function replaceStoredRecords(auth: unknown, payload: unknown): void {
  const oldAuth = localStorage.getItem(AUTH_META_KEY);
  const oldState = localStorage.getItem(ENCRYPTED_STATE_KEY);
  localStorage.setItem(MIGRATION_BACKUP_KEY, JSON.stringify({ auth: parsedOrNull(oldAuth), state: oldState }));
  try {
    localStorage.setItem(AUTH_META_KEY, JSON.stringify(auth));
    localStorage.setItem(ENCRYPTED_STATE_KEY, JSON.stringify(payload));
  } catch (error) {
    // No room for the new pair: the old one goes back at once.
    restore(AUTH_META_KEY, oldAuth);
    restore(ENCRYPTED_STATE_KEY, oldState);
    localStorage.removeItem(MIGRATION_BACKUP_KEY);
    throw error;
  }
  localStorage.removeItem(MIGRATION_BACKUP_KEY);
}

function restore(key: string, text: string | null): void {
  if (text === null) localStorage.removeItem(key);
  else localStorage.setItem(key, text);
}
