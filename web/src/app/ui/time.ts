// Time-of-day fields: plain text fields that take what people type ("7:30", "7.30", "0730", "730") and
// show it as HH:MM once the field is left. A text field behaves the same in every browser and locale,
// where the browser's own time control may ask for AM/PM.

import { html, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";

// The typed text as HH:MM where it reads as a time of day; anything else stays as typed (trimmed), so
// the rules that check times can refuse it.
export function normalizeTimeText(text: string): string {
  const match = /^(\d{1,2})[:.]?(\d{2})$/.exec(text.trim());
  return match ? `${match[1]!.padStart(2, "0")}:${match[2]}` : text.trim();
}

export interface TimeFieldOptions {
  id?: string;
  label: string;
  value: string;
  className?: string;
  placeholder?: string;
  disabled?: boolean;
  // After the text was normalised in place; the field's row reads both fields of a pair.
  change(input: HTMLInputElement): void;
}

export function timeField(options: TimeFieldOptions): TemplateResult {
  return html`<input type="text" inputmode="numeric" maxlength="5" autocomplete="off"
    class=${`time-field ${options.className ?? ""}`.trim()} id=${options.id ?? ""} aria-label=${options.label}
    placeholder=${options.placeholder ?? "HH:MM"} ?disabled=${options.disabled === true} .value=${live(options.value)}
    @change=${(event: Event) => {
      const input = event.target as HTMLInputElement;
      input.value = normalizeTimeText(input.value);
      options.change(input);
    }} />`;
}
