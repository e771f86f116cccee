// Choosing a file through the page's own button: the browser's file field writes "Choose file" and "No file
// selected" in the machine's language. The real file input stays in the page, hidden, and the button opens
// its dialog; the chosen file is handed on once and the input emptied, so the same file can be chosen again.

import { html, type TemplateResult } from "../../vendor/lit-html/lit-html.js";

function takeFile(input: HTMLInputElement, choose: (file: File) => void): void {
  const file = input.files?.[0];
  input.value = "";
  if (file) choose(file);
}

// For the buttons of the page's fixed markup: `button` opens `input`.
export function bindFileButton(button: HTMLButtonElement, input: HTMLInputElement, choose: (file: File) => void): void {
  button.addEventListener("click", () => input.click());
  input.addEventListener("change", () => takeFile(input, choose));
}

export interface FileButtonOptions {
  id: string;
  label: string;
  accept: string;
  className?: string;
  choose(file: File): void;
}

export function fileButton(options: FileButtonOptions): TemplateResult {
  return html`<button type="button" class=${`file-button ${options.className ?? ""}`.trim()}
      @click=${() => (document.getElementById(options.id) as HTMLInputElement | null)?.click()}>${options.label}</button>
    <input type="file" id=${options.id} accept=${options.accept} hidden tabindex="-1"
      @change=${(event: Event) => takeFile(event.target as HTMLInputElement, options.choose)} />`;
}
