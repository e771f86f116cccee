// Taking back the last removal or fill-in: the record as it was before is kept as text and put back whole,
// so what is stored afterwards is exactly what was stored before. The offer lasts as long as its message
// and ends with any later change, so an undo can never throw away work done after it.

import { changes, onChange, saveState, setStatus, store, type StateRecord } from "./session.js";
import { messageAction, showMessage, withdrawMessageAction } from "./ui/message-line.js";

export const UNDO_MIN_MS = 10000;
export const UNDO_LABEL = "Rückgängig";

interface Offer {
  snapshot: string;
  count: number;
  redraw(): void;
}
let offer: Offer | null = null;

/** The record as it is now, to be handed to `offerUndo` after the change. */
export function snapshotRecord(): string {
  return JSON.stringify(store.current);
}

export function offerUndo(message: string, snapshot: string, redraw: () => void): void {
  const made: Offer = { snapshot, count: changes.count, redraw };
  offer = made;
  showMessage(message, {
    minMs: UNDO_MIN_MS,
    action: {
      label: UNDO_LABEL,
      run: () => void undo(),
      end: () => {
        if (offer === made) offer = null;
      },
    },
  });
}

onChange(() => {
  if (offer && offer.count !== changes.count) withdrawMessageAction();
});

/** Puts the record back as it was before the offered change; false when nothing is offered. */
export function undo(): boolean {
  const taken = offer;
  if (!taken || !messageAction()) return false;
  withdrawMessageAction();
  store.replace(JSON.parse(taken.snapshot) as StateRecord);
  void saveState();
  taken.redraw();
  setStatus("Rückgängig gemacht");
  return true;
}
