// Shared rules of the views' input fields.

// A redraw never overwrites what the user is typing: the field with the focus (or one holding a refused
// draft) keeps its text; every other field shows the stored value.
export function shownValue(id: string, stored: unknown, drafts?: ReadonlyMap<string, string>): string {
  const draft = drafts?.get(id);
  if (draft !== undefined) return draft;
  const active = document.activeElement as HTMLInputElement | null;
  if (active && active.id === id) return active.value;
  return stored === undefined || stored === null ? "" : String(stored);
}

// A typed field's mark and message (its element "{id}-error"), set in place: a refused value is not redrawn.
// An empty message takes the mark away.
export function markField(input: HTMLInputElement, message: string): void {
  const errorId = `${input.id}-error`;
  if (message) {
    input.setAttribute("aria-invalid", "true");
    input.setAttribute("aria-describedby", errorId);
  } else {
    input.removeAttribute("aria-invalid");
    input.removeAttribute("aria-describedby");
  }
  const error = document.getElementById(errorId);
  if (!error) return;
  // A hidden message keeps its last text: a redraw that marks the field again shows it at once.
  if (message) error.textContent = message;
  error.hidden = !message;
}

// The ticked weekday boxes (values 1 to 5) of the box's group, ascending. When the change left none ticked,
// the box is ticked again and nothing is returned: the caller shows its refusal.
export function tickedWeekdaysKeepingOne(event: Event): number[] | null {
  const box = event.target as HTMLInputElement;
  const days = [...box.closest("fieldset")!.querySelectorAll<HTMLInputElement>("input[type=checkbox]")]
    .filter((candidate) => candidate.checked)
    .map((candidate) => Number(candidate.value))
    .sort((a, b) => a - b);
  if (days.length > 0) return days;
  box.checked = true;
  return null;
}
