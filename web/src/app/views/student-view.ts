// The student view: the child-facing, full-screen mode of the "Schülerperspektive". One question at a time,
// the two answer groups, the progress and the period; it works on the open form's draft, and saving here is
// the form's save. Full screen is its condition: without it the view neither opens nor closes. The frame
// behind it is inert and the focus stays inside. The child holds the laptop: only the assistant's password
// ends the view, whichever way the end is asked for (its button, Escape, the browser leaving full screen, a
// save).

import { html, nothing, render } from "../../vendor/lit-html/lit-html.js";
import { hostInvoke, isHostRuntime } from "../../host/bridge.js";
import { byId } from "../dom.js";
import { openPasswordKey } from "../crypto.js";
import { readStoredAuth } from "../vault.js";
import { answerButtons, type ScaleOption } from "../ui/answers.js";

export const STUDENT_VIEW_FULLSCREEN_START_ERROR =
  "Die Schüleransicht konnte nicht im Vollbild gestartet werden. Sie wurde deshalb nicht geöffnet. Bitte erneut versuchen.";
export const STUDENT_VIEW_FULLSCREEN_END_ERROR =
  "Vollbild konnte nicht beendet werden. Die Schüleransicht bleibt geöffnet. Bitte erneut versuchen.";

export interface StudentItem {
  id: string;
  text: string;
}
export interface StudentHelp {
  title?: string;
  prompt?: string;
  questions?: string[];
}

// What the open T2 form lends the view.
export interface StudentViewHost {
  items(): StudentItem[];
  help(id: string): StudentHelp | undefined;
  scales(): { importance: ScaleOption[]; ability: ScaleOption[] };
  answer(id: string): { importance: string; ability: string };
  pick(id: string, field: "importance" | "ability", value: string): void;
  save(): Promise<void>;
  dirty(): boolean;
  periodText(): string;
  schoolYearText(): string;
  redrawForm(): void;
}

export const studentViewState = {
  open: false,
  index: 0,
  finished: false,
  message: "",
  returnFocus: null as HTMLElement | null,
};

const WRONG_PASSWORD = "Passwort ist falsch";

// The password question that ends the view: shown instead of the questions until it is answered.
const ending = {
  asking: false,
  checking: false,
  error: "",
  // A line above the question, such as the save that came just before it.
  note: "",
  answer: null as ((ended: boolean) => void) | null,
};

// Our own end of full screen is no request to leave.
let leavingFullscreen = false;

function settleEnding(ended: boolean): void {
  const answer = ending.answer;
  ending.asking = false;
  ending.checking = false;
  ending.error = "";
  ending.note = "";
  ending.answer = null;
  answer?.(ended);
}

function overlayHost(): HTMLElement {
  return byId("studentViewHost");
}

function setFrameEnabled(enabled: boolean): void {
  const frame = document.querySelector<HTMLElement>(".app-shell");
  if (frame) {
    frame.inert = !enabled;
    if (enabled) frame.removeAttribute("aria-hidden");
    else frame.setAttribute("aria-hidden", "true");
  }
  document.body.classList.toggle("student-view-active", !enabled);
}

function removeOverlay(): void {
  render(nothing, overlayHost());
}

// Closed, first question, no message, not finished; the frame usable again.
export function resetStudentView(): void {
  settleEnding(false);
  studentViewState.open = false;
  studentViewState.index = 0;
  studentViewState.finished = false;
  studentViewState.message = "";
  setFrameEnabled(true);
  removeOverlay();
}

export function clearStudentMessage(): void {
  studentViewState.message = "";
}

function isComplete(host: StudentViewHost, id: string): boolean {
  const answer = host.answer(id);
  return answer.importance !== "" && answer.ability !== "";
}

function completeCount(host: StudentViewHost): number {
  return host.items().filter((item) => isComplete(host, item.id)).length;
}

// The panel in the T2 form that starts the view; a failed start shows its message here.
export function renderStudentEntryPanel(host: StudentViewHost) {
  const total = host.items().length;
  return html`<section class="student-entry" aria-labelledby="studentEntryTitle">
    <p class="kicker">Schüleransicht</p>
    <h4 id="studentEntryTitle">Schülerperspektive im Gesprächsmodus</h4>
    <p>Eine vereinfachte Vollbild-Ansicht führt Frage für Frage durch Wichtigkeit und Selbsteinschätzung.</p>
    <p class="student-entry-count">${completeCount(host)}/${total} vollständig</p>
    <button type="button" class="primary" id="studentViewStart" @click=${() => void openStudentView(host)}>Schüleransicht starten</button>
    ${studentViewState.message && !studentViewState.open ? html`<p class="warning-text" role="alert">${studentViewState.message}</p>` : nothing}
  </section>`;
}

