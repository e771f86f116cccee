// The observation workspace ("Erhebungen"): one person and the selected school year; the three
// questionnaires (T1 "Beobachtungsbogen", T2 "Schülerperspektive", T3 "Umfeldanalyse") filled in as drafts,
// saved, reopened, changed and removed, and read back as neutral counts and single values. Texts, scales and
// help come from the engine's catalogue; the scope and the texts of each entry from its figures. A changed
// draft is never dropped without asking.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { catalogue } from "../catalogue.js";
import { byId } from "../dom.js";
import { WorkspaceDraft } from "../drafts.js";
import { formatSavedTime } from "../save.js";
import { currentState, engine, saveState, setStatus, store } from "../session.js";
import { answerButtons, scaleGuide } from "../ui/answers.js";
import { confirmDialog } from "../ui/dialog.js";
import { tabBar } from "../ui/tabs.js";
import { dateField, forgetRefused } from "../ui/typed-field.js";
import { documentFileName, printButtons, registerPrintDocument, renderPrintHeader } from "../ui/print.js";
import { printPerson, registerExportCard, schoolYearFileText, type ExportOption } from "./export.js";
import {
  bindStudentViewKeys,
  clearStudentMessage,
  exitStudentView,
  renderStudentEntryPanel,
  renderStudentOverlay,
  resetStudentView,
  studentViewState,
  type StudentViewHost,
} from "./student-view.js";
import { ops, type AnchorHelp, type PromptHelp, type ObservationDraft, type ObservationQuestionnaire, type ObservationWorkspaceFigures } from "../../core/api.js";

export interface ObservationsContext {
  render(): void;
  activeMonth(): string;
  monthLabel(key: string): string;
}

// The engine's shapes, named as this view uses them.
type Questionnaire = ObservationQuestionnaire;
type Item = Questionnaire["items"][number];
type WorkspaceFigures = ObservationWorkspaceFigures;
type EntryFigures = WorkspaceFigures["entries"][number];
type TypeCard = WorkspaceFigures["types"][number];
type Draft = ObservationDraft;
type Answer = Draft["answers"][string];
type T1Help = AnchorHelp;
type T2Help = PromptHelp;
interface StoredEntry {
  id: string;
  type: string;
  [key: string]: unknown;
}

const DESCRIPTIONS: Record<string, string> = {
  t1: "Strukturierte Beobachtung des Schulalltags.",
  t2: "Die eigene Sicht des Schülers erfassen.",
  t3: "Fördernde und hemmende Umweltbedingungen erfassen.",
};
const GENERAL_HELP = [
  "Der Beobachtungsbogen dient der strukturierten situationsbezogenen Beobachtung durch die Schulbegleitung und ist keine Diagnose.",
  "Die Schülerperspektive hält die subjektive Sicht des Schülers fest; diese Sicht wird nicht automatisch korrigiert oder bewertet.",
  "Die Umfeldanalyse betrachtet Umweltbedingungen und unterscheidet förderliche, hemmende, keine Rolle spielende und nicht einschätzbare Faktoren.",
  "Die Verlaufsansicht stellt Eingaben neutral dar. Die fachliche Interpretation bleibt beim Menschen.",
];
const DISCARD_QUESTION = "Es gibt ungespeicherte Änderungen. Änderungen verwerfen?";
const NO_SCOPE = "Für dieses Schuljahr liegen noch keine Beobachtungen vor.";
const CLEARED_FIELDS: Record<string, string[]> = { t1: ["score"], t2: ["importance", "ability"], t3: ["effect"] };

// View state: memory only, never stored.
export const observationViewState = Object.assign(new WorkspaceDraft<Draft>("pädagogischen Erhebung", DISCARD_QUESTION, "observations"), {
  view: "overview" as "overview" | "results" | "form",
  type: "t1",
  exportStudentId: "",
});
observationViewState.afterResume = () => {
  observationViewState.view = "form";
  observationViewState.type = observationViewState.draft?.type ?? "t1";
  observationViewState.draft!.answers ??= {};
};

let context: ObservationsContext | null = null;
let figures: WorkspaceFigures | null = null;

