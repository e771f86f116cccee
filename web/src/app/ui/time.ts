// Time-of-day fields: plain text fields that take what people type ("8", "7:30", "13.40", "1340") and show
// it as HH:MM once the field is left. A text field behaves the same in every browser and locale, where the
// browser's own time control may ask for AM/PM. A text that is no time of day stays for correction and
// the field is marked with what it expects.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { markField } from "./fields.js";
import { readTimeOfDay, TIME_MESSAGE } from "./german.js";

// The typed text as HH:MM where it reads as a time of day; anything else stays as typed (trimmed), so
// the rules that check times can refuse it.
export function normalizeTimeText(text: string): string {
  return readTimeOfDay(text) ?? text.trim();
}

export function isUnreadableTime(text: string): boolean {
  return readTimeOfDay(text) === null;
}

export interface TimeFieldOptions {
  id: string;
  label: string;
  value: string;
  className?: string;
  placeholder?: string;
  disabled?: boolean;
  // After the text was normalised in place; the field's row reads both fields of a pair.
  change(input: HTMLInputElement): void;
}

// A time is replaced more often than edited: focus selects it, so typing overwrites it. The click that
// gave the focus would put the caret in and undo the selection; its mouseup is let go once.
const justFocused = new WeakSet<HTMLInputElement>();
function selectOnFocus(event: FocusEvent): void {
  const input = event.target as HTMLInputElement;
  input.select();
  justFocused.add(input);
}
function keepSelection(event: MouseEvent): void {
  const input = event.target as HTMLInputElement;
  if (!justFocused.has(input)) return;
  justFocused.delete(input);
  event.preventDefault();
}

export function timeField(options: TimeFieldOptions): TemplateResult {
  const unreadable = isUnreadableTime(options.value);
  const errorId = `${options.id}-error`;
  return html`<input type="text" inputmode="numeric" maxlength="5" autocomplete="off"
    class=${`time-field ${options.className ?? ""}`.trim()} id=${options.id} aria-label=${options.label}
    aria-invalid=${unreadable ? "true" : nothing} aria-describedby=${unreadable ? errorId : nothing}
    placeholder=${options.placeholder ?? "HH:MM"} ?disabled=${options.disabled === true} .value=${live(options.value)}
    @focus=${selectOnFocus} @mouseup=${keepSelection}
    @change=${(event: Event) => {
      const input = event.target as HTMLInputElement;
      input.value = normalizeTimeText(input.value);
      markField(input, isUnreadableTime(input.value) ? TIME_MESSAGE : "");
      options.change(input);
    }} /><span class="field-error" id=${errorId} ?hidden=${!unreadable} .textContent=${TIME_MESSAGE}></span>`;
}