async function startFullscreen(): Promise<boolean> {
  try {
    if (isHostRuntime()) {
      await hostInvoke("set_student_fullscreen", { enabled: true });
      return true;
    }
    const root = document.documentElement;
    if (document.fullscreenElement === root) return true;
    if (typeof root.requestFullscreen !== "function") return false;
    await root.requestFullscreen();
    return true;
  } catch {
    return false;
  }
}

async function endFullscreen(): Promise<boolean> {
  try {
    if (isHostRuntime()) {
      await hostInvoke("set_student_fullscreen", { enabled: false });
      return true;
    }
    if (document.fullscreenElement && typeof document.exitFullscreen === "function") await document.exitFullscreen();
    return true;
  } catch {
    return false;
  }
}

function focusables(root: HTMLElement): HTMLElement[] {
  const selector = "button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex='-1'])";
  return [...root.querySelectorAll<HTMLElement>(selector)].filter((element) => element.getClientRects().length > 0);
}

function focusOverlay(onlyWhenOutside = false): void {
  requestAnimationFrame(() => {
    const dialog = overlayHost().querySelector<HTMLElement>(".student-view");
    if (!dialog || (onlyWhenOutside && dialog.contains(document.activeElement))) return;
    (focusables(dialog)[0] ?? dialog).focus();
  });
}

export async function openStudentView(host: StudentViewHost): Promise<void> {
  studentViewState.returnFocus = document.activeElement as HTMLElement | null;
  studentViewState.message = "";
  studentViewState.finished = false;
  studentViewState.index = Math.min(Math.max(studentViewState.index, 0), Math.max(host.items().length - 1, 0));
  if (!(await startFullscreen())) {
    studentViewState.open = false;
    studentViewState.message = STUDENT_VIEW_FULLSCREEN_START_ERROR;
    setFrameEnabled(true);
    removeOverlay();
    host.redrawForm();
    return;
  }
  studentViewState.open = true;
  setFrameEnabled(false);
  renderStudentOverlay(host);
  focusOverlay();
}

// Answers whether the password of this data was given; one key derivation per try, as unlocking takes.
async function passwordOpens(password: string): Promise<boolean> {
  const meta = readStoredAuth();
  return !!meta && (await openPasswordKey(meta, password)) !== null;
}

// Shows the password question; answers true once the right password is given, false when the user goes back
// to the questions (or the view is closed otherwise).
function askForPassword(host: StudentViewHost | null, note: string): Promise<boolean> {
  if (ending.answer) return Promise.resolve(false);
  return new Promise<boolean>((resolve) => {
    ending.asking = true;
    ending.error = "";
    ending.note = note;
    ending.answer = resolve;
    if (host) renderStudentOverlay(host);
    focusPasswordField();
  });
}

// At once, so that typing right after the question goes into the field; once more after a redraw that may follow.
function focusPasswordField(): void {
  document.getElementById("studentEndPassword")?.focus();
  requestAnimationFrame(() => document.getElementById("studentEndPassword")?.focus());
}

async function submitPassword(host: StudentViewHost, field: HTMLInputElement): Promise<void> {
  if (ending.checking) return;
  ending.checking = true;
  ending.error = "";
  renderStudentOverlay(host);
  const opens = await passwordOpens(field.value);
  if (!ending.answer) return;
  if (opens) {
    settleEnding(true);
    return;
  }
  ending.checking = false;
  ending.error = WRONG_PASSWORD;
  field.value = "";
  renderStudentOverlay(host);
  field.focus();
}

// Back to the questions. A browser that has left full screen is asked for it again: the click is the user's.
function keepAnswering(host: StudentViewHost): void {
  settleEnding(false);
  renderStudentOverlay(host);
  focusOverlay();
  if (!isHostRuntime() && !document.fullscreenElement) void startFullscreen();
}

// Closes the view; `ask` asks for the password first (`note` leads the question). Answers whether the view
// is closed afterwards. Without asking it is only closed from outside the view: the form left, the lock.
export async function exitStudentView(host: StudentViewHost | null, ask: boolean, note = ""): Promise<boolean> {
  if (!studentViewState.open) {
    setFrameEnabled(true);
    removeOverlay();
    return true;
  }
  if (ask) {
    if (!(await askForPassword(host, note))) return false;
    if (host) renderStudentOverlay(host);
  } else {
    settleEnding(false);
  }
  leavingFullscreen = true;
  const ended = await endFullscreen().finally(() => (leavingFullscreen = false));
  if (!ended) {
    studentViewState.message = STUDENT_VIEW_FULLSCREEN_END_ERROR;
    if (host) renderStudentOverlay(host);
    focusOverlay();
    return false;
  }
  studentViewState.open = false;
  studentViewState.finished = false;
  studentViewState.message = "";
  setFrameEnabled(true);
  removeOverlay();
  const back = studentViewState.returnFocus;
  requestAnimationFrame(() => {
    if (back && back.isConnected) back.focus();
    else document.getElementById("studentViewStart")?.focus();
  });
  return true;
}