function questionnaire(type: string, version: unknown = null): Questionnaire {
  return catalogue(ops.observationQuestionnaire(type, version ?? null));
}

function storedEntries(): StoredEntry[] {
  return ((currentState().observations as { entries?: StoredEntry[] } | undefined)?.entries ?? []);
}

function students(): { id: string; name?: string }[] {
  return ((currentState().profile as { students?: { id: string; name?: string }[] } | undefined)?.students ?? []);
}

function savedAt(text: string): string {
  return `${text} ${formatSavedTime(new Date())}`;
}

function redraw(): void {
  context?.render();
}

function clearDraft(): void {
  observationViewState.clear();
}

export function confirmDiscardObservationDraft(): Promise<boolean> {
  return observationViewState.confirmDiscard();
}

export function resetObservationViewState(): void {
  clearDraft();
  observationViewState.view = "overview";
  observationViewState.type = "t1";
  observationViewState.exportStudentId = "";
  resetStudentView();
}

function markDirty(): void {
  if (observationViewState.view !== "form") return;
  observationViewState.dirty = true;
  showDraftStatus();
  setStatus("Ungespeicherte Beobachtungsänderungen");
}

// The status text is its own small render root, so typing can update it without redrawing the form.
function showDraftStatus(): void {
  const status = document.getElementById("observationDraftStatus");
  if (status) render(observationViewState.statusText(), status);
}

// The draft of the open form; a new one of the form's type when there is none.
function ensureDraft(): Draft {
  const state = observationViewState;
  if (!state.draft || state.draft.type !== state.type) {
    state.entryId = "";
    state.draft = store.run(ops.newObservationDraft(state.type, figures?.personId ?? "", context?.activeMonth() ?? "august"));
    state.dirty = false;
  }
  return state.draft;
}

function answerOf(draft: Draft, id: string): Answer {
  draft.answers[id] ??= {};
  return draft.answers[id]!;
}

function fieldOf(draft: Draft, id: string, field: string): string {
  const value = draft.answers[id]?.[field];
  return typeof value === "string" ? value : value === undefined || value === null ? "" : String(value);
}

function pick(id: string, field: string, value: string): void {
  const draft = ensureDraft();
  answerOf(draft, id)[field] = value;
  clearStudentMessage();
  markDirty();
  redrawForm();
}

function clearChoice(id: string): void {
  const draft = ensureDraft();
  const answer = answerOf(draft, id);
  for (const field of CLEARED_FIELDS[draft.type] ?? []) answer[field] = "";
  markDirty();
  redrawForm();
}

function writeField(id: string, field: string, value: string): void {
  answerOf(ensureDraft(), id)[field] = value;
  markDirty();
}

async function openForm(type: string, entryId = ""): Promise<void> {
  if (!(await confirmDiscardObservationDraft())) return;
  try {
    const state = observationViewState;
    const stored = entryId ? storedEntries().find((entry) => entry.id === entryId) : undefined;
    if (stored) {
      state.entryId = stored.id;
      state.type = stored.type;
      state.draft = structuredClone(stored) as unknown as Draft;
      state.draft.answers ??= {};
    } else {
      state.entryId = "";
      state.type = type || "t1";
      state.draft = null;
      ensureDraft();
    }
    state.dirty = false;
    state.error = "";
    forgetRefused("observationDate");
    resetStudentView();
    state.view = "form";
    redraw();
    window.scrollTo(0, 0);
  } catch (error) {
    setStatus(`Beobachtung konnte nicht geöffnet werden: ${error instanceof Error ? error.message : String(error)}`);
  }
}

async function closeForm(): Promise<void> {
  if (!(await confirmDiscardObservationDraft())) return;
  if (studentViewState.open && !(await exitStudentView(studentHost, false))) return;
  clearDraft();
  resetStudentView();
  observationViewState.view = "overview";
  redraw();
}

async function showTab(view: "overview" | "results"): Promise<void> {
  if (view === observationViewState.view) return;
  if (!(await confirmDiscardObservationDraft())) return;
  observationViewState.view = view;
  redraw();
}

