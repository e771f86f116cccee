// The security panel of the master data: the password, the two recovery ways and the reset of all user
// data. Every change of the authentication record is written at once, outside the state's save pipeline,
// as one complete record (a single storage write cannot leave half a record behind).

import { html, nothing, render, type TemplateResult } from "../vendor/lit-html/lit-html.js";
import {
  createAuthMeta,
  createRecoveryWrapper,
  generateRecoveryPhrase,
  normalizeQuestionAnswers,
  normalizeRecoverySecret,
  openPasswordKey,
  recoveryWrappersOf,
  validateNewPassword,
  type AuthMeta,
} from "./crypto.js";
import { reportConflict, saveState, session, setStatus, store, userMessage } from "./session.js";
import { StorageConflictError, assertOwner, readStoredAuth, writeAuthRecord } from "./vault.js";
import { announceSessionEnded } from "./lease.js";
import { IDLE_LOCK_CHOICES, idleLockMinutesOf, rescheduleIdleLock } from "./idle-lock.js";
import { confirmDialog, promptDialog } from "./ui/dialog.js";
import { ops } from "../core/api.js";

export interface SecurityContext {
  // After the reset: view state back to its start, the master data shown, the selectors rebuilt.
  afterReset(): void;
}

type Editor = { kind: "none" } | { kind: "password" } | { kind: "key"; phrase: string } | { kind: "questions" } | { kind: "message"; text: string };
let editor: Editor = { kind: "none" };
let busy = false;

// The record this copy works on; one that another copy replaced is not changed from here.
function storedMeta(): AuthMeta {
  try {
    assertOwner();
  } catch (error) {
    reportConflict();
    throw error;
  }
  const meta = readStoredAuth();
  if (!meta) throw new Error("Verschlüsselung nicht initialisiert");
  return meta;
}

function writeMeta(meta: AuthMeta): void {
  try {
    writeAuthRecord(JSON.stringify(meta));
  } catch (error) {
    if (error instanceof StorageConflictError) reportConflict();
    throw error;
  }
}

// Passwords are hidden; questions and answers are plain text.
function field(id: string, label: string, kind: "password" | "text" = "password", placeholder = ""): TemplateResult {
  const input = kind === "password"
    ? html`<input id=${id} type="password" autocomplete="new-password" placeholder=${placeholder}>`
    : html`<input id=${id} type="text" autocomplete="off" placeholder=${placeholder}>`;
  return html`<label class="field"><span>${label}</span>${input}</label>`;
}

function value(container: HTMLElement, id: string): string {
  return container.querySelector<HTMLInputElement>(`#${id}`)?.value ?? "";
}

function showStatus(container: HTMLElement, text: string): void {
  const line = container.querySelector<HTMLElement>("#securityStatus");
  if (line) line.textContent = text;
}

async function changePassword(container: HTMLElement, redraw: () => void): Promise<void> {
  const next = value(container, "newPassword");
  const refusal = validateNewPassword(next, value(container, "newPasswordConfirm"));
  if (refusal) return showStatus(container, refusal);
  try {
    const meta = storedMeta();
    if (!(await openPasswordKey(meta, value(container, "currentPassword")))) {
      return showStatus(container, "Aktuelles Passwort ist falsch");
    }
    writeMeta(await createAuthMeta(next, session.dataKeyBytes, recoveryWrappersOf(meta)));
    announceSessionEnded();
    editor = { kind: "message", text: "Passwort geändert" };
    redraw();
  } catch (error) {
    showStatus(container, userMessage(error, "Passwort konnte nicht geändert werden"));
  }
}

async function createRecoveryKey(redraw: () => void): Promise<void> {
  const meta = storedMeta();
  const phrase = generateRecoveryPhrase();
  const wrapper = await createRecoveryWrapper(normalizeRecoverySecret(phrase), session.dataKeyBytes);
  writeMeta({ ...meta, recoveryKey: wrapper });
  editor = { kind: "key", phrase };
  redraw();
}

async function saveRecoveryQuestions(container: HTMLElement, redraw: () => void): Promise<void> {
  const questions = [1, 2, 3].map((n) => value(container, `recoveryQuestion${n}`).trim());
  const answers = [1, 2, 3].map((n) => value(container, `recoveryAnswer${n}`));
  if (questions.some((question) => question.length < 3)) return showStatus(container, "Bitte drei eigene Fragen eintragen");
  if (answers.some((answer) => normalizeRecoverySecret(answer).length < 6)) {
    return showStatus(container, "Bitte drei Antworten mit mindestens 6 Zeichen eintragen");
  }
  try {
    const meta = storedMeta();
    const wrapper = await createRecoveryWrapper(normalizeQuestionAnswers(answers), session.dataKeyBytes, { questions });
    writeMeta({ ...meta, recoveryQuestions: wrapper });
    editor = { kind: "message", text: "Sicherheitsfragen gespeichert" };
    redraw();
  } catch (error) {
    showStatus(container, userMessage(error, "Sicherheitsfragen konnten nicht gespeichert werden"));
  }
}

