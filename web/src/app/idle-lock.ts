// Locking by itself: after a time without input, and when the system asks for it (going to sleep, the
// screen locked). An unlocked Arvelo left on a desk in the staff room must not stay open.

export const DEFAULT_IDLE_LOCK_MINUTES = 10;
// 0 stands for "nie".
export const IDLE_LOCK_CHOICES: readonly number[] = [5, 10, 15, 30, 0];

const INPUT_EVENTS = ["keydown", "pointerdown", "pointermove", "wheel", "touchstart", "input"] as const;

const idle = {
  lastInput: Date.now(),
  timer: undefined as ReturnType<typeof setTimeout> | undefined,
  minutes: (): number => DEFAULT_IDLE_LOCK_MINUTES,
  // Null while locked: then nothing is to be locked.
  lock: null as (() => Promise<void>) | null,
};

export function idleLockMinutesOf(value: unknown): number {
  return typeof value === "number" && IDLE_LOCK_CHOICES.includes(value) ? value : DEFAULT_IDLE_LOCK_MINUTES;
}

function schedule(): void {
  clearTimeout(idle.timer);
  idle.timer = undefined;
  const minutes = idle.minutes();
  if (!idle.lock || minutes <= 0) return;
  idle.timer = setTimeout(check, Math.max(idle.lastInput + minutes * 60_000 - Date.now(), 0));
}

// Input only moves the mark; the timer looks at it when it fires, so typing costs no timer work.
function check(): void {
  const minutes = idle.minutes();
  if (idle.lock && minutes > 0 && Date.now() - idle.lastInput >= minutes * 60_000) {
    // A lock that is refused (full storage) says so; the next try comes after another quiet spell.
    idle.lastInput = Date.now();
    void idle.lock();
  }
  schedule();
}

let bound = false;
export function startIdleLock(minutes: () => number, lock: () => Promise<void>): void {
  idle.minutes = minutes;
  idle.lock = lock;
  idle.lastInput = Date.now();
  if (!bound) {
    bound = true;
    const mark = () => (idle.lastInput = Date.now());
    for (const name of INPUT_EVENTS) window.addEventListener(name, mark, { capture: true, passive: true });
    // A sleeping machine fires no timers: the time is checked as soon as the page is seen again.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") check();
    });
  }
  schedule();
}

// The setting changed: the time counts anew from the last input.
export function rescheduleIdleLock(): void {
  schedule();
}

// The system is going to sleep or its screen was locked: lock now, whatever the setting.
export function lockForAbsence(): void {
  void idle.lock?.();
}
