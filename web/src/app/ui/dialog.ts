// The page's own modal dialogs: questions, messages, prompts and the password question behave the same in
// the window and in a browser. The rest of the page is inert while one is open; Escape gives the cancel
// answer; the focus starts where typing or confirming happens, and returns afterwards.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";

interface ModalOptions<T> {
  className: string;
  label?: string;
  labelledBy?: string;
  role?: string;
  cancelValue: T;
  focus: string;
  // A click on the darkened surroundings also cancels.
  backdropCancels?: boolean;
  content(answer: (value: T) => void, dialog: HTMLDialogElement): TemplateResult;
}

function openModal<T>(options: ModalOptions<T>): Promise<T> {
  const dialog = document.createElement("dialog");
  dialog.className = options.className;
  if (options.label) dialog.setAttribute("aria-label", options.label);
  if (options.labelledBy) dialog.setAttribute("aria-labelledby", options.labelledBy);
  if (options.role) dialog.setAttribute("role", options.role);
  document.body.append(dialog);
  const previousFocus = document.activeElement as HTMLElement | null;
  return new Promise<T>((resolve) => {
    const answer = (value: T) => {
      dialog.close();
      dialog.remove();
      previousFocus?.focus();
      resolve(value);
    };
    render(options.content(answer, dialog), dialog);
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      answer(options.cancelValue);
    });
    if (options.backdropCancels) {
      dialog.addEventListener("click", (event) => {
        if (event.target === dialog) answer(options.cancelValue);
      });
    }
    dialog.showModal();
    dialog.querySelector<HTMLElement>(options.focus)?.focus();
  });
}

// A yes/no question; the confirming button has the focus, so Enter answers yes.
export function confirmDialog(question: string, labels: { confirm?: string; cancel?: string } = {}): Promise<boolean> {
  return openModal<boolean>({
    className: "confirm-dialog",
    label: question,
    cancelValue: false,
    focus: ".confirm-ok",
    content: (answer) => html`<p class="confirm-question">${question}</p>
      <div class="confirm-actions">
        <button type="button" class="confirm-cancel" @click=${() => answer(false)}>${labels.cancel ?? "Abbrechen"}</button>
        <button type="button" class="primary confirm-ok" @click=${() => answer(true)}>${labels.confirm ?? "OK"}</button>
      </div>`,
  });
}

// A message with one button; lines of the text stay lines.
export function alertDialog(text: string): Promise<void> {
  return openModal<void>({
    className: "confirm-dialog alert-dialog",
    label: text.split("\n")[0] ?? text,
    role: "alertdialog",
    cancelValue: undefined,
    focus: ".confirm-ok",
    content: (answer) => html`<p class="confirm-question alert-text">${text}</p>
      <div class="confirm-actions">
        <button type="button" class="primary confirm-ok" @click=${() => answer()}>OK</button>
      </div>`,
  });
}

// A form whose submit (button or Enter) answers the field's text.
function fieldForm(
  answer: (value: string | null) => void,
  dialog: HTMLDialogElement,
  body: TemplateResult,
  confirm: string,
  cancel: string,
): TemplateResult {
  return html`<form @submit=${(event: Event) => {
      event.preventDefault();
      answer(dialog.querySelector<HTMLInputElement>("input")!.value);
    }}>
      ${body}
      <div class="confirm-actions">
        <button type="button" class="confirm-cancel" @click=${() => answer(null)}>${cancel}</button>
        <button type="submit" class="primary confirm-ok">${confirm}</button>
      </div>
    </form>`;
}

// A text prompt: the field has the focus; cancelling answers null.
export function promptDialog(question: string, labels: { confirm?: string; cancel?: string } = {}): Promise<string | null> {
  return openModal<string | null>({
    className: "confirm-dialog prompt-dialog",
    label: question,
    cancelValue: null,
    focus: "input",
    content: (answer, dialog) =>
      fieldForm(
        answer,
        dialog,
        html`<label class="field"><span class="confirm-question">${question}</span><input type="text" autocomplete="off"></label>`,
        labels.confirm ?? "OK",
        labels.cancel ?? "Abbrechen",
      ),
  });
}

// The password question of an import: "Import prüfen" or Enter answer the typed text (also when empty);
// "Abbrechen", Escape or a click beside the panel answer null.
export function requestPasswordDialog(title: string, text: string): Promise<string | null> {
  return openModal<string | null>({
    className: "confirm-dialog password-dialog",
    labelledBy: "passwordDialogTitle",
    cancelValue: null,
    focus: "#passwordDialogField",
    backdropCancels: true,
    content: (answer, dialog) =>
      fieldForm(
        answer,
        dialog,
        html`<h2 id="passwordDialogTitle" class="dialog-title">${title}</h2>
          <p class="confirm-question">${text}</p>
          <label class="field"><span>Passwort</span><input type="password" id="passwordDialogField" autocomplete="current-password"></label>`,
        "Import prüfen",
        "Abbrechen",
      ),
  });
}

export interface ChecklistItem {
  label: string;
  detail?: string;
  checked: boolean;
}

// A list to tick: the confirming button (or Enter on it) answers each item's box; "Abbrechen" and Escape
// answer null. The focus starts on the first box, so Space ticks right away.
export function checklistDialog(options: {
  title: string;
  text: string;
  items: ChecklistItem[];
  rest?: string;
  confirm: string;
  cancel: string;
}): Promise<boolean[] | null> {
  return openModal<boolean[] | null>({
    className: "confirm-dialog checklist-dialog",
    labelledBy: "checklistDialogTitle",
    cancelValue: null,
    focus: "input[type=checkbox]",
    content: (answer, dialog) => html`<form @submit=${(event: Event) => {
        event.preventDefault();
        answer([...dialog.querySelectorAll<HTMLInputElement>(".checklist input[type=checkbox]")].map((box) => box.checked));
      }}>
      <h2 id="checklistDialogTitle" class="dialog-title">${options.title}</h2>
      <p class="confirm-question">${options.text}</p>
      <ul class="checklist">
        ${options.items.map((item, index) => html`<li>
          <label class="check">
            <input type="checkbox" ?checked=${item.checked} aria-describedby=${item.detail ? `checklistDetail${index}` : nothing}>
            <span>${item.label}</span>
          </label>
          ${item.detail ? html`<span class="checklist-detail" id=${`checklistDetail${index}`}>${item.detail}</span>` : nothing}
        </li>`)}
      </ul>
      ${options.rest ? html`<p class="hint">${options.rest}</p>` : nothing}
      <div class="confirm-actions">
        <button type="button" class="confirm-cancel" @click=${() => answer(null)}>${options.cancel}</button>
        <button type="submit" class="primary confirm-ok">${options.confirm}</button>
      </div>
    </form>`,
  });
}