async function disableRecoveryQuestions(redraw: () => void): Promise<void> {
  if (!(await confirmDialog("Sicherheitsfragen deaktivieren? Danach ist dieser Wiederherstellungsweg nicht mehr verfügbar."))) return;
  const meta = storedMeta();
  delete meta.recoveryQuestions;
  writeMeta(meta);
  editor = { kind: "none" };
  redraw();
}

const RESET_QUESTION = [
  "Alle eingegebenen Nutzerdaten wirklich löschen?",
  "",
  "Gelöscht werden Stammdaten, Kinder, Vertragsstunden, Stundenpläne, Monatsdaten, Zeiteinträge, Startsaldo, alle gespeicherten pädagogischen Erhebungen einschließlich Beobachtungsbögen, Schülerperspektiven und Umfeldanalysen sowie alle privaten Selbstreflexionen.",
  "Passwort, Wiederherstellung und Schulkalender bleiben erhalten.",
  "",
  "Diese Aktion kann nur durch ein vorher exportiertes Backup rückgängig gemacht werden.",
].join("\n");

async function resetUserData(ctx: SecurityContext): Promise<void> {
  if (!(await confirmDialog(RESET_QUESTION))) return;
  const answer = await promptDialog("Zur Bestätigung bitte LOESCHEN eingeben.");
  if (answer === null || normalizeRecoverySecret(answer) !== "loeschen") {
    setStatus("Löschen abgebrochen");
    return;
  }
  store.adopt(ops.createEmptyUserState());
  editor = { kind: "none" };
  ctx.afterReset();
  await saveState({ flush: true });
  announceSessionEnded();
  setStatus("Alle Nutzerdaten gelöscht");
}

// Runs one action at a time; a second click while a key is derived does nothing.
function guarded(action: () => Promise<void>): () => void {
  return () => {
    if (busy) return;
    busy = true;
    void action()
      .catch((error: unknown) => setStatus(userMessage(error, "Änderung nicht gespeichert")))
      .finally(() => {
        busy = false;
      });
  };
}

function editorArea(container: HTMLElement, redraw: () => void): TemplateResult | typeof nothing {
  switch (editor.kind) {
    case "password":
      return html`<form class="security-editor-form" @submit=${(event: Event) => {
          event.preventDefault();
          guarded(() => changePassword(container, redraw))();
        }}>
        <h4>Passwort ändern</h4>
        ${field("currentPassword", "Aktuelles Passwort")} ${field("newPassword", "Neues Passwort")}
        ${field("newPasswordConfirm", "Neues Passwort wiederholen")}
        <button type="submit" class="primary" id="saveNewPassword">Passwort speichern</button>
        <p id="securityStatus" class="form-status" role="status"></p>
      </form>`;
    case "key":
      return html`<div class="security-key">
        <h4>Wiederherstellungsschlüssel</h4>
        <p class="warning-text">Diesen Schlüssel jetzt notieren oder ausdrucken. Wenn Passwort und Wiederherstellung verloren gehen, sind die verschlüsselten Daten endgültig verloren.</p>
        <pre class="recovery-phrase" id="recoveryKeyPhrase">${editor.phrase}</pre>
        <div class="button-row">
          <button type="button" @click=${() => void navigator.clipboard?.writeText((editor as { phrase: string }).phrase)}>Kopieren</button>
          <button type="button" class="primary" @click=${() => {
            editor = { kind: "none" };
            redraw();
          }}>Ich habe den Schlüssel gesichert</button>
        </div>
      </div>`;
    case "questions":
      return html`<form class="security-editor-form" @submit=${(event: Event) => {
          event.preventDefault();
          guarded(() => saveRecoveryQuestions(container, redraw))();
        }}>
        <h4>Sicherheitsfragen einrichten</h4>
        <p class="hint">Nutze Fragen und Antworten, die andere Personen nicht erraten können. Alle drei Antworten werden zur Wiederherstellung benötigt und brauchen mindestens 6 Zeichen.</p>
        <p class="warning-text">Der Text einer eigenen Sicherheitsfrage wird unverschlüsselt in den Anmeldeinformationen gespeichert, damit er vor dem Entsperren angezeigt werden kann. Verwende deshalb keine vertraulichen oder sensiblen Angaben im Fragetext.</p>
        ${[1, 2, 3].map(
          (n) => html`<div class="question-pair">${field(`recoveryQuestion${n}`, `Frage ${n}`, "text", "eigene Frage")}
            ${field(`recoveryAnswer${n}`, `Antwort ${n}`, "text")}</div>`,
        )}
        <button type="submit" class="primary">Sicherheitsfragen speichern</button>
        <p id="securityStatus" class="form-status" role="status"></p>
      </form>`;
    case "message":
      return html`<p class="form-status ok" role="status">${editor.text}</p>`;
    default:
      return nothing;
  }
}

