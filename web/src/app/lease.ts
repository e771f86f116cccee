// One unlocked copy of the page per browser profile: the copy that unlocks holds a Web Lock for as long as it
// is unlocked. A second copy asks whether to take over; the first one then stores its work and locks. An
// import, a reset or a new password ends every other copy's session through a broadcast. The check of every
// write (vault.ts) still guards where neither is available.

const LEASE = "arvelo-unlocked";
const CHANNEL = "arvelo-session";
// How long a take-over waits for the other copy to store its work and let go.
const TAKE_OVER_WAIT_MS = 15000;
const NOTE_KEY = "arvelo-session-note";

export const TAKEN_OVER_NOTE = "Arvelo wurde in einem anderen Fenster entsperrt; dieses Fenster wurde gesperrt.";
export const ENDED_NOTE = "Die Daten wurden in einem anderen Fenster ersetzt oder neu verschlüsselt; bitte erneut entsperren.";
export const TAKE_OVER_QUESTION =
  "Arvelo ist bereits in einem anderen Fenster entsperrt. Hier weiterarbeiten? Das andere Fenster speichert dann und wird gesperrt.";
export const DECLINED_TEXT = "Nicht entsperrt: Arvelo bleibt im anderen Fenster geöffnet.";
export const BUSY_TEXT = "Nicht entsperrt: Das andere Fenster konnte seine Änderungen nicht speichern und bleibt geöffnet.";

type Message = { type: "take-over" } | { type: "ended" };

let channel: BroadcastChannel | null = null;
let letGo: (() => void) | null = null;

function sessionChannel(): BroadcastChannel | null {
  if (!channel && typeof BroadcastChannel === "function") channel = new BroadcastChannel(CHANNEL);
  return channel;
}

// Resolves true once the lease is held (it stays held until `letGo` or the page goes), false when it was not
// to be had: at once with `ifAvailable`, or when `signal` gave up waiting.
function hold(options: LockOptions): Promise<boolean> {
  return new Promise((resolve) => {
    navigator.locks
      .request(LEASE, options, (lock) => {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise<void>((done) => {
          letGo = done;
        });
      })
      .catch(() => resolve(false));
  });
}

export type LeaseOutcome = "held" | "declined" | "busy";

/** The lease for this copy; when another copy holds it, `askTakeOver` decides whether that one must lock. */
export async function acquireLease(askTakeOver: () => Promise<boolean>): Promise<LeaseOutcome> {
  if (letGo || typeof navigator === "undefined" || !navigator.locks) return "held";
  if (await hold({ ifAvailable: true })) return "held";
  if (!(await askTakeOver())) return "declined";
  sessionChannel()?.postMessage({ type: "take-over" } satisfies Message);
  return (await hold({ signal: AbortSignal.timeout(TAKE_OVER_WAIT_MS) })) ? "held" : "busy";
}

/** This copy locks: the lease goes to whoever waits for it. */
export function releaseLease(): void {
  letGo?.();
  letGo = null;
}

/** Every other copy's session ends (after an import, a reset or a new password here). */
export function announceSessionEnded(): void {
  sessionChannel()?.postMessage({ type: "ended" } satisfies Message);
}

export interface LeaseHandlers {
  // Another copy takes over: store the work and lock.
  takeOver(): void;
  // Another copy replaced or re-encrypted the data: write nothing more, lock.
  ended(): void;
}

/** While unlocked, this copy answers the other copies' messages. */
export function listenToOtherCopies(handlers: LeaseHandlers): void {
  const own = sessionChannel();
  if (!own) return;
  own.onmessage = (event: MessageEvent<Message>) => {
    if (!letGo && navigator.locks) return;
    if (event.data?.type === "take-over") handlers.takeOver();
    else if (event.data?.type === "ended") handlers.ended();
  };
}

/** A note for the lock screen after the reload that locking means. */
export function leaveNoteForLockScreen(text: string): void {
  try {
    sessionStorage.setItem(NOTE_KEY, text);
  } catch {
    // Without room the lock screen simply says nothing.
  }
}

export function takeLockScreenNote(): string {
  try {
    const text = sessionStorage.getItem(NOTE_KEY) ?? "";
    sessionStorage.removeItem(NOTE_KEY);
    return text;
  } catch {
    return "";
  }
}