function choosePerson(id: string): void {
  store.command(ops.chooseObservationStudent(id));
  void saveState();
  redraw();
}

function chooseDraftPerson(id: string): void {
  const draft = ensureDraft();
  store.command(ops.chooseObservationStudent(id));
  draft.studentId = id;
  draft.studentNameSnapshot = (students().find((student) => student.id === id)?.name ?? "").trim();
  markDirty();
  void saveState();
}

function changeDate(value: string): void {
  const draft = ensureDraft();
  draft.date = value;
  draft.period = engine().run(ops.observationPeriodAfterDateChange(draft.type, draft.period ?? "", value, currentState().schoolYearStart));
  markDirty();
  redrawForm();
}

async function saveForm(): Promise<void> {
  const state = observationViewState;
  const draft = ensureDraft();
  const result = store.command(ops.saveObservation(draft, state.entryId, figures?.personId ?? ""));
  if (!result.ok) {
    state.error = result.error;
    if (studentViewState.open) {
      studentViewState.message = "Bitte beantworte zunächst mindestens eine Frage.";
      renderStudentOverlay(studentHost);
    } else {
      setStatus(state.error || "Beobachtung nicht gespeichert: Kind, Datum und mindestens ein Wert müssen gesetzt sein.");
    }
    redrawForm();
    return;
  }
  void saveState();
  if (studentViewState.open) {
    // Saved; the view stays until the password ends it, and a later save from it updates the entry just stored.
    const saved = storedEntries().find((entry) => entry.id === result.entryId);
    state.entryId = result.entryId;
    draft.id = state.entryId;
    if (saved && typeof saved.createdAt === "string") draft.createdAt = saved.createdAt;
    state.dirty = false;
    setStatus(savedAt("Beobachtung gespeichert, Schüleransicht noch geöffnet"));
    if (!(await exitStudentView(studentHost, true, savedAt("Antworten gespeichert")))) return;
  }
  clearDraft();
  resetStudentView();
  state.view = "overview";
  redraw();
  setStatus(savedAt("Beobachtung gespeichert"));
}

async function removeEntry(entry: EntryFigures): Promise<void> {
  const title = entry.known ? entry.title : "Beobachtung";
  if (!(await confirmDialog(`${title} vom ${entry.dateText} wirklich entfernen?`))) return;
  store.command(ops.removeObservation(entry.id));
  void saveState();
  redraw();
}

function contextBar(data: WorkspaceFigures, onPerson: (id: string) => void): TemplateResult {
  return html`<div class="context-bar">
    <p class="context-item"><span>Schuljahr</span><strong>${data.schoolYearText}</strong></p>
    <label class="context-item"><span>Schüler/in</span>
      <select @change=${(event: Event) => onPerson((event.target as HTMLSelectElement).value)}>
        ${data.options.map((option) => html`<option value=${option.id} ?selected=${option.id === data.personId}>${option.label}</option>`)}
      </select>
    </label>
  </div>`;
}

function tabs(active: "overview" | "results"): TemplateResult {
  return tabBar({ label: "Pädagogische Erhebungen", idPrefix: "observationTab", active, choose: showTab,
    tabs: [{ key: "overview", label: "Erhebungen" }, { key: "results", label: "Verlauf" }] });
}

const INTERACTIVE = "button, input, select, textarea, a, summary";

function typeCard(card: TypeCard): TemplateResult {
  const open = () => void openForm(card.key);
  return html`<article class="type-card" role="group" tabindex="0" aria-labelledby=${`typeCard-${card.key}`} data-accent=${card.key}
    @click=${(event: Event) => {
      if ((event.target as HTMLElement).closest(INTERACTIVE)) return;
      open();
    }}
    @keydown=${(event: KeyboardEvent) => {
      if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
      event.preventDefault();
      open();
    }}>
    <p class="kicker">${card.cadence === "bei Bedarf" ? "bei Bedarf" : card.periodLabel}</p>
    <h3 id=${`typeCard-${card.key}`}>${card.title}</h3>
    <p>${DESCRIPTIONS[card.key] ?? ""}</p>
    <p class="muted">${card.itemCountLabel}</p>
    <p class="type-card-latest">${card.latestText}</p>
    <div class="button-row">
      <button type="button" class="primary type-card-new" @click=${open}>+ Neue Erhebung</button>
      ${card.latestId ? html`<button type="button" @click=${() => void openForm(card.key, card.latestId!)}>Letzten öffnen</button>` : nothing}
    </div>
  </article>`;
}

