// The page's own yes/no question: a modal dialog that behaves the same in the window and in a browser.
// The rest of the page is inert while it is open; Escape answers no; the confirming button has the focus,
// so Enter answers yes.

import { html, render } from "../../vendor/lit-html/lit-html.js";

export function confirmDialog(
  question: string,
  labels: { confirm?: string; cancel?: string } = {},
): Promise<boolean> {
  const dialog = document.createElement("dialog");
  dialog.className = "confirm-dialog";
  dialog.setAttribute("aria-label", question);
  document.body.append(dialog);
  const previousFocus = document.activeElement as HTMLElement | null;
  return new Promise<boolean>((resolve) => {
    const answer = (value: boolean) => {
      dialog.close();
      dialog.remove();
      previousFocus?.focus();
      resolve(value);
    };
    render(
      html`<p class="confirm-question">${question}</p>
        <div class="confirm-actions">
          <button type="button" class="confirm-cancel" @click=${() => answer(false)}>${labels.cancel ?? "Abbrechen"}</button>
          <button type="button" class="primary confirm-ok" @click=${() => answer(true)}>${labels.confirm ?? "OK"}</button>
        </div>`,
      dialog,
    );
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      answer(false);
    });
    dialog.showModal();
    dialog.querySelector<HTMLButtonElement>(".confirm-ok")?.focus();
  });
}

// The page's own message box: one button, Enter or Escape closes it. Lines of the text stay lines.
export function alertDialog(text: string): Promise<void> {
  const dialog = document.createElement("dialog");
  dialog.className = "confirm-dialog alert-dialog";
  dialog.setAttribute("role", "alertdialog");
  dialog.setAttribute("aria-label", text.split("\n")[0] ?? text);
  document.body.append(dialog);
  const previousFocus = document.activeElement as HTMLElement | null;
  return new Promise<void>((resolve) => {
    const close = () => {
      dialog.close();
      dialog.remove();
      previousFocus?.focus();
      resolve();
    };
    render(
      html`<p class="confirm-question alert-text">${text}</p>
        <div class="confirm-actions">
          <button type="button" class="primary confirm-ok" @click=${close}>OK</button>
        </div>`,
      dialog,
    );
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      close();
    });
    dialog.showModal();
    dialog.querySelector<HTMLButtonElement>(".confirm-ok")?.focus();
  });
}

// The page's own text prompt: the field has the focus, Enter confirms, Escape cancels (answers null).
export function promptDialog(question: string, labels: { confirm?: string; cancel?: string } = {}): Promise<string | null> {
  const dialog = document.createElement("dialog");
  dialog.className = "confirm-dialog prompt-dialog";
  dialog.setAttribute("aria-label", question);
  document.body.append(dialog);
  const previousFocus = document.activeElement as HTMLElement | null;
  return new Promise<string | null>((resolve) => {
    const answer = (value: string | null) => {
      dialog.close();
      dialog.remove();
      previousFocus?.focus();
      resolve(value);
    };
    render(
      html`<form method="dialog" @submit=${(event: Event) => {
          event.preventDefault();
          answer(dialog.querySelector<HTMLInputElement>("input")!.value);
        }}>
          <label class="field"><span class="confirm-question">${question}</span><input type="text" autocomplete="off"></label>
          <div class="confirm-actions">
            <button type="button" class="confirm-cancel" @click=${() => answer(null)}>${labels.cancel ?? "Abbrechen"}</button>
            <button type="submit" class="primary confirm-ok">${labels.confirm ?? "OK"}</button>
          </div>
        </form>`,
      dialog,
    );
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      answer(null);
    });
    dialog.showModal();
    dialog.querySelector<HTMLInputElement>("input")?.focus();
  });
}

// A password question: title, text, the field "Passwort" with the focus; Enter or "Import prüfen" answer
// the typed text (also when empty), "Abbrechen", Escape or a click beside the panel answer null.
export function requestPasswordDialog(title: string, text: string): Promise<string | null> {
  const dialog = document.createElement("dialog");
  dialog.className = "confirm-dialog password-dialog";
  dialog.setAttribute("aria-labelledby", "passwordDialogTitle");
  document.body.append(dialog);
  const previousFocus = document.activeElement as HTMLElement | null;
  return new Promise<string | null>((resolve) => {
    const answer = (value: string | null) => {
      dialog.close();
      dialog.remove();
      previousFocus?.focus();
      resolve(value);
    };
    render(
      html`<form @submit=${(event: Event) => {
          event.preventDefault();
          answer(dialog.querySelector<HTMLInputElement>("#passwordDialogField")!.value);
        }}>
          <h2 id="passwordDialogTitle" class="dialog-title">${title}</h2>
          <p class="confirm-question">${text}</p>
          <label class="field"><span>Passwort</span><input type="password" id="passwordDialogField" autocomplete="current-password"></label>
          <div class="confirm-actions">
            <button type="button" class="confirm-cancel" @click=${() => answer(null)}>Abbrechen</button>
            <button type="submit" class="primary confirm-ok">Import prüfen</button>
          </div>
        </form>`,
      dialog,
    );
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      answer(null);
    });
    // A click on the darkened surroundings lands on the dialog element itself.
    dialog.addEventListener("click", (event) => {
      if (event.target === dialog) answer(null);
    });
    dialog.showModal();
    dialog.querySelector<HTMLInputElement>("#passwordDialogField")?.focus();
  });
}
