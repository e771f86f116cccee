// Light or dark: the desktop's choice ("System") or the user's own. The choice belongs to the profile; its last
// value is also kept beside the encrypted data (it is no secret): early-appearance.ts shows it on the lock screen,
// before the first frame.

import { appearanceSlot } from "./vault.js";

export type Appearance = "system" | "light" | "dark";

export const APPEARANCES: readonly (readonly [Appearance, string])[] = [
  ["system", "System"],
  ["light", "Hell"],
  ["dark", "Dunkel"],
];

export function appearanceOf(value: unknown): Appearance {
  return value === "light" || value === "dark" ? value : "system";
}

// The stylesheet picks each colour by the root's colour scheme: "System" leaves it to the desktop.
function show(choice: Appearance): void {
  const root = document.documentElement;
  if (choice === "system") delete root.dataset.theme;
  else root.dataset.theme = choice;
}

/** Shows the choice and remembers it for the lock screen; "System" is remembered by keeping nothing. */
export function showAppearance(choice: Appearance): void {
  show(choice);
  try {
    if (choice === "system") appearanceSlot.forget();
    else if (appearanceSlot.read() !== choice) appearanceSlot.write(choice);
  } catch {
    // A full storage keeps the look for this visit only.
  }
}