function renderOverview(data: WorkspaceFigures): TemplateResult {
  return html`${contextBar(data, choosePerson)}${tabs("overview")}
    <details class="general-help">
      <summary>Allgemeine Hilfe zu pädagogischen Erhebungen</summary>
      <ul>${GENERAL_HELP.map((text) => html`<li>${text}</li>`)}</ul>
    </details>
    <div class="type-cards">${data.types.map(typeCard)}</div>
    <h3 class="section-title">Gespeicherte Erhebungen</h3>
    ${data.entries.length === 0
      ? html`<p class="muted">${NO_SCOPE}</p>`
      : html`<ul class="entry-list">${data.entries.map(
          (entry) => html`<li class="entry-row">
            <div>
              <strong>${entry.title}</strong>
              <p>${entry.periodText} · ${entry.dateText} · ${entry.completionText}</p>
              ${entry.statusNote ? html`<p class="warning-text small">${entry.statusNote}</p>` : nothing}
            </div>
            <div class="button-row">
              <button type="button" @click=${() => void openForm(entry.type, entry.id)} aria-label=${`${entry.title} vom ${entry.dateText} öffnen`}>Öffnen</button>
              <button type="button" class="danger" @click=${() => void removeEntry(entry)} aria-label=${`${entry.title} vom ${entry.dateText} entfernen`}>Entfernen</button>
            </div>
          </li>`,
        )}</ul>`}`;
}

function summaryBlock(entry: EntryFigures): TemplateResult {
  if (entry.summary.warning) return html`<p class="warning-text">${entry.summary.warning}</p>`;
  return html`<div class="count-lists">${(entry.summary.lists ?? []).map(
    (list) => html`<div class="count-list"><h4>${list.heading}</h4>
      <dl>${list.rows.map((row) => html`<div><dt>${row.label}</dt><dd>${row.count}</dd></div>`)}</dl></div>`,
  )}</div>`;
}

function answerValues(entry: EntryFigures): TemplateResult {
  if (entry.answers.warning) return html`<p class="warning-text">${entry.answers.warning}</p>`;
  return html`<ol class="answer-values">${(entry.answers.rows ?? []).map(
    (row) => html`<li><span class="answer-text">${row.text}</span> <strong>${row.values}</strong>
      ${row.note ? html`<p class="answer-note">${row.note}</p>` : nothing}</li>`,
  )}</ol>`;
}

function renderResults(data: WorkspaceFigures): TemplateResult {
  return html`${contextBar(data, choosePerson)}${tabs("results")}
    ${data.entries.length === 0
      ? html`<p class="muted">${NO_SCOPE}</p>`
      : html`<div class="result-cards">${data.entries.map(
          (entry) => html`<article class="result-card" data-accent=${entry.type}>
            <header><div><h3>${entry.title}</h3><p>${entry.periodText} · ${entry.dateText}</p></div>
              <p class="result-completion">${entry.completionText}</p></header>
            ${entry.statusNote ? html`<p class="warning-text small">${entry.statusNote}</p>` : nothing}
            ${summaryBlock(entry)}
            <details><summary>Einzelwerte</summary>${answerValues(entry)}</details>
          </article>`,
        )}</div>`}`;
}

