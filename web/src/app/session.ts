// What exists only while the application is unlocked: the state record, the keys and the save pipeline.

import type { Engine } from "../core/engine.js";
import { StateStore } from "../core/store.js";
import { ENCRYPTED_STATE_KEY, encryptString } from "./crypto.js";
import { SavePipeline, savedStatusText } from "./save.js";

export type StateRecord = Record<string, unknown> & {
  schoolYearStart: number;
  enabledSchoolYears: number[];
};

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

// The status line of the toolbar: every part writes its latest message here.
export function setStatus(text: string): void {
  const line = document.getElementById("saveState");
  if (line) line.textContent = text;
}

// The shell registers what a save request invalidates; set once at start.
let onSaveRequested: () => void = () => {};
export function setSaveRequestedHandler(handler: () => void): void {
  onSaveRequested = handler;
}

// After an encrypted backup replaced the stored records, nothing of the old state may be written again.
let writesSealed = false;
export function sealStorageWrites(): void {
  writesSealed = true;
}

export const pipeline = new SavePipeline({
  getKey: () => session.cryptoKey,
  getState: () => session.state,
  encrypt: (key, text) => encryptString(key, text),
  write: (text) => {
    if (!writesSealed) localStorage.setItem(ENCRYPTED_STATE_KEY, text);
  },
  onSaveRequested: () => onSaveRequested(),
  onSaved: (at) => setStatus(savedStatusText(at)),
  setTimer: (fn, ms) => setTimeout(fn, ms),
  clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  now: () => new Date(),
});

export function saveState(options: { flush?: boolean } = {}): Promise<void> {
  return pipeline.saveState(options);
}

export function flushPendingSave(): Promise<void> {
  return pipeline.flushPendingSave();
}

// The children of every timetable period follow the profile's students (the engine's rule); after any change
// of the students or of the periods' list.
export function syncTimetableChildren(): void {
  const state = store.current!;
  const students = (state.profile as { students: unknown[] }).students;
  store.set(["schedulePeriods"], engine().call("syncScheduleChildrenWithStudents", [state.schedulePeriods, students]) as unknown);
}
