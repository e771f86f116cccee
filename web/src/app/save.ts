// The save pipeline: debounces change bursts into one write and keeps writes in one ordered chain.

import type { EncryptedPayload } from "./crypto.js";

export const SAVE_DEBOUNCE_MS = 180;

export interface SaveDeps {
  /** The state key; null while locked. */
  getKey(): CryptoKey | null;
  /** The current state record; null while locked. */
  getState(): unknown | null;
  encrypt(key: CryptoKey, text: string): Promise<EncryptedPayload>;
  /** Stores the payload JSON under ENCRYPTED_STATE_KEY; may throw (storage full). */
  write(text: string): void;
  /** Invalidate derived caches and schedule the warning refresh. */
  onSaveRequested(): void;
  /** A write landed; the shell shows savedStatusText(at). */
  onSaved(at: Date): void;
  setTimer(fn: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
  now(): Date;
}

export interface SaveOptions {
  flush?: boolean;
}

interface SaveRequest {
  promise: Promise<void>;
  resolve(): void;
  reject(error: unknown): void;
}

function ignore(): void {}

// Callers that fire and forget (every keystroke) must not surface a failed write as an
// unhandled rejection; callers that await still see it on the promise they hold.
function quiet<T>(promise: Promise<T>): Promise<T> {
  promise.catch(ignore);
  return promise;
}

function createRequest(): SaveRequest {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = quiet(
    new Promise<void>((ok, fail) => {
      resolve = ok;
      reject = fail;
    }),
  );
  return { promise, resolve, reject };
}

export class SavePipeline {
  private readonly deps: SaveDeps;
  private pending: SaveRequest | null = null;
  private timer: { handle: unknown } | null = null;
  // Never rejects: the next write waits for the previous one whatever its outcome.
  private chain: Promise<void> = Promise.resolve();
  // The outcome of the latest write, handed to flushes that find nothing to do.
  private lastWrite: Promise<void> = Promise.resolve();

  constructor(deps: SaveDeps) {
    this.deps = deps;
  }

  saveState(options: SaveOptions = {}): Promise<void> {
    const { deps } = this;
    if (!deps.getKey() || deps.getState() == null) return Promise.resolve();
    deps.onSaveRequested();
    this.cancelTimer();
    if (!this.pending) this.pending = createRequest();
    const request = this.pending;
    const flush = options.flush === true;
    const handle = deps.setTimer(
      () => {
        if (this.timer?.handle === handle) this.timer = null;
        void this.flushPendingSave();
      },
      flush ? 0 : SAVE_DEBOUNCE_MS,
    );
    this.timer = { handle };
    if (flush) return this.flushPendingSave();
    return request.promise;
  }

  flushPendingSave(): Promise<void> {
    const { deps } = this;
    const request = this.pending;
    const key = deps.getKey();
    const state = deps.getState();
    if (!request || !key || state == null) return this.lastWrite;
    this.cancelTimer();
    this.pending = null;

    // The snapshot is taken now, so changes made while an earlier write is still encrypting
    // go into this write, and changes made after this point go into the next one.
    let text: string;
    try {
      text = JSON.stringify(state);
    } catch (error) {
      request.reject(error);
      this.lastWrite = request.promise;
      return request.promise;
    }

    const write = this.chain.then(async () => {
      const payload = await deps.encrypt(key, text);
      deps.write(JSON.stringify(payload));
      deps.onSaved(deps.now());
    });
    this.chain = write.then(ignore, ignore);
    write.then(request.resolve, request.reject);
    this.lastWrite = request.promise;
    return request.promise;
  }

  /** Completes once every write queued so far has finished, successfully or not. */
  settled(): Promise<void> {
    return this.chain;
  }

  private cancelTimer(): void {
    if (this.timer) {
      this.deps.clearTimer(this.timer.handle);
      this.timer = null;
    }
  }
}

function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}

/** Local time as de-DE shows it in the status line: "09:05". */
export function formatSavedTime(date: Date): string {
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
}

export function savedStatusText(date: Date): string {
  return `Gespeichert ${formatSavedTime(date)}`;
}