// The form of a stored entry that this program cannot edit: what it holds, and the way back.
function readOnlyForm(draft: Draft, known: Questionnaire | null): TemplateResult {
  const version = draft.questionnaireVersion;
  const versionText = version === undefined || version === null || version === "" ? "unbekannt" : String(version);
  if (known) {
    return html`<div class="form-head" data-accent=${draft.type}>
        <h3>${known.title}</h3><p>Fragebogenversion ${versionText}</p></div>
      <div class="action-bar"><button type="button" @click=${() => void closeForm()}>Zurück</button></div>
      <p class="warning-text">Diese Erhebung wurde mit einer nicht unterstützten Fragebogenversion erstellt. Die gespeicherten Daten bleiben erhalten, können mit dieser Programmversion aber nicht bearbeitet werden.</p>`;
  }
  const entry = figures?.entries.find((candidate) => candidate.id === observationViewState.entryId);
  return html`<div class="form-head"><h3>Unbekannter Fragebogentyp</h3><p>Typ ${draft.type || "unbekannt"} · Fragebogenversion ${versionText}</p></div>
    <div class="action-bar"><button type="button" @click=${() => void closeForm()}>Zurück</button></div>
    <section class="note-box"><h4>Daten bleiben erhalten</h4>
      <p>Diese Erhebung wurde mit einem Fragebogentyp erstellt, den diese Version von Arvelo nicht kennt. Die gespeicherten Daten bleiben erhalten, können mit dieser Programmversion aber nicht bearbeitet werden.</p></section>
    <dl class="fact-list">
      <div><dt>Gespeicherter Typ</dt><dd>${draft.type || "unbekannt"}</dd></div>
      <div><dt>Fragebogenversion</dt><dd>${versionText}</dd></div>
      <div><dt>Datum</dt><dd>${entry?.dateText ?? draft.date}</dd></div>
      <div><dt>Gespeichertes Schuljahr</dt><dd>${entry?.schoolYearText ?? "unbekannt"}</dd></div>
      <div><dt>Antwortfelder</dt><dd>${Object.keys(draft.answers ?? {}).length}</dd></div>
    </dl>`;
}

function periodField(draft: Draft, sheet: Questionnaire): TemplateResult {
  const set = (value: string) => {
    draft.period = value;
    markDirty();
  };
  const change = (event: Event) => set((event.target as HTMLSelectElement).value);
  if (draft.type === "t1") {
    const months = engine().run(ops.monthSequence());
    const selected = draft.period || context?.activeMonth() || "august";
    return html`<label class="field"><span>${sheet.periodLabel}</span>
      <select id="observationPeriod" @change=${change}>${months.map(
        (month) => html`<option value=${month.key} ?selected=${month.key === selected}>${context?.monthLabel(month.key) ?? month.key}</option>`,
      )}</select></label>`;
  }
  const first = draft.type === "t2" ? "Halbjahr wählen" : "anlassbezogen / ohne Halbjahresangabe";
  const options: [string, string][] = [["", first], ["halbjahr-1", "1. Halbjahr"], ["halbjahr-2", "2. Halbjahr"]];
  const known = options.some(([value]) => value === draft.period);
  return html`<label class="field"><span>${sheet.periodLabel}</span>
    <select id="observationPeriod" @change=${change}>
      ${options.map(([value, label]) => html`<option value=${value} ?selected=${value === (draft.period ?? "")}>${label}</option>`)}
      ${known ? nothing : html`<option value=${draft.period} selected>${draft.period}</option>`}
    </select></label>`;
}

function noteField(draft: Draft, item: Item): TemplateResult {
  return html`<label class="field item-note"><span>Notiz</span>
    <textarea rows="2" .value=${fieldOf(draft, item.id, "note")}
      @input=${(event: Event) => writeField(item.id, "note", (event.target as HTMLTextAreaElement).value)}></textarea></label>`;
}

function clearButton(draft: Draft, item: Item): TemplateResult | typeof nothing {
  const set = (CLEARED_FIELDS[draft.type] ?? []).some((field) => fieldOf(draft, item.id, field) !== "");
  return set ? html`<button type="button" class="link clear-choice" @click=${() => clearChoice(item.id)}>Auswahl löschen</button>` : nothing;
}

