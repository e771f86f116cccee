// The message line beside the save indicator. A message stays for its time at least and then until the
// user's next action, so one that lands during a save or a redraw is still read; saves never replace it.

export const MESSAGE_MIN_MS = 6000;

export interface MessageAction {
  label: string;
  run(): void;
  // The message with this action was replaced or cleared.
  end?(): void;
}

interface Shown {
  until: number;
  action: MessageAction | null;
}
let shown: Shown | null = null;

// Elapsed time, not the wall clock: a changed system time must not end or stretch a message.
const now = () => performance.now();

function endAction(): void {
  const action = shown?.action;
  if (shown) shown.action = null;
  const button = document.getElementById("statusAction");
  if (button) button.hidden = true;
  action?.end?.();
}

export function showMessage(text: string, options: { action?: MessageAction; minMs?: number } = {}): void {
  const line = document.getElementById("statusMessage");
  if (!line) return;
  endAction();
  shown = { until: now() + (options.minMs ?? MESSAGE_MIN_MS), action: options.action ?? null };
  line.textContent = text;
  const button = document.getElementById("statusAction");
  if (button && shown.action) {
    button.textContent = shown.action.label;
    button.hidden = false;
  }
}

export function clearMessage(): void {
  endAction();
  shown = null;
  const line = document.getElementById("statusMessage");
  if (line) line.textContent = "";
}

/** The action the shown message offers, while it offers one. */
export function messageAction(): MessageAction | null {
  return shown?.action ?? null;
}

/** The message stays, its action goes (what it would undo has changed since). */
export function withdrawMessageAction(): void {
  endAction();
}

const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock"]);

// A message that has had its time ends with the user's next action.
function onUserAction(event: Event): void {
  if (!shown || now() < shown.until) return;
  if (event instanceof KeyboardEvent && MODIFIER_KEYS.has(event.key)) return;
  if ((event.target as Element | null)?.id === "statusAction") return;
  clearMessage();
}

let bound = false;
export function bindMessageLine(): void {
  if (bound) return;
  bound = true;
  // On the click, not the press: the line may shrink as it empties, and the page must not move under a
  // pointer that is still down.
  document.addEventListener("click", onUserAction, true);
  document.addEventListener("keydown", onUserAction, true);
  document.getElementById("statusAction")?.addEventListener("click", () => shown?.action?.run());
}
