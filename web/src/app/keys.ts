// The page's keyboard shortcuts while it is unlocked: months back and forth, today, lock, print the month
// sheet, undo. Closing the window (Strg+W, Strg+Q) belongs to the window itself.

export interface KeyActions {
  previousMonth(): void;
  nextMonth(): void;
  today(): void;
  lock(): void;
  printMonth(): void;
  // False when there is nothing to take back: the key then keeps its usual meaning in a text field.
  undo(): boolean;
}

export const SHORTCUTS: readonly { keys: string; what: string }[] = [
  { keys: "Alt+← / Alt+→", what: "vorheriger / nächster Monat" },
  { keys: "Alt+Pos1", what: "heutiger Tag im Monatsplan" },
  { keys: "Strg+Z", what: "letzte Entfernung oder Ergänzung rückgängig machen, solange die Meldung es anbietet" },
  { keys: "Strg+P", what: "Monatsnachweis des gewählten Monats drucken oder als PDF speichern" },
  { keys: "Strg+L", what: "Arvelo sperren" },
  { keys: "Strg+W / Strg+Q", what: "Fenster schließen (im Programmfenster), nachdem die letzte Änderung gespeichert ist" },
];

function handled(event: KeyboardEvent, actions: KeyActions): boolean {
  const ctrl = event.ctrlKey || event.metaKey;
  if (event.altKey && !ctrl && !event.shiftKey) {
    if (event.key === "ArrowLeft") actions.previousMonth();
    else if (event.key === "ArrowRight") actions.nextMonth();
    else if (event.key === "Home") actions.today();
    else return false;
    return true;
  }
  if (ctrl && !event.altKey && !event.shiftKey) {
    const key = event.key.toLowerCase();
    if (key === "l") actions.lock();
    else if (key === "p") actions.printMonth();
    else if (key === "z") return actions.undo();
    else return false;
    return true;
  }
  return false;
}

let bound = false;
// `active` says whether the shortcuts apply now: unlocked, and no child in front of the screen.
export function bindKeys(actions: KeyActions, active: () => boolean): void {
  if (bound) return;
  bound = true;
  document.addEventListener("keydown", (event) => {
    if (event.defaultPrevented || event.isComposing || !active()) return;
    // A question or message in front answers its own keys.
    if (document.querySelector("dialog[open]")) return;
    if (handled(event, actions)) event.preventDefault();
  });
}