function t1Item(draft: Draft, sheet: Questionnaire, item: Item, number: number): TemplateResult {
  const help = sheet.help[item.id] as T1Help | undefined;
  const anchors = help?.anchors ?? {};
  return html`<li class="item" data-item=${item.id}>
    <p class="item-text"><span class="item-number">${number}</span>${item.text}</p>
    ${answerButtons({ field: "score", scale: sheet.scales.score ?? [], selected: fieldOf(draft, item.id, "score"), label: `Bewertung: ${item.text}`,
      onPick: (value) => pick(item.id, "score", value) })}
    ${clearButton(draft, item)}
    <details class="item-help"><summary>${help?.title || "Bewertungsanker"}</summary>
      <dl>${(sheet.scales.score ?? []).filter((option) => anchors[option.value]).map(
        (option) => html`<div><dt>${option.label}</dt><dd>${anchors[option.value]}</dd></div>`,
      )}</dl></details>
    <div class="item-extra">
      <label class="field"><span>Unterstützung (optional)</span>
        <select @change=${(event: Event) => writeField(item.id, "support", (event.target as HTMLSelectElement).value)}>
          ${(sheet.scales.support ?? []).map((option) => html`<option value=${option.value} ?selected=${option.value === fieldOf(draft, item.id, "support")}>${option.label}</option>`)}
        </select></label>
      ${noteField(draft, item)}
    </div>
  </li>`;
}

function t2Item(draft: Draft, sheet: Questionnaire, item: Item, number: number): TemplateResult {
  const help = sheet.help[item.id] as T2Help | undefined;
  return html`<li class="item" data-item=${item.id}>
    <p class="item-text"><span class="item-number">${number}</span>${item.text}</p>
    <details class="item-help"><summary>${help?.title || "Gesprächshilfe"}</summary>
      ${help?.prompt ? html`<p>${help.prompt}</p>` : nothing}
      <ul>${(help?.questions ?? []).map((text) => html`<li>${text}</li>`)}</ul></details>
    <div class="item-groups">
      <div><p class="group-title"><span aria-hidden="true">★</span> Das ist mir wichtig</p>
        ${answerButtons({ field: "importance", scale: sheet.scales.importance ?? [], selected: fieldOf(draft, item.id, "importance"),
          label: `Das ist mir wichtig: ${item.text}`, onPick: (value) => pick(item.id, "importance", value) })}</div>
      <div><p class="group-title"><span aria-hidden="true">✓</span> So klappt das bei mir</p>
        ${answerButtons({ field: "ability", scale: sheet.scales.ability ?? [], selected: fieldOf(draft, item.id, "ability"),
          label: `So klappt das bei mir: ${item.text}`, onPick: (value) => pick(item.id, "ability", value) })}</div>
    </div>
    ${clearButton(draft, item)}
    ${noteField(draft, item)}
  </li>`;
}

function t3Item(draft: Draft, sheet: Questionnaire, item: Item, number: number): TemplateResult {
  const help = sheet.help[item.id];
  return html`<li class="item" data-item=${item.id}>
    <p class="item-text"><span class="item-number">${number}</span>${item.text}</p>
    ${answerButtons({ field: "effect", scale: sheet.scales.effect ?? [], selected: fieldOf(draft, item.id, "effect"), label: `Wirkung: ${item.text}`,
      onPick: (value) => pick(item.id, "effect", value) })}
    ${clearButton(draft, item)}
    ${typeof help === "string" ? html`<details class="item-help"><summary>Hilfe</summary><p>${help}</p></details>` : nothing}
    ${noteField(draft, item)}
  </li>`;
}

// Items in groups of their `cat` (T1) or `dim` (T3), numbered within the group.
function groupedItems(draft: Draft, sheet: Questionnaire, key: "cat" | "dim", noun: string,
  drawItem: (draft: Draft, sheet: Questionnaire, item: Item, number: number) => TemplateResult): TemplateResult {
  const groups: { name: string; items: Item[] }[] = [];
  for (const item of sheet.items) {
    const name = item[key] ?? "";
    const group = groups.find((candidate) => candidate.name === name);
    if (group) group.items.push(item);
    else groups.push({ name, items: [item] });
  }
  return html`${groups.map((group) => {
    const accent = key === "dim" ? group.name.charAt(0) : "";
    return html`<section class="item-group" data-dimension=${accent} aria-label=${group.name}>
      <header><h4>${group.name}</h4><span class="muted">${group.items.length} ${noun}</span></header>
      <ol class="items">${group.items.map((item, index) => drawItem(draft, sheet, item, index + 1))}</ol>
    </section>`;
  })}`;
}

