// The shared fields for typed values (numbers, dates): plain text fields read by the German readers, the
// same in every browser and locale. A text that cannot be read, or breaks a limit, is never stored: the
// field keeps it for correction, is marked (aria-invalid, a visible mark) and says below what it expects,
// linked by aria-describedby; what was stored before stays.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { formatGermanDate, formatGermanNumber, readDateText, readNumberText, type NumberRules, type Reading } from "./german.js";
import { markField, shownValue } from "./fields.js";

// Refused texts by field id: they outlive redraws until the field is read successfully.
const refused = new Map<string, string>();

// A form that opens afresh under the same field id does not inherit the last form's refused text.
export function forgetRefused(id: string): void {
  refused.delete(id);
}

interface TypedFieldOptions<T> {
  id: string;
  label: string;
  stored: unknown;
  read(text: string): Reading<T>;
  format(value: unknown): string;
  // Stores the read value and returns what was stored, which the field then shows.
  accept(value: T): unknown;
  placeholder?: string;
  disabled?: boolean;
  inputmode?: "decimal" | "numeric";
  className?: string;
}

function errorId(id: string): string {
  return `${id}-error`;
}


function typedField<T>(options: TypedFieldOptions<T>): TemplateResult {
  const { id } = options;
  const draft = refused.get(id);
  const message = draft === undefined ? "" : (() => {
    const reading = options.read(draft);
    return reading.ok ? "" : reading.message;
  })();
  const shown = shownValue(id, options.format(options.stored), refused);
  const onChange = (event: Event) => {
    const input = event.target as HTMLInputElement;
    const reading = options.read(input.value);
    if (!reading.ok) {
      refused.set(id, input.value);
      markField(input, reading.message);
      return;
    }
    refused.delete(id);
    markField(input, "");
    input.value = options.format(options.accept(reading.value));
  };
  return html`<div class=${`field ${options.className ?? ""}`.trim()}>
    <label for=${id}>${options.label}</label>
    <input id=${id} type="text" autocomplete="off" inputmode=${options.inputmode ?? nothing}
      placeholder=${options.placeholder ?? nothing} ?disabled=${options.disabled === true}
      aria-invalid=${message ? "true" : nothing} aria-describedby=${message ? errorId(id) : nothing}
      .value=${live(shown)} @change=${onChange} />
    <p class="field-error" id=${errorId(id)} ?hidden=${!message} .textContent=${message}></p>
  </div>`;
}

export interface NumberFieldOptions extends NumberRules {
  id: string;
  label: string;
  stored: unknown;
  // Stores the number read and returns what was stored.
  accept(value: number): unknown;
  disabled?: boolean;
  className?: string;
}

export function numberField(options: NumberFieldOptions): TemplateResult {
  return typedField<number>({
    ...options,
    inputmode: "decimal",
    read: (text) => readNumberText(text, options),
    format: formatGermanNumber,
  });
}

export interface DateFieldOptions {
  id: string;
  label: string;
  stored: unknown;
  // Stores the ISO date read ("" for an emptied field) and returns what was stored.
  accept(value: string): unknown;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
}

export function dateField(options: DateFieldOptions): TemplateResult {
  return typedField<string>({
    ...options,
    placeholder: options.placeholder ?? "TT.MM.JJJJ",
    read: readDateText,
    format: formatGermanDate,
  });
}
