// The save pipeline: debounces change bursts into one write and keeps writes in one ordered chain.

import type { EncryptedPayload } from "./crypto.js";

export const SAVE_DEBOUNCE_MS = 180;
// After a failed write the same state is tried again on its own, so freed space is used without a new change.
export const SAVE_RETRY_MS = 3000;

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
  /** A write landed; the shell shows savedStatusText(at) and clears a failure it showed. */
  onSaved(at: Date): void;
  /** A write failed (storage full): the changes live only in memory until a later write lands. */
  onFailed(error: unknown): void;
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
  private inFlight = 0;
  private failed = false;
  private retry: { handle: unknown } | null = null;
  private latestPayload: string | null = null;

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

    this.cancelRetry();
    this.inFlight += 1;
    const write = this.chain.then(async () => {
      const payloadText = JSON.stringify(await deps.encrypt(key, text));
      this.latestPayload = payloadText;
      deps.write(payloadText);
      this.failed = false;
      deps.onSaved(deps.now());
    });
    this.chain = write.then(ignore, ignore).then(() => {
      this.inFlight -= 1;
    });
    write.then(request.resolve, (error: unknown) => {
      this.failed = true;
      deps.onFailed(error);
      this.scheduleRetry();
      request.reject(error);
    });
    this.lastWrite = request.promise;
    return request.promise;
  }

  /** The latest write failed and no write has landed since. */
  get writeFailed(): boolean {
    return this.failed;
  }

  /** Changes that are not stored yet: waiting for the debounce, being written, or held after a failed write. */
  hasUnwrittenChanges(): boolean {
    return this.pending !== null || this.inFlight > 0 || this.failed;
  }

  /** The latest encrypted state, written or not: a backup taken after a failed write must still hold it. */
  latestPayloadText(): string | null {
    return this.latestPayload;
  }

  /** Completes once every write queued so far has finished, successfully or not. */
  settled(): Promise<void> {
    return this.chain;
  }

  private scheduleRetry(): void {
    const { deps } = this;
    this.cancelRetry();
    const handle = deps.setTimer(() => {
      if (this.retry?.handle !== handle) return;
      this.retry = null;
      // A write under way or waiting writes the newer state anyway and schedules its own retry.
      if (!this.failed || this.pending || this.inFlight > 0 || deps.getKey() === null) return;
      this.pending = createRequest();
      void this.flushPendingSave();
    }, SAVE_RETRY_MS);
    this.retry = { handle };
  }

  private cancelRetry(): void {
    if (this.retry) {
      this.deps.clearTimer(this.retry.handle);
      this.retry = null;
    }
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
