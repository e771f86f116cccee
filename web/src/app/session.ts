// What exists only while the application is unlocked: the state record, the keys and the save pipeline.

import { EngineError, type Engine } from "../core/engine.js";
import { StateStore } from "../core/store.js";
import { encryptString } from "./crypto.js";
import { SavePipeline, savedStatusText } from "./save.js";
import { showMessage } from "./ui/message-line.js";
import { STORAGE_CONFLICT_TEXT, StorageConflictError, isStorageFull, writeStoredState } from "./vault.js";

import type { StateRecord } from "../core/call.js";

export type { StateRecord };

interface Session {
  engine: Engine | null;
  readonly state: StateRecord | null;
  cryptoKey: CryptoKey | null;
  dataKeyBytes: Uint8Array | null;
}

export function engine(): Engine {
  if (!session.engine) throw new Error("Die Rechenkomponente ist nicht geladen.");
  return session.engine;
}

// The current record, here and inside the engine; every change goes through it.
export const store = new StateStore<StateRecord>(engine);

export const session: Session = {
  engine: null,
  get state() {
    return store.current;
  },
  cryptoKey: null,
  dataKeyBytes: null,
};

export function currentState(): StateRecord {
  if (!session.state) throw new Error("Kein entsperrter Zustand.");
  return session.state;
}

// The toolbar's message line: every part writes its latest message here. The save indicator beside it
// has a place of its own, so a save never hides a message.
export function setStatus(text: string): void {
  showMessage(text);
}

function setSaveIndicator(text: string): void {
  const indicator = document.getElementById("saveState");
  if (indicator) indicator.textContent = text;
}

// Every change of the record is followed by a save request; what was offered for an earlier state (an
// undo) checks this count to know that nothing changed since.
export const changes = { count: 0 };
const changeListeners: (() => void)[] = [];
export function onChange(listener: () => void): void {
  changeListeners.push(listener);
}

// The panels ask here whether a write failed for lack of room; the storage module knows.
export { isStorageFull };

const STORAGE_FULL_MESSAGE = "Der lokale Speicher ist voll: Die Daten konnten nicht geschrieben werden. Bitte Platz schaffen und erneut versuchen.";

/**
 * What the user reads of a failure: the page's own messages as they are, a full storage in German, and
 * instead of anything else (a parser's or the browser's English text) the caller's fallback.
 */
export function userMessage(error: unknown, fallback: string): string {
  if (isStorageFull(error)) return STORAGE_FULL_MESSAGE;
  const own = error instanceof Error && (error.constructor === Error || error instanceof StorageConflictError || error instanceof EngineError);
  return own && (error as Error).message ? (error as Error).message : fallback;
}

export const SAVE_FAILED_TEXT =
  "Speichern fehlgeschlagen – Daten nur im Arbeitsspeicher. Bitte Backup exportieren oder Platz schaffen.";

// Another copy of the page wrote the stored data: this one writes nothing more until it is reloaded, and its
// unsaved work stays on screen to be copied.
export const conflict = { found: false };

// A failed write stays on screen beside the status line until a write lands: later messages must not hide it.
function showSaveFailure(failed: boolean): void {
  const line = document.getElementById("saveFailure");
  if (!line) return;
  line.hidden = !failed;
  line.textContent = !failed ? "" : conflict.found ? STORAGE_CONFLICT_TEXT : SAVE_FAILED_TEXT;
  // An older "Gespeichert …" beside it would contradict it.
  const status = document.getElementById("saveState");
  if (failed && status?.textContent?.startsWith("Gespeichert ")) status.textContent = "";
}

// The shell registers what a save request invalidates; set once at start.
let onSaveRequested: () => void = () => {};
export function setSaveRequestedHandler(handler: () => void): void {
  onSaveRequested = handler;
}

// After an encrypted backup replaced the stored records, nothing of the old state may be written again.
let writesSealed = false;
export function sealStorageWrites(sealed = true): void {
  writesSealed = sealed;
}

export const pipeline = new SavePipeline({
  getKey: () => (conflict.found ? null : session.cryptoKey),
  getState: () => session.state,
  encrypt: (key, text) => encryptString(key, text),
  write: (text) => {
    if (!writesSealed) writeStoredState(text);
  },
  onSaveRequested: () => onSaveRequested(),
  onSaved: (at) => {
    showSaveFailure(false);
    setSaveIndicator(savedStatusText(at));
  },
  onFailed: (error) => {
    if (error instanceof StorageConflictError) reportConflict();
    else console.error("Arvelo: write failed", error);
    showSaveFailure(true);
  },
  setTimer: (fn, ms) => setTimeout(fn, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => new Date(),
});

/** From now on this copy writes nothing: another one changed the stored data. */
export function reportConflict(): void {
  conflict.found = true;
  showSaveFailure(true);
}

export function saveState(options: { flush?: boolean } = {}): Promise<void> {
  changes.count += 1;
  for (const listener of changeListeners) listener();
  return pipeline.saveState(options);
}

export function flushPendingSave(): Promise<void> {
  return pipeline.flushPendingSave();
}

const CLOSE_REFUSED_TEXT =
  "Fenster nicht geschlossen: Die letzten Änderungen konnten nicht gespeichert werden. Bitte Backup exportieren oder Platz schaffen. Erneutes Schließen verwirft sie.";
let closeRefused = false;

/**
 * The window asks before it closes: pending changes are written first. A failed write keeps the window
 * open once, with the reason in the status line; closing again closes.
 */
// What else must happen before the window closes, once the last change is stored (the automatic backup).
const closingSteps: (() => Promise<void>)[] = [];
export function beforeClosing(step: () => Promise<void>): void {
  if (!closingSteps.includes(step)) closingSteps.push(step);
}

export async function flushBeforeClose(): Promise<boolean> {
  if (!session.cryptoKey) return true;
  const stored = await flushPendingSave().then(
    () => !pipeline.writeFailed,
    () => false,
  );
  if (stored) for (const step of closingSteps) await step().catch(() => undefined);
  if (stored || closeRefused) return true;
  closeRefused = true;
  setStatus(CLOSE_REFUSED_TEXT);
  return false;
}

// The debounce must not lose the last change when the page goes away: write at once when it is hidden or
// left, and let the browser ask before leaving while a write is still open.
export function bindFlushOnLeave(): void {
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") void flushPendingSave();
  });
  window.addEventListener("pagehide", () => void flushPendingSave());
  window.addEventListener("beforeunload", (event) => {
    if (!session.cryptoKey || !pipeline.hasUnwrittenChanges()) return;
    void flushPendingSave();
    event.preventDefault();
    event.returnValue = "";
  });
}