// The page is about to be locked: the window leaves full screen, whatever the view's state, as the lock
// screen is no child's view.
export async function leaveStudentFullscreen(): Promise<void> {
  if (studentViewState.open) await endFullscreen();
}

function go(host: StudentViewHost, change: () => void): void {
  studentViewState.message = "";
  change();
  renderStudentOverlay(host);
  // A button that went away with the step (the closing screen has no "Fertig") leaves the focus in the view.
  const dialog = overlayHost().querySelector<HTMLElement>(".student-view");
  if (dialog && !dialog.contains(document.activeElement)) dialog.focus();
}

function gotoQuestion(host: StudentViewHost, position: number): void {
  go(host, () => {
    const last = Math.max(host.items().length - 1, 0);
    studentViewState.index = Math.min(Math.max(Number.isFinite(position) ? position : 0, 0), last);
    studentViewState.finished = false;
  });
}

function previous(host: StudentViewHost): void {
  go(host, () => {
    if (studentViewState.finished) {
      studentViewState.finished = false;
      studentViewState.index = host.items().length - 1;
    } else {
      studentViewState.index = Math.max(studentViewState.index - 1, 0);
    }
  });
}

function next(host: StudentViewHost): void {
  go(host, () => {
    if (studentViewState.index >= host.items().length - 1) studentViewState.finished = true;
    else studentViewState.index += 1;
  });
}

function progressPercent(complete: number, total: number): number {
  return total === 0 ? 0 : Math.floor((complete * 100) / total + 0.5);
}

// The password question in place of the questions: the answers stay as they are until it is answered.
function endQuestion(host: StudentViewHost) {
  const question = host.dirty()
    ? "Es gibt ungespeicherte Antworten. Schüleransicht trotzdem beenden? Die Antworten bleiben im Formularentwurf sichtbar, bis du speicherst oder verwirfst."
    : "Schüleransicht beenden?";
  const submit = (event: Event) => {
    event.preventDefault();
    const field = (event.currentTarget as HTMLFormElement).querySelector<HTMLInputElement>("#studentEndPassword");
    if (field) void submitPassword(host, field);
  };
  return html`<form class="student-question student-end-form" aria-labelledby="studentEndTitle" @submit=${submit}>
    ${ending.note ? html`<p class="student-end-note" role="status">${ending.note}</p>` : nothing}
    <h3 id="studentEndTitle">${question}</h3>
    <p>Zum Beenden gibt die Schulbegleitung ihr Passwort ein.</p>
    <label class="field"><span>Passwort</span>
      <input type="password" id="studentEndPassword" autocomplete="current-password" aria-describedby="studentEndError"></label>
    <p id="studentEndError" class="warning-text" role="alert">${ending.error}</p>
    <div class="student-footer">
      <button type="button" class="student-nav student-end-cancel" @click=${() => keepAnswering(host)}>Weiter beantworten</button>
      <button type="submit" class="primary student-end-confirm" ?disabled=${ending.checking} aria-busy=${ending.checking ? "true" : "false"}>Beenden</button>
    </div>
  </form>`;
}

