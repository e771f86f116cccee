// The self-reflection workspace ("Mitarbeiter-Reflexion"): the professional's private area, bound to no child
// and no school year. Two questionnaires, each statement answered for how well it fits and how important it
// is; saved reflections read back as neutral counts. Statements, scales and examples come from the engine's
// catalogue; every text of a saved reflection from its figures. A changed draft is never dropped without asking.

import { html, nothing, render, svg, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { systemClock } from "../../core/engine.js";
import { catalogue } from "../catalogue.js";
import { byId } from "../dom.js";
import { WorkspaceDraft } from "../drafts.js";
import { formatSavedTime } from "../save.js";
import { currentState, engine, saveState, setStatus, store } from "../session.js";
import { answerButtons, positionVariant } from "../ui/answers.js";
import { confirmDialog } from "../ui/dialog.js";
import { tabBar } from "../ui/tabs.js";
import { dateField, forgetRefused } from "../ui/typed-field.js";
import { documentFileName, printButtons, registerPrintDocument, renderPrintHeader } from "../ui/print.js";
import { printPerson, registerExportCard, type ExportOption } from "./export.js";
import { ops, type SelfReflectionDraft, type SelfReflectionQuestionnaire, type SelfReflectionWorkspaceFigures } from "../../core/api.js";

export interface SelfReflectionContext {
  render(): void;
}

// The engine's shapes, named as this view uses them.
type Questionnaire = SelfReflectionQuestionnaire;
type WorkspaceFigures = SelfReflectionWorkspaceFigures;
type EntryFigures = WorkspaceFigures["entries"][number];
type Bar = EntryFigures["bars"][number];
type Draft = SelfReflectionDraft;

type SubView = "overview" | "results" | "detail" | "form";

const DISCARD_QUESTION = "Es gibt ungespeicherte Selbstreflexionseinträge. Änderungen verwerfen?";

// View state: memory only.
export const selfReflectionViewState = Object.assign(new WorkspaceDraft<Draft>("Selbstreflexion", DISCARD_QUESTION, "selfReflection"), {
  view: "overview" as SubView,
  type: "fachkraefte",
  exportType: "all",
});
selfReflectionViewState.afterResume = () => {
  selfReflectionViewState.view = "form";
  selfReflectionViewState.type = selfReflectionViewState.draft?.type ?? "fachkraefte";
  selfReflectionViewState.draft!.answers ??= {};
};

let context: SelfReflectionContext | null = null;
let figures: WorkspaceFigures | null = null;

function questionnaire(type: string, version: unknown = null): Questionnaire {
  return catalogue(ops.selfReflectionQuestionnaire(type, version ?? null));
}

function storedEntries(): { id: string; type: string }[] {
  return ((currentState().selfReflection as { entries?: { id: string; type: string }[] } | undefined)?.entries ?? []);
}

function redraw(): void {
  context?.render();
}

function clearDraft(): void {
  selfReflectionViewState.clear();
}

export function confirmDiscardSelfReflectionDraft(): Promise<boolean> {
  return selfReflectionViewState.confirmDiscard();
}

export function resetSelfReflectionViewState(): void {
  clearDraft();
  selfReflectionViewState.view = "overview";
  selfReflectionViewState.type = "fachkraefte";
  selfReflectionViewState.exportType = "all";
}

// Its own small render root, so typing can update it without redrawing the form.
function showStatus(): void {
  const status = document.getElementById("selfReflectionStatus");
  if (status) render(selfReflectionViewState.statusText(), status);
}

function markDirty(): void {
  if (selfReflectionViewState.view !== "form") return;
  selfReflectionViewState.dirty = true;
  showStatus();
  setStatus("Ungespeicherte Selbstreflexion");
}

// The draft of the open form; a new one of the form's type when there is none.
function ensureDraft(): Draft {
  const state = selfReflectionViewState;
  if (!state.draft || state.draft.type !== state.type) {
    state.entryId = "";
    state.draft = engine().run(ops.newSelfReflectionDraft(state.type));
    state.dirty = false;
  }
  return state.draft;
}

async function show(view: SubView, entryId = selfReflectionViewState.entryId): Promise<void> {
  if (!(await confirmDiscardSelfReflectionDraft())) return;
  selfReflectionViewState.view = view;
  selfReflectionViewState.entryId = entryId;
  redraw();
}

async function newReflection(type: string): Promise<void> {
  if (!(await confirmDiscardSelfReflectionDraft())) return;
  const state = selfReflectionViewState;
  state.type = store.command(ops.chooseSelfReflectionType(type));
  state.entryId = "";
  state.draft = null;
  ensureDraft();
  state.error = "";
  forgetRefused("reflectionDate");
  state.view = "form";
  redraw();
  window.scrollTo(0, 0);
}

async function editReflection(id: string): Promise<void> {
  if (!(await confirmDiscardSelfReflectionDraft())) return;
  const stored = storedEntries().find((entry) => entry.id === id);
  if (!stored) return;
  const state = selfReflectionViewState;
  state.entryId = id;
  state.type = stored.type;
  state.draft = structuredClone(stored) as unknown as Draft;
  state.draft.answers ??= {};
  state.dirty = false;
  state.error = "";
  forgetRefused("reflectionDate");
  state.view = "form";
  redraw();
}

function pick(id: string, field: "competence" | "importance", value: string): void {
  const draft = ensureDraft();
  const answer = (draft.answers[id] ??= {});
  // A second click on the chosen value takes it back.
  answer[field] = answer[field] === value ? "" : value;
  markDirty();
  redrawForm();
}

async function saveForm(): Promise<void> {
  const state = selfReflectionViewState;
  const result = store.command(ops.saveSelfReflection(ensureDraft(), state.entryId));
  if (!result.ok) {
    state.error = result.error;
    setStatus(state.error);
    redrawForm();
    return;
  }
  state.entryId = result.entryId;
  state.draft = null;
  state.dirty = false;
  state.error = "";
  state.view = "detail";
  void saveState();
  redraw();
  setStatus(`Selbstreflexion gespeichert ${formatSavedTime(new Date())}`);
}

async function deleteReflection(id: string): Promise<void> {
  if (!(await confirmDialog("Diese Selbstreflexion löschen?"))) return;
  store.command(ops.removeSelfReflection(id));
  if (selfReflectionViewState.entryId === id) selfReflectionViewState.entryId = "";
  selfReflectionViewState.view = "results";
  void saveState();
  redraw();
}

function tabs(active: "overview" | "results"): TemplateResult {
  return tabBar({ label: "Selbstreflexion", idPrefix: "reflectionTab", active, choose: (key) => show(key),
    tabs: [{ key: "overview", label: "Bögen" }, { key: "results", label: "Verlauf" }] });
}

// A bar of counts per scale step, coloured by position; drawn as a picture so no inline style is needed.
function summaryBar(bar: Bar): TemplateResult {
  let x = 0;
  const description = bar.segments.map((segment) => segment.tooltip).join(", ");
  return html`<div class="summary-bar">
    <p class="summary-bar-label">${bar.label}</p>
    <svg class="summary-bar-picture" viewBox="0 0 100 6" preserveAspectRatio="none" role="img" aria-label=${`${bar.label}: ${description}`}>
      ${bar.segments.map((segment) => {
        const rect = svg`<rect class="summary-segment" data-position=${segment.position} x=${x} y="0" width=${segment.width} height="6" fill=${segment.color}><title>${segment.tooltip}</title></rect>`;
        x += segment.width;
        return rect;
      })}
    </svg>
    <p class="summary-bar-total">${bar.totalText}</p>
  </div>`;
}

function summaryBars(entry: EntryFigures): TemplateResult | typeof nothing {
  return entry.bars.length === 0 ? nothing : html`<div class="summary-bars">${entry.bars.map(summaryBar)}</div>`;
}

function itemBlocks(entry: EntryFigures): TemplateResult {
  return html`<ol class="reflection-rows">${entry.rows.map(
    (row) => html`<li><p class="item-text">${row.number}. ${row.text}</p>
      <dl><div><dt>Passt gerade</dt><dd>${row.competence}</dd></div><div><dt>Wichtigkeit</dt><dd>${row.importance}</dd></div></dl>
      ${row.note ? html`<p class="answer-note">${row.note}</p>` : nothing}</li>`,
  )}</ol>`;
}

function renderOverview(data: WorkspaceFigures): TemplateResult {
  return html`${tabs("overview")}
    <section class="note-box private-note">
      <h3>Privater Reflexionsbereich</h3>
      <p>Die Bögen stammen aus eigenen Vorarbeiten zur privaten Selbstreflexion und werden in Arvelo lokal gespeichert. Es gibt keine automatische Bewertung; sichtbar sind nur Antworten, Notizen und neutrale Zählungen.</p>
    </section>
    <div class="type-cards">${data.types.map(
      (card) => html`<article class="type-card reflection-card" aria-labelledby=${`reflectionCard-${card.key}`}>
        <p class="kicker">${card.cadence}</p>
        <h3 id=${`reflectionCard-${card.key}`}>${card.title}</h3>
        <p>${card.subtitle}</p>
        <p class="muted">${card.countText}</p>
        <p class="type-card-latest">${card.latestText}</p>
        <div class="button-row">
          <button type="button" class="primary" @click=${() => void newReflection(card.key)}>Neue Reflexion</button>
          ${card.latestId ? html`<button type="button" @click=${() => void show("detail", card.latestId!)}>Letzte öffnen</button>` : nothing}
        </div>
      </article>`,
    )}</div>`;
}

function renderResults(data: WorkspaceFigures): TemplateResult {
  return html`${tabs("results")}
    ${data.entries.length === 0
      ? html`<p class="muted">Es sind noch keine Selbstreflexionen gespeichert.</p>`
      : html`<div class="result-cards">${data.entries.map(
          (entry) => html`<article class="result-card reflection-result">
            <header><div><h3>${entry.title}</h3><p>${entry.listLine}</p></div></header>
            ${summaryBars(entry)}
            <div class="button-row">
              <button type="button" @click=${() => void show("detail", entry.id)} aria-label=${`${entry.title} vom ${entry.dateText} öffnen`}>Öffnen</button>
              <button type="button" class="danger" @click=${() => void deleteReflection(entry.id)} aria-label=${`${entry.title} vom ${entry.dateText} löschen`}>Löschen</button>
            </div>
          </article>`,
        )}</div>`}`;
}

function renderDetail(entry: EntryFigures): TemplateResult {
  return html`<div class="action-bar">
      <button type="button" @click=${() => void show("results")}>Zum Verlauf</button>
      <p class="draft-status">${entry.dateText}</p>
      ${entry.canRender ? html`<button type="button" class="primary" @click=${() => void editReflection(entry.id)}>Bearbeiten</button>` : nothing}
    </div>
    <h3 class="reflection-title">${entry.title}</h3>
    ${entry.note ? html`<p class="reflection-note">${entry.note}</p>` : nothing}
    ${summaryBars(entry)}
    ${entry.canRender ? itemBlocks(entry) : html`<p class="warning-text" role="note">${entry.detailWarning}</p>`}`;
}

function renderFormContent(): TemplateResult {
  const draft = ensureDraft();
  const sheet = questionnaire(draft.type, draft.questionnaireVersion ?? null);
  const field = (id: string, key: "competence" | "importance") => draft.answers[id]?.[key] ?? "";
  return html`<div class="form-head reflection-head"><h3>${sheet.title}</h3><p>${sheet.subtitle}</p></div>
    <div class="action-bar">
      <button type="button" @click=${() => void show("overview", "")}>Zur Selbstreflexion</button>
      <p id="selfReflectionStatus" class="draft-status" role="status"></p>
      <button type="button" class="primary" @click=${() => void saveForm()}>Speichern</button>
    </div>
    <div class="form-grid reflection-fields">
      ${dateField({ id: "reflectionDate", label: "Datum", stored: draft.date ?? "", accept: (date) => {
        draft.date = date;
        markDirty();
        return date;
      } })}
      <label class="field reflection-general-note"><span>Allgemeine Notiz</span>
        <textarea id="reflectionNote" rows="3" .value=${draft.note ?? ""} @input=${(event: Event) => {
          draft.note = (event.target as HTMLTextAreaElement).value;
          markDirty();
        }}></textarea></label>
    </div>
    ${selfReflectionViewState.error ? html`<p class="warning-text" role="alert">${selfReflectionViewState.error}</p>` : nothing}
    <section class="note-box">
      <h4>Zwei Blickrichtungen</h4>
      <p>Links steht, wie passend die Aussage gerade erlebt wird. Rechts steht, wie wichtig das Thema im Moment ist.</p>
    </section>
    <ol class="items reflection-items">${sheet.items.map(
      (item, index) => html`<li class="item" data-item=${item.id}>
        <p class="item-text"><span class="item-number">${index + 1}</span>${item.text}</p>
        <details class="item-help"><summary>Beispiel</summary><p>${item.example}</p></details>
        <div class="item-groups">
          <div><p class="group-title">Wie passt das gerade?</p>
            ${answerButtons({ field: "competence", scale: sheet.scales.competence, selected: field(item.id, "competence"),
              label: `Wie passt das gerade? ${item.text}`, onPick: (value) => pick(item.id, "competence", value),
              variantOf: (_, position) => positionVariant(position) })}</div>
          <div><p class="group-title">Wie wichtig ist das gerade?</p>
            ${answerButtons({ field: "importance", scale: sheet.scales.importance, selected: field(item.id, "importance"),
              label: `Wie wichtig ist das gerade? ${item.text}`, onPick: (value) => pick(item.id, "importance", value),
              variantOf: (_, position) => positionVariant(position) })}</div>
        </div>
        <label class="field item-note"><span>Notiz</span>
          <textarea rows="2" .value=${draft.answers[item.id]?.note ?? ""} @input=${(event: Event) => {
            (draft.answers[item.id] ??= {}).note = (event.target as HTMLTextAreaElement).value;
            markDirty();
          }}></textarea></label>
      </li>`,
    )}</ol>`;
}

function redrawForm(): void {
  if (selfReflectionViewState.view !== "form") return;
  render(renderFormContent(), byId("selfReflectionContent"));
  showStatus();
}

export function renderSelfReflection(ctx: SelfReflectionContext): void {
  context = ctx;
  // Loading the record brought the reflections into their normal form, and every command keeps them in it.
  figures = store.run(ops.selfReflectionWorkspaceFigures(selfReflectionViewState.exportType));
  const state = selfReflectionViewState;
  if (state.view === "form") {
    redrawForm();
    return;
  }
  let content: TemplateResult;
  if (state.view === "detail") {
    const entry = figures.entries.find((candidate) => candidate.id === state.entryId);
    if (entry) content = renderDetail(entry);
    else {
      state.view = "results";
      content = renderResults(figures);
    }
  } else {
    content = state.view === "results" ? renderResults(figures) : renderOverview(figures);
  }
  render(content, byId("selfReflectionContent"));
}

// The export card: all reflections or those of one questionnaire.
function exportFigures(): WorkspaceFigures {
  const data = store.run(ops.selfReflectionWorkspaceFigures(selfReflectionViewState.exportType));
  selfReflectionViewState.exportType = data.export.selection;
  return data;
}

function exportCard(option: ExportOption, redrawPage: () => void): TemplateResult {
  const data = exportFigures();
  const any = data.entries.length > 0;
  return html`<h3>${option.title}</h3>
    <p class="export-context">${data.export.contextLine}</p>
    <p>${option.description}</p>
    ${any
      ? html`<label class="field"><span>Auswahl</span>
          <select id="reflectionExportType" @change=${(event: Event) => {
            selfReflectionViewState.exportType = (event.target as HTMLSelectElement).value;
            redrawPage();
          }}>
            <option value="all" ?selected=${data.export.selection === "all"}>Alle Reflexionen</option>
            ${data.types.map((type) => html`<option value=${type.key} ?selected=${data.export.selection === type.key}>${type.title}</option>`)}
          </select></label>`
      : html`<p class="hint">Bitte zuerst eine Mitarbeiter-Reflexion speichern.</p>`}
    ${printButtons("selfReflection", { disabled: data.export.entryIds.length === 0 })}`;
}

function selfReflectionDocument(): TemplateResult {
  const data = exportFigures();
  const entries = data.export.entryIds
    .map((id) => data.entries.find((entry) => entry.id === id))
    .filter((entry): entry is EntryFigures => Boolean(entry));
  return html`${renderPrintHeader("Mitarbeiter-Reflexion", data.export.printSubtitle, printPerson(), { hideStudents: true })}
    <section class="print-section">
      <h2>Einordnung</h2>
      <p>Dieser Ausdruck gehört zur privaten Mitarbeiter-Reflexion. Er ist nicht Teil der pädagogischen Verlaufsdokumentation zu einem Kind und nicht an ein Schuljahr gebunden.</p>
      <p>Die Bögen nutzen das Prinzip einer alltagsnahen Selbsteinschätzung: Wie passend wird eine Aussage erlebt und wie wichtig ist sie gerade? Die Darstellung bleibt neutral und erzeugt keine Diagnose, keine psychologische Beurteilung und keine automatische Empfehlung.</p>
    </section>
    ${entries.length === 0
      ? html`<p>Keine Mitarbeiter-Reflexion gespeichert.</p>`
      : entries.map(
          (entry) => html`<article class="print-card">
            <header><div><h3>${entry.title}</h3><p>${entry.dateText} · Fragebogenversion ${entry.version}</p></div>
              <p>${entry.canRender ? entry.completionText : "Nicht bearbeitbar"}</p></header>
            ${entry.note ? html`<p>${entry.note}</p>` : nothing}
            ${summaryBars(entry)}
            <h4>Einzelwerte</h4>
            ${entry.canRender ? itemBlocks(entry) : html`<p class="print-note">${entry.printWarning}</p>`}
          </article>`,
        )}`;
}

registerPrintDocument("selfReflection", selfReflectionDocument, () => documentFileName("Mitarbeiter-Reflexion", systemClock().today));
registerExportCard("selfReflection", exportCard);