function renderFormContent(): TemplateResult {
  const draft = ensureDraft();
  const sheet = questionnaire(draft.type, draft.questionnaireVersion ?? null);
  if (!sheet.known) return readOnlyForm(draft, null);
  if (!sheet.canRender) return readOnlyForm(draft, sheet);
  const data = figures!;
  const saved = Boolean(observationViewState.entryId);
  const personLabel = data.options.find((option) => option.id === draft.studentId)?.label
    ?? engine().run(ops.observationStudentLabel(draft.studentId, storedEntries(), students()));
  return html`<div class="observation-form" data-accent=${draft.type}><div class="form-head">
      <h3>${sheet.title}</h3><p>${data.schoolYearText}</p></div>
    <div class="action-bar">
      <button type="button" @click=${() => void closeForm()}>← Zur Erhebungsübersicht</button>
      <p id="observationDraftStatus" class="draft-status" role="status"></p>
      <button type="button" class="primary" @click=${() => void saveForm()}>Speichern</button>
    </div>
    <div class="form-grid observation-fields">
      ${saved
        ? html`<div class="field"><span>Schüler/in</span><strong>${personLabel}</strong></div>`
        : html`<label class="field"><span>Schüler/in</span>
            <select id="observationPerson" @change=${(event: Event) => chooseDraftPerson((event.target as HTMLSelectElement).value)}>
              ${data.options.map((option) => html`<option value=${option.id} ?selected=${option.id === draft.studentId}>${option.label}</option>`)}
            </select></label>`}
      ${dateField({ id: "observationDate", label: "Datum", stored: draft.date ?? "", accept: (date) => {
        changeDate(date);
        return date;
      } })}
      ${periodField(draft, sheet)}
    </div>
    ${observationViewState.error ? html`<p class="warning-text" role="alert">${observationViewState.error}</p>` : nothing}
    ${scaleGuide(draft.type)}
    ${draft.type === "t1"
      ? groupedItems(draft, sheet, "cat", "Beobachtungsfragen", t1Item)
      : draft.type === "t3"
        ? groupedItems(draft, sheet, "dim", "Umweltfaktoren", t3Item)
        : html`${renderStudentEntryPanel(studentHost)}
            <ol class="items">${sheet.items.map((item, index) => t2Item(draft, sheet, item, index + 1))}</ol>`}</div>`;
}

function redrawForm(): void {
  if (observationViewState.view !== "form") return;
  render(renderFormContent(), byId("observationsContent"));
  showDraftStatus();
  if (observationViewState.draft?.type === "t2") renderStudentOverlay(studentHost);
}

// The open T2 form as the student view sees it.
const studentHost: StudentViewHost = {
  items: () => {
    const draft = observationViewState.draft;
    return draft ? questionnaire(draft.type, draft.questionnaireVersion ?? null).items : [];
  },
  help: (id) => {
    const draft = observationViewState.draft;
    return draft ? (questionnaire(draft.type, draft.questionnaireVersion ?? null).help[id] as T2Help | undefined) : undefined;
  },
  scales: () => {
    const scales = questionnaire("t2").scales;
    return { importance: scales.importance ?? [], ability: scales.ability ?? [] };
  },
  answer: (id) => {
    const draft = observationViewState.draft;
    return { importance: draft ? fieldOf(draft, id, "importance") : "", ability: draft ? fieldOf(draft, id, "ability") : "" };
  },
  pick: (id, field, value) => pick(id, field, value),
  save: () => saveForm(),
  dirty: () => observationViewState.dirty,
  periodText: () => {
    const draft = observationViewState.draft;
    if (draft?.period === "halbjahr-1") return "1. Halbjahr";
    if (draft?.period === "halbjahr-2") return "2. Halbjahr";
    return draft?.period ? draft.period : "ohne Halbjahresangabe";
  },
  // The engine's text of the school year, from the figures of the form's last draw.
  schoolYearText: () => figures?.schoolYearText ?? "",
  redrawForm,
};