// Draws the overlay from the draft while the view is open; empties it otherwise.
export function renderStudentOverlay(host: StudentViewHost): void {
  if (!studentViewState.open) {
    removeOverlay();
    return;
  }
  const items = host.items();
  const total = items.length;
  const complete = completeCount(host);
  const allDone = total > 0 && complete === total;
  const index = Math.min(studentViewState.index, Math.max(total - 1, 0));
  const item = items[index];
  const finished = studentViewState.finished;
  const saveLabel = finished ? "Speichern und beenden" : allDone ? "Fertig speichern" : "Zwischenspeichern";
  const save = html`<button type="button" class="primary student-save" @click=${() => void host.save()}>${saveLabel}</button>`;
  const scales = host.scales();

  const question = () => {
    if (!item) return nothing;
    const help = host.help(item.id);
    const answer = host.answer(item.id);
    const questions = help?.questions ?? [];
    return html`<article class="student-question" aria-labelledby="studentQuestionTitle">
      <p class="student-question-count">Frage ${index + 1} von ${total}</p>
      <h3 id="studentQuestionTitle">${help?.title || `Frage ${index + 1}`}</h3>
      <p class="student-prompt">${help?.prompt || item.text}</p>
      ${questions.length > 0
        ? html`<details class="student-impulses"><summary>Gesprächsimpulse</summary><ul>${questions.map((text) => html`<li>${text}</li>`)}</ul></details>`
        : nothing}
      <div class="student-group">
        <p class="student-group-title" id="studentImportance"><span aria-hidden="true">★</span> Wie wichtig ist das für dich?</p>
        ${answerButtons({ field: "importance", scale: scales.importance, selected: answer.importance, label: "Wie wichtig ist das für dich?",
          onPick: (value) => host.pick(item.id, "importance", value) })}
      </div>
      <div class="student-group">
        <p class="student-group-title"><span aria-hidden="true">✓</span> Wie gut klappt das bei dir?</p>
        ${answerButtons({ field: "ability", scale: scales.ability, selected: answer.ability, label: "Wie gut klappt das bei dir?",
          onPick: (value) => host.pick(item.id, "ability", value) })}
      </div>
    </article>`;
  };

  const closing = html`<article class="student-question student-closing">
    <p class="kicker">Abschluss</p>
    <h3>Schülerperspektive abschließen</h3>
    <p class="student-prompt">${allDone
      ? "Alle Grundfragen sind vollständig beantwortet."
      : "Die Antworten können gespeichert werden. Unvollständige Fragen bleiben im Formular sichtbar."}</p>
  </article>`;

  render(
    html`<div class="student-view" role="dialog" aria-modal="true" aria-label="Schülerperspektive Schüleransicht" tabindex="-1">
      <header class="student-top">
        <div>
          <p class="kicker">Schüleransicht</p>
          <h2>Schülerperspektive</h2>
          <p class="student-period">${host.periodText()} · ${host.schoolYearText()}</p>
        </div>
        ${ending.asking ? nothing : html`<button type="button" class="student-end" @click=${() => void exitStudentView(host, true)}>Schüleransicht beenden</button>`}
      </header>
      ${studentViewState.message ? html`<p class="student-message" role="alert">${studentViewState.message}</p>` : nothing}
      ${ending.asking ? endQuestion(host) : html`<section class="student-progress">
        <p><strong>${complete} von ${total} Fragen vollständig</strong> · ${allDone ? "Alle Grundfragen sind beantwortet." : "Wähle bei jeder Frage beide Bereiche aus."}</p>
        <progress class="student-bar" aria-hidden="true" max="100" .value=${progressPercent(complete, total)}></progress>
      </section>
      <nav class="student-steps" aria-label="Fragen">
        ${items.map((entry, position) => {
          const current = !finished && position === index;
          const done = isComplete(host, entry.id);
          return html`<button type="button" class=${`student-step${current ? " current" : ""}${done ? " done" : ""}`}
            aria-current=${current ? "step" : "false"} aria-label=${`Frage ${position + 1}${done ? ", vollständig" : ""}`}
            @click=${() => gotoQuestion(host, position)}>${position + 1}</button>`;
        })}
      </nav>
      ${finished ? closing : question()}
      <footer class="student-footer">
        <button type="button" class="student-nav student-back" ?disabled=${!finished && index === 0} @click=${() => previous(host)}>Zurück</button>
        ${finished
          ? save
          : html`<button type="button" class="student-nav student-next" @click=${() => next(host)}>${index >= total - 1 ? "Fertig" : "Nächste Frage"}</button>${save}`}
      </footer>`}
    </div>`,
    overlayHost(),
  );
}

// Tab and Shift+Tab stay inside the open view; Escape asks before closing. Caught before any other handler.
let trapBound = false;
export function bindStudentViewKeys(currentHost: () => StudentViewHost | null): void {
  if (trapBound) return;
  trapBound = true;
  document.addEventListener(
    "keydown",
    (event) => {
      if (!studentViewState.open) return;
      const dialog = overlayHost().querySelector<HTMLElement>(".student-view");
      if (!dialog) return;
      if (event.key === "Escape") {
        // A question dialog of the view handles its own Escape.
        if (document.querySelector("dialog[open]")) return;
        event.preventDefault();
        event.stopPropagation();
        const host = currentHost();
        if (ending.asking && host) keepAnswering(host);
        else void exitStudentView(host, true);
        return;
      }
      if (event.key !== "Tab") return;
      if (document.querySelector("dialog[open]")) return;
      const list = focusables(dialog);
      event.preventDefault();
      event.stopPropagation();
      if (list.length === 0) {
        dialog.focus();
        return;
      }
      const position = list.indexOf(document.activeElement as HTMLElement);
      const target = event.shiftKey
        ? list[position <= 0 ? list.length - 1 : position - 1]
        : list[position < 0 || position >= list.length - 1 ? 0 : position + 1];
      target!.focus();
    },
    true,
  );
  // The browser's own way out of full screen (its Escape, its menu) leads to the password, not to the page:
  // the view keeps covering the frame.
  document.addEventListener("fullscreenchange", () => {
    if (!studentViewState.open || document.fullscreenElement || ending.asking || leavingFullscreen || isHostRuntime()) return;
    void exitStudentView(currentHost(), true);
  });
}