function idleLockLabel(minutes: number): string {
  return minutes === 0 ? "nie" : `nach ${minutes} Minuten`;
}

function chooseIdleLock(minutes: number): void {
  store.command(ops.setIdleLockMinutes(minutes));
  void saveState();
  rescheduleIdleLock();
  setStatus(minutes === 0
    ? "Arvelo sperrt sich nicht mehr von selbst. Beim Verlassen des Platzes bitte „Sperren“ wählen."
    : `Arvelo sperrt sich nach ${minutes} Minuten ohne Eingabe.`);
}

export function renderSecuritySettings(container: HTMLElement, ctx: SecurityContext): void {
  const meta = readStoredAuth();
  const idleMinutes = idleLockMinutesOf(session.state?.idleLockMinutes);
  const hasKey = Boolean(meta?.recoveryKey);
  const hasQuestions = Boolean(meta?.recoveryQuestions);
  const redraw = () => renderSecuritySettings(container, ctx);
  const open = (next: Editor) => () => {
    editor = next;
    redraw();
    container.querySelector<HTMLInputElement>("#securityEditor input")?.focus();
  };
  render(
    html`<section class="panel security-panel" aria-labelledby="securityHeading">
      <h3 id="securityHeading">Sicherheit und Wiederherstellung</h3>
      <p class="warning-text">Wichtig: Wenn Passwort und eingerichtete Wiederherstellung verloren gehen, sind die verschlüsselten Daten endgültig verloren und können nicht wiederhergestellt werden.</p>
      <div class="security-cards" id="securitySettings">
        <div class="security-card"><h4>Passwort</h4><p>aktiv</p>
          <button type="button" id="changePassword" @click=${open({ kind: "password" })}>Passwort ändern</button></div>
        <div class="security-card"><h4>Wiederherstellungsschlüssel</h4><p>${hasKey ? "eingerichtet" : "nicht eingerichtet"}</p>
          <button type="button" id="createRecoveryKey" @click=${guarded(() => createRecoveryKey(redraw))}>${hasKey ? "neu erzeugen" : "erzeugen"}</button></div>
        <div class="security-card"><h4>Sicherheitsfragen</h4><p>${hasQuestions ? "eingerichtet" : "nicht eingerichtet"}</p>
          <div class="button-row">
            <button type="button" id="editRecoveryQuestions" @click=${open({ kind: "questions" })}>${hasQuestions ? "ändern" : "einrichten"}</button>
            ${hasQuestions
              ? html`<button type="button" id="disableRecoveryQuestions" @click=${guarded(() => disableRecoveryQuestions(redraw))}>deaktivieren</button>`
              : nothing}
          </div></div>
        <div class="security-card"><h4>Automatisch sperren</h4>
          <label class="field"><span>Sperren nach Zeit ohne Eingabe</span>
            <select id="idleLockMinutes" @change=${(event: Event) => chooseIdleLock(Number((event.target as HTMLSelectElement).value))}>
              ${IDLE_LOCK_CHOICES.map((minutes) => html`<option value=${minutes} ?selected=${minutes === idleMinutes}>${idleLockLabel(minutes)}</option>`)}
            </select></label></div>
        <div class="security-card danger"><h4>Nutzerdaten</h4>
          <p>Stammdaten, Kinder, Verträge, Stundenplan, Monatsdaten, Einträge, gespeicherte pädagogische Erhebungen und private Selbstreflexionen löschen</p>
          <button type="button" id="resetUserData" class="danger" @click=${guarded(() => resetUserData(ctx))}>Alle Nutzerdaten löschen</button></div>
      </div>
      <div id="securityEditor">${editorArea(container, redraw)}</div>
    </section>`,
    container,
  );
}