export function renderObservations(ctx: ObservationsContext): void {
  context = ctx;
  bindStudentViewKeys(() => (studentViewState.open ? studentHost : null));
  // Loading the record brought the observations into their normal form; the person the figures settled on
  // is stored, as a choice would be.
  figures = store.run(ops.observationWorkspaceFigures());
  const observations = currentState().observations as { activeStudentId?: string } | undefined;
  if (figures.personId !== observations?.activeStudentId) store.command(ops.chooseObservationStudent(figures.personId));

  const view = observationViewState.view;
  if (view !== "form") resetStudentView();
  if (view === "form") {
    redrawForm();
    return;
  }
  render(view === "results" ? renderResults(figures) : renderOverview(figures), byId("observationsContent"));
}

// The export card: a person of the current school year, and the printout for them.
// The chosen person when it is an option of the school year, else the first option.
function exportPerson(): { data: WorkspaceFigures; personId: string } {
  const data = store.run(ops.observationWorkspaceFigures(observationViewState.exportStudentId));
  return { data, personId: data.personId };
}

function exportCard(option: ExportOption, redrawPage: () => void): TemplateResult {
  const { data, personId } = exportPerson();
  const label = data.options.find((candidate) => candidate.id === personId)?.label ?? "";
  return html`<h3>${option.title}</h3>
    <p class="export-context">Pädagogische Erhebungen · Schuljahr: ${data.schoolYearText}${personId ? ` · Person: ${label}` : ""}</p>
    <p>${option.description}</p>
    ${data.options.length > 0
      ? html`<label class="field"><span>Person</span>
          <select id="observationExportPerson" @change=${(event: Event) => {
            observationViewState.exportStudentId = (event.target as HTMLSelectElement).value;
            redrawPage();
          }}>${data.options.map((candidate) => html`<option value=${candidate.id} ?selected=${candidate.id === personId}>${candidate.label}</option>`)}</select></label>`
      : html`<p class="hint">Bitte zuerst eine Person auswählen.</p>`}
    ${printButtons("observations", { disabled: !personId })}`;
}

function observationsDocument(): TemplateResult {
  const { data, personId } = exportPerson();
  const person = personId ? data.personLabel : "";
  return html`${renderPrintHeader("Verlaufsdokumentation pädagogischer Erhebungen", `${data.schoolYearText} · ${person}`, printPerson(),
      { studentNames: person })}
    <section class="print-section">
      <h2>Einordnung</h2>
      <p>Dieser Ausdruck gehört zur Verlaufsdokumentation der pädagogischen Erhebungen für die ausgewählte Person im Schuljahr. Er ist getrennt von der privaten Mitarbeiter-Reflexion.</p>
      <p>Die Struktur orientiert sich an einer teilhabeorientierten Grundidee mit Beobachtungsbogen, Schülerperspektive und Umfeldanalyse. Die Verlaufsansicht beschreibt Eingaben und Zählungen; sie ist keine Diagnostik, keine Normwerte und keine automatische pädagogische Bewertung.</p>
    </section>
    ${data.entries.length === 0
      ? html`<p>Keine Beobachtungen gespeichert.</p>`
      : data.entries.map(
          (entry) => html`<article class="print-card">
            <header><div><h3>${entry.known ? entry.title : "Unbekannter Fragebogentyp"}</h3>
              <p>${entry.periodText} · ${entry.dateText} · Fragebogenversion ${entry.version}</p></div>
              <p>${entry.completionText}</p></header>
            ${entry.statusNote ? html`<p class="print-note">${entry.statusNote}</p>` : nothing}
            ${summaryBlock(entry)}
            <h4>Einzelwerte</h4>
            ${answerValues(entry)}
          </article>`,
        )}`;
}

registerPrintDocument("observations", observationsDocument, () => {
  const { data, personId } = exportPerson();
  return documentFileName("Verlaufsdokumentation", schoolYearFileText(), personId ? data.personLabel : "");
});
registerExportCard("observations", exportCard);
