// The month view ("Monatsnachweis"): one block per calendar day with the day's plan and entries, quick
// buttons to add entries, the month's figures and warnings, closing and reopening, and the month sheet.
// Every figure, text of a computed cell and rule comes from the engine; this module draws and stores.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { systemClock } from "../../core/engine.js";
import { byId } from "../dom.js";
import { currentState, engine, saveState, setStatus, store } from "../session.js";
import { offerUndo, snapshotRecord } from "../undo.js";
import { alertDialog, confirmDialog } from "../ui/dialog.js";
import { shownValue } from "../ui/fields.js";
import { countText } from "../ui/german.js";
import { trackHeight } from "../ui/sticky.js";
import { closeMenu, menuButton } from "../ui/menu.js";
import { timeField } from "../ui/time.js";
import { numberField } from "../ui/typed-field.js";
import { dayMarkClasses, renderMonthSheet } from "../ui/month-sheet.js";
import { printButtons, type PrintMode } from "../ui/print.js";
import { ops, type CellLine, type Entry, type EntryEdit, type MonthViewFigures } from "../../core/api.js";
import type { Command } from "../../core/call.js";

export interface MonthContext {
  render(): void;
  populateSelectors(): void;
  activeMonth(): string;
  setActiveMonth(key: string): void;
  // Today's month in the edit tab, today's day in view and marked.
  showToday(): void;
  // The selected month's sheet as a PDF file or on paper.
  printMonthSheet(mode: PrintMode): void;
  // The selected month as a spreadsheet file.
  saveMonthWorkbook(): void;
}

// The engine's shapes, named as this view uses them.
type Figures = MonthViewFigures;
type Day = Figures["days"][number];
type Warning = Figures["warnings"][number];
type Line = CellLine;

const ABSENCE_MENU = ["Urlaub", "Urlaub flexibel", "Regenerationstag", "Sonderurlaub", "Krank", "eigenes Kind krank",
  "Kind krank", "Schüler krank", "SbA"];
const FURTHER_MENU = ["Fahrzeiten", "DB", "Fortbildung", "Vertretung", "Verfügungsstd./Transferz.",
  "Schulveranstaltung", "HPG", "Klassenfahrt", "Klassenfahrt Abreise", "Übernachtung", "Abw. Schul-Schülerbedingt",
  "Abweichung IA-bedingt", "Sonstiges"];
const COLUMNS = ["Datum", "Tag", "Stundenplan", "Zuordnung", "Von", "Bis", "Pause abgezogen", "Dauer", "Tätigkeit", "Notiz"];
// Fixed column widths: the table's layout need not measure every cell on each redraw.
const COLUMN_CLASSES = ["col-date", "col-day", "col-plan", "col-assignment", "col-time", "col-time", "col-pause",
  "col-duration", "col-text", "col-text", "col-remove"];
const HIGHLIGHT_MS = 2500;

// View state: memory only, starts afresh with the page.
export const monthViewState = {
  tab: "edit" as "edit" | "sheet",
  compact: false,
  relevantOnly: false,
};
// Per entry id the last typed pair of "Von" and "Bis" that is not stored.
const timeDrafts = new Map<string, { from: string; to: string }>();

export function resetMonthViewState(): void {
  monthViewState.tab = "edit";
  monthViewState.compact = false;
  monthViewState.relevantOnly = false;
  timeDrafts.clear();
}

// The catalogue, the two quick-add lists and the select's choices are fixed: built once.
interface Choices {
  names: string[];
  absence: string[];
  further: string[];
  // The select's choices with one of them selected, per selected name ("" for none).
  options: Map<string, TemplateResult[]>;
}
let choices: Choices | null = null;
function assignmentChoices(): Choices {
  if (!choices) {
    const names = engine().run(ops.assignmentCatalogue()).map((row) => row.name);
    const known = new Set(names);
    choices = {
      names,
      absence: ABSENCE_MENU.filter((name) => known.has(name)),
      further: FURTHER_MENU.filter((name) => known.has(name)),
      options: new Map(),
    };
  }
  return choices;
}
function optionsSelecting(selected: string): TemplateResult[] {
  const { names, options } = assignmentChoices();
  let list = options.get(selected);
  if (!list) {
    list = [
      html`<option value="" ?selected=${selected === ""}></option>`,
      ...names.map((name) => html`<option value=${name} ?selected=${name === selected}>${name}</option>`),
    ];
    options.set(selected, list);
  }
  return list;
}

let monthRows: { key: string; month: number; yearOffset: number }[] | null = null;
// The month of the selected school year that holds `date`, or null.
export function monthKeyForDate(date: string): string | null {
  monthRows ??= engine().run(ops.monthSequence());
  const rows = monthRows;
  const [year, month] = date.split("-").map(Number);
  const start = currentState().schoolYearStart;
  return rows.find((row) => row.month === month && start + row.yearOffset === year)?.key ?? null;
}

function monthEntries(key: string): Entry[] {
  const entries = currentState().entries as Record<string, Entry[] | undefined> | undefined;
  return entries?.[key] ?? [];
}

function figuresFor(key: string): Figures {
  return store.run(ops.monthViewFigures(key));
}

// The last drawn figures: handlers check the read-only rule against them; the engine checks it again.
let lastFigures: Figures | null = null;
let context: MonthContext | null = null;
// Figures an edit brought back with its answer, drawn by the redraw that follows at once.
let prepared: { key: string; figures: Figures } | null = null;

export function isActiveMonthReadOnly(): boolean {
  if (!context) return false;
  return store.run(ops.isMonthReadOnly(context.activeMonth()));
}

// An intent on the active month and, in the same round trip, the month's figures after it.
function edit(request: Command<EntryEdit>): EntryEdit {
  const key = context!.activeMonth();
  const { result, figures } = store.command(request, ops.monthViewFigures(key));
  prepared = { key, figures };
  return result;
}

// Draws the month after an edit; `full` redraws the shell around it too.
function saveAndRender(full: boolean): void {
  void saveState();
  try {
    if (full) context?.render();
    else if (context) renderMonth(context);
  } finally {
    prepared = null;
  }
}

// ---------------------------------------------------------------- entries

export function addEntry(date: string, assignment: string): void {
  if (!context || lastFigures?.readOnly) return;
  void placeEntry(context, date, assignment);
}

export const REPLACE_DAY_QUESTION = "Die Einträge des Tages ersetzen?";

// A whole-day absence (or a departure day) takes the place of the day's timetable rows that nobody changed;
// rows the user changed or typed go only when the user says so.
async function placeEntry(ctx: MonthContext, date: string, assignment: string): Promise<void> {
  const key = ctx.activeMonth();
  const before = snapshotRecord();
  let result = edit(ops.addEntry(key, date, assignment));
  if (result.outcome === "ask") {
    prepared = null;
    const replace = await confirmDialog(REPLACE_DAY_QUESTION, { confirm: "Ersetzen", cancel: "Behalten" });
    if (ctx.activeMonth() !== key || context !== ctx) return;
    result = edit(ops.addEntry(key, date, assignment, replace ? "replace" : "add"));
  }
  if (result.outcome !== "stored") {
    if (result.message) setStatus(result.message);
    prepared = null;
    return;
  }
  saveAndRender(true);
  if (result.replaced > 0) {
    offerUndo(`${assignment} am ${dateText(date)} eingetragen; ${countText(result.replaced, "Eintrag", "Einträge")} des Tages ersetzt`,
      before, () => ctx.render());
  }
}

function removeEntry(id: string): void {
  if (!context || lastFigures?.readOnly) return;
  const ctx = context;
  const removed = monthEntries(ctx.activeMonth()).find((entry) => entry.id === id);
  if (!removed) return;
  const before = snapshotRecord();
  if (edit(ops.removeEntry(ctx.activeMonth(), id)).outcome !== "stored") return;
  timeDrafts.delete(id);
  saveAndRender(true);
  const what = removed.assignment ? `${removed.assignment} am ${dateText(removed.date)}` : `Eintrag am ${dateText(removed.date)}`;
  offerUndo(`${what} entfernt`, before, () => ctx.render());
}

function dateText(date: string): string {
  return lastFigures?.days.find((day) => day.date === date)?.dateText ?? date;
}

function changeAssignment(id: string, select: HTMLSelectElement): void {
  if (!context || lastFigures?.readOnly) return;
  const previous = monthEntries(context.activeMonth()).find((entry) => entry.id === id);
  if (!previous) return;
  const result = edit(ops.setEntryAssignment(context.activeMonth(), id, select.value));
  if (result.outcome !== "stored") {
    prepared = null;
    select.value = previous.assignment ?? "";
    if (result.message) setStatus(result.message);
    return;
  }
  saveAndRender(false);
}

function changeTimes(id: string, row: HTMLElement): void {
  if (!context || lastFigures?.readOnly) return;
  const from = row.querySelector<HTMLInputElement>("input.entry-from")!.value;
  const to = row.querySelector<HTMLInputElement>("input.entry-to")!.value;
  const result = edit(ops.setEntryTimes(context.activeMonth(), id, from, to));
  if (result.outcome !== "stored") {
    prepared = null;
    if (result.outcome === "refused") return;
    timeDrafts.set(id, { from, to });
    setStatus(
      result.outcome === "incomplete"
        ? "Zeitpaar wird gespeichert, sobald Von und Bis vollständig ausgefüllt sind"
        : "Zeitpaar ist ungültig; Ende muss nach Beginn liegen",
    );
    return;
  }
  timeDrafts.delete(id);
  saveAndRender(false);
}

// "Tätigkeit" and "Notiz" are stored as typed, without a redraw.
function changeText(id: string, field: "activity" | "note", value: string): void {
  if (!context || lastFigures?.readOnly) return;
  if (store.command(ops.setEntryText(context.activeMonth(), id, field, value)).outcome === "stored") void saveState();
}

// A paid-out amount above this is a typing error.
const PAID_PLUS_LIMIT = { value: 500, message: "Bitte höchstens 500 Stunden eingeben." };

// Negative values are stored as 0, and the field then shows "0".
function changePaidPlusHours(typed: number): number {
  if (!context || lastFigures?.readOnly) return lastFigures?.paidPlusHours ?? 0;
  const stored = store.command(ops.setPaidPlusHours(context.activeMonth(), typed));
  if (stored === null) return lastFigures?.paidPlusHours ?? 0;
  void saveState();
  return stored;
}

// ---------------------------------------------------------------- fill-in commands

// The earliest created date's month becomes the active month when it lies in the school year.
export function jumpToFirstCreatedMonth(dates: readonly string[], ctx: Pick<MonthContext, "setActiveMonth" | "populateSelectors">): void {
  if (dates.length === 0) return;
  const earliest = [...dates].sort()[0]!;
  const key = monthKeyForDate(earliest);
  if (!key) return;
  ctx.setActiveMonth(key);
  ctx.populateSelectors();
}

const entriesText = (n: number) => countText(n, "Eintrag", "Einträge");
const schoolAssistanceText = (n: number) => countText(n, "Schulassistenz-Eintrag", "Schulassistenz-Einträge");

// Both fill the whole school year: the user learns how much before anything is written.
async function fillIn(ctx: MonthContext, includeVacation: boolean, counted: (created: number) => string): Promise<void> {
  if (isActiveMonthReadOnly()) return;
  const preview = store.command(ops.fillInSchoolYear(includeVacation));
  if (preview.created === 0) {
    setStatus(`${counted(0)} ergänzt`);
    return;
  }
  const question = `${counted(preview.created)} im ganzen Schuljahr ergänzen?`;
  if (!(await confirmDialog(question, { confirm: "Ergänzen" })) || isActiveMonthReadOnly()) return;
  const before = snapshotRecord();
  const shown = ctx.activeMonth();
  const result = store.command(ops.fillInSchoolYear(includeVacation, true));
  void saveState();
  jumpToFirstCreatedMonth(result.dates, ctx);
  ctx.render();
  offerUndo(`${counted(result.created)} ergänzt`, before, () => showMonthAgain(ctx, shown));
}

// After an undo the month the user was in before the fill-in jumped away.
function showMonthAgain(ctx: Pick<MonthContext, "render" | "populateSelectors" | "setActiveMonth">, key: string): void {
  ctx.setActiveMonth(key);
  ctx.populateSelectors();
  ctx.render();
}

export function applyMissingBvVacation(ctx: Pick<MonthContext, "render" | "populateSelectors" | "setActiveMonth" | "activeMonth">): void {
  const before = snapshotRecord();
  const shown = ctx.activeMonth();
  const result = store.command(ops.applyBvVacation());
  void saveState();
  jumpToFirstCreatedMonth(result.dates, ctx);
  ctx.render();
  const text = `${countText(result.created, "Urlaubstag", "Urlaubstage")} nach Betriebsvereinbarung eingetragen`;
  if (result.created > 0) offerUndo(text, before, () => showMonthAgain(ctx, shown));
  else setStatus(text);
}

// ---------------------------------------------------------------- closing

async function toggleMonthClosed(ctx: MonthContext): Promise<void> {
  const key = ctx.activeMonth();
  const closed = (currentState().monthSettings as Record<string, { closed?: boolean }> | undefined)?.[key]?.closed === true;
  if (!closed) {
    const change = store.command(ops.closeMonth(key));
    if (!change.accepted) {
      setStatus(change.refusal);
      const listed = change.errors.slice(0, 5);
      const more = change.errors.length > 5 ? ["…"] : [];
      await alertDialog(listed.length ? [change.refusal, "", ...listed, ...more].join("\n") : change.refusal);
      return;
    }
  } else {
    const change = store.command(ops.reopenMonth(key));
    if (!change.accepted) {
      setStatus(change.refusal);
      await alertDialog(change.refusal);
      return;
    }
    const confirmed = await confirmDialog(
      "Monat wirklich entsperren? Danach können Einträge, Stammdaten und Berechnungsgrundlagen wieder auf diesen Monat wirken.",
    );
    if (!confirmed || !store.command(ops.reopenMonth(key, true)).accepted) return;
  }
  void saveState();
  ctx.render();
}

export function acknowledgeWarning(key: string, ctx: { render(): void }): void {
  if (!key) return;
  store.command(ops.acknowledgeNotice(key));
  void saveState();
  ctx.render();
}

// ---------------------------------------------------------------- scrolling

const highlightTimers = new WeakMap<Element, ReturnType<typeof setTimeout>>();

function dayElement(date: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`#monthContent [data-day="${CSS.escape(date)}"]`);
}

// The day's block in the middle of what the sticky parts leave free; at once, so the next click lands.
function bringIntoView(target: HTMLElement): void {
  target.scrollIntoView({ behavior: "instant", block: "center" });
}

/** The day in the edit tab, in view and marked for a moment; a filter that hides it is lifted. */
export function scrollToDate(date: string): void {
  if (context && (monthViewState.tab !== "edit" || (monthViewState.relevantOnly && !dayElement(date)))) {
    monthViewState.tab = "edit";
    if (!dayElement(date)) monthViewState.relevantOnly = false;
    renderMonth(context);
  }
  const target = dayElement(date);
  if (!target) return;
  bringIntoView(target);
  target.classList.add("day-highlight");
  const previous = highlightTimers.get(target);
  if (previous !== undefined) clearTimeout(previous);
  highlightTimers.set(target, setTimeout(() => target.classList.remove("day-highlight"), HIGHLIGHT_MS));
}

export function todayDate(): string {
  return systemClock().today;
}

// ---------------------------------------------------------------- drawing

function dayClasses(day: Day, empty: boolean): string {
  return empty ? `${dayMarkClasses(day)} day-empty` : dayMarkClasses(day);
}

// Today is marked by a word and a frame, not by a colour alone.
function todayMark(day: Day): TemplateResult | typeof nothing {
  return day.date === todayDate() ? html`<span class="today-mark">Heute</span>` : nothing;
}

function lines(list: Line[]): TemplateResult[] {
  return list.map(
    (line) => html`<span class=${["cell-line", line.strong ? "strong" : "", line.highlight ? "highlight" : ""].join(" ").trim()}>${line.text}</span>`,
  );
}

function quickAdd(day: Day, hasEntries: boolean, readOnly: boolean, ctx: MonthContext): TemplateResult {
  const redraw = () => renderMonth(ctx);
  return html`<div class="quick-add-row">
    <button type="button" class="quick-add" ?disabled=${readOnly} @click=${() => addEntry(day.date, "Schulassistenz")}>${hasEntries ? "+ weiterer Assistenz" : "+ Assistenz"}</button>
    ${menuButton({ id: `absence-${day.date}`, label: "+ Abwesenheit", items: assignmentChoices().absence, disabled: readOnly,
      choose: (item) => addEntry(day.date, item), redraw })}
    ${menuButton({ id: `further-${day.date}`, label: "+ Weitere Tätigkeit", items: assignmentChoices().further, disabled: readOnly,
      choose: (item) => addEntry(day.date, item), redraw })}
  </div>`;
}

// Where no pause applies, the cell says only its figure; the explanation stays as its tooltip.
function explainedCell(className: string, applies: boolean, lead: TemplateResult | null, list: Line[]): TemplateResult {
  const shown = applies ? list : lead ? [] : list.slice(0, 1);
  const hidden = applies ? [] : lead ? list : list.slice(1);
  const hint = hidden.map((line) => line.text).join(", ");
  return html`<td class=${className} title=${hint || nothing}>${lead ?? nothing}${lines(shown)}${
    hint ? html`<span class="visually-hidden">${hint}</span>` : nothing}</td>`;
}

// A text that grows with what is written, so nothing is cut off; one line while empty.
function growToContent(area: HTMLTextAreaElement): void {
  area.style.height = "";
  if (area.value) area.style.height = `${area.scrollHeight + 2}px`;
}

function textArea(entry: Entry, field: "activity" | "note", label: string, readOnly: boolean): TemplateResult {
  const id = `${field}-${entry.id}`;
  return html`<textarea rows="1" class=${`entry-${field} grow`} id=${id} aria-label=${label} ?disabled=${readOnly}
    .value=${live(shownValue(id, entry[field]))}
    @keydown=${(event: KeyboardEvent) => {
      // One line of text: Enter does not break it.
      if (event.key === "Enter") event.preventDefault();
    }}
    @input=${(event: Event) => {
      const area = event.target as HTMLTextAreaElement;
      growToContent(area);
      changeText(entry.id, field, area.value);
    }}></textarea>`;
}

// Every redraw passes here: all heights are reset first and measured together, so the page lays out once
// for the measuring instead of once per text.
function growAll(root: HTMLElement): void {
  const areas = [...root.querySelectorAll<HTMLTextAreaElement>("textarea.grow")].filter((area) => area.value || area.style.height);
  for (const area of areas) area.style.height = "";
  const heights = areas.map((area) => (area.value ? area.scrollHeight + 2 : 0));
  areas.forEach((area, index) => {
    if (heights[index]) area.style.height = `${heights[index]}px`;
  });
}

// A narrower window wraps the texts into more lines.
let growTimer: ReturnType<typeof setTimeout> | undefined;
window.addEventListener("resize", () => {
  clearTimeout(growTimer);
  growTimer = setTimeout(() => {
    const root = document.getElementById("monthContent");
    if (root && !root.closest("[hidden]")) growAll(root);
  }, 100);
});

function entryRow(entry: Entry, day: Day, figures: Figures, first: TemplateResult | typeof nothing): TemplateResult {
  const cells = figures.cells[entry.id];
  const readOnly = figures.readOnly;
  const draft = timeDrafts.get(entry.id);
  const known = assignmentChoices().names.includes(entry.assignment ?? "");
  const where = `am ${day.dateText}`;
  return html`<tr class=${dayClasses(day, false)} data-entry=${entry.id}>
    ${first}
    <td><select class="entry-assignment" aria-label=${`Zuordnung ${where}`} ?disabled=${readOnly}
      @change=${(event: Event) => changeAssignment(entry.id, event.target as HTMLSelectElement)}>
      ${optionsSelecting(known ? entry.assignment! : "")}
    </select></td>
    <td>${timeField({ id: `from-${entry.id}`, className: "entry-from", label: `Von ${where}`, disabled: readOnly,
      value: draft ? draft.from : (entry.from ?? ""), change: (input) => changeTimes(entry.id, input.closest("tr")!) })}</td>
    <td>${timeField({ id: `to-${entry.id}`, className: "entry-to", label: `Bis ${where}`, disabled: readOnly,
      value: draft ? draft.to : (entry.to ?? ""), change: (input) => changeTimes(entry.id, input.closest("tr")!) })}</td>
    ${explainedCell("pause-cell", cells?.pauseApplies === true, null, cells ? cells.pause : [{ text: "-" }])}
    ${explainedCell("duration-cell", cells?.pauseApplies === true, html`<span class="cell-line strong">${cells?.hoursText ?? "0,00 h"}</span>${
      cells?.scheduleBadge ? html`<span class="badge">aus Stundenplan</span>` : nothing}`, cells ? cells.duration : [])}
    <td>${textArea(entry, "activity", `Tätigkeit ${where}`, readOnly)}</td>
    <td class="note-cell">${textArea(entry, "note", `Notiz ${where}`, readOnly)}</td>
    <td><button type="button" class="entry-remove" aria-label=${`Eintrag ${where} entfernen`} ?disabled=${readOnly}
      @click=${() => removeEntry(entry.id)}>×</button></td>
  </tr>`;
}

function dayBlock(day: Day, entries: Entry[], figures: Figures, ctx: MonthContext): TemplateResult {
  const empty = entries.length === 0;
  if (empty) {
    return html`<tbody class=${day.date === todayDate() ? "day-block day-today" : "day-block"} data-day=${day.date}>
      <tr class=${dayClasses(day, true)}>
        <th scope="row" class="day-date" aria-current=${day.date === todayDate() ? "date" : nothing}>${day.dateText}${todayMark(day)}</th>
        <td>${day.weekday}</td>
        <td class="plan-cell">${day.planLabel}</td>
        <td colspan="8">${quickAdd(day, false, figures.readOnly, ctx)}</td>
      </tr>
    </tbody>`;
  }
  const span = entries.length + 1;
  const head = html`<th scope="row" rowspan=${span} class="day-date" aria-current=${day.date === todayDate() ? "date" : nothing}>
      <strong>${day.dateText}</strong>${todayMark(day)}
      <span class="cell-line">Ist ${day.actualText}</span>
      <span class=${`cell-line ${day.deviationSign}`}>Abw. Plan ${day.deviationText}</span>
    </th>
    <td rowspan=${span}>${day.weekday}</td>
    <td rowspan=${span} class="plan-cell">${day.planLabel}</td>`;
  return html`<tbody class=${day.date === todayDate() ? "day-block day-today" : "day-block"} data-day=${day.date}>
    ${entries.map((entry, index) => entryRow(entry, day, figures, index === 0 ? head : nothing))}
    <tr class=${dayClasses(day, false)}><td colspan="8">${quickAdd(day, true, figures.readOnly, ctx)}</td></tr>
  </tbody>`;
}

function fullTable(days: Day[], byDate: Map<string, Entry[]>, figures: Figures, ctx: MonthContext): TemplateResult {
  return html`<div class="table-wrap day-table-wrap"><table class="day-table">
    <colgroup>${COLUMN_CLASSES.map((name) => html`<col class=${name} />`)}</colgroup>
    <thead><tr>${COLUMNS.map((label) => html`<th scope="col">${label}</th>`)}<th scope="col"><span class="visually-hidden">Entfernen</span></th></tr></thead>
    ${days.map((day) => dayBlock(day, byDate.get(day.date) ?? [], figures, ctx))}
  </table></div>`;
}

function openDetails(date: string, ctx: MonthContext): void {
  monthViewState.compact = false;
  renderMonth(ctx);
  scrollToDate(date);
}

// The compact card's one menu: school assistance first, then the absences and the further activities.
function compactChoices(): string[] {
  const { absence, further } = assignmentChoices();
  return ["Schulassistenz", ...absence, ...further];
}

function compactList(days: Day[], byDate: Map<string, Entry[]>, figures: Figures, ctx: MonthContext): TemplateResult {
  return html`<table class="day-cards"><tbody>
    ${days.map((day) => {
      const entries = byDate.get(day.date) ?? [];
      const tags = [day.weekend && "Wochenende", day.holiday && "Feiertag", day.vacation && "Ferien", day.warned && "Warnung"].filter(
        (tag): tag is string => typeof tag === "string",
      );
      const today = day.date === todayDate();
      return html`<tr><td class=${`day-card ${dayClasses(day, entries.length === 0)}${today ? " day-today" : ""}`} data-day=${day.date}
        aria-current=${today ? "date" : nothing}><div class="card-line">
        <div class="card-head">
          <strong>${day.dateText}</strong>${todayMark(day)}
          <span>${day.weekday} · Plan ${day.planLabel}</span>
          <span>Ist ${day.actualText}</span>
          <strong class=${day.deviationSign}>Abw. Plan ${day.deviationText}</strong>
          ${tags.map((tag) => html`<span class=${`tag tag-${tag === "Warnung" ? "warning" : "day"}`}>${tag}</span>`)}
        </div>
        <div class="chips">
          ${entries.length === 0
            ? html`<span class="chip muted">keine Einträge</span>`
            : entries.map((entry) => {
                const timed = Boolean(entry.from && entry.to);
                return html`<span class="chip"><strong>${entry.assignment || "ohne Zuordnung"}</strong>
                  ${timed ? `${entry.from}-${entry.to}` : "ganzer Tag"} · ${figures.cells[entry.id]?.hoursText ?? "0,00 h"}</span>`;
              })}
        </div>
        <div class="card-actions">
          ${menuButton({ id: `entry-${day.date}`, label: "+ Eintrag", items: compactChoices(), disabled: figures.readOnly,
            choose: (item) => addEntry(day.date, item), redraw: () => renderMonth(ctx) })}
          <button type="button" ?disabled=${figures.readOnly} @click=${() => openDetails(day.date, ctx)}>Details bearbeiten</button>
        </div>
      </div></td></tr>`;
    })}
  </tbody></table>`;
}

function closureNote(figures: Figures): string {
  if (figures.closed) {
    const at = figures.closedAt ? ` · ${new Date(figures.closedAt).toLocaleString("de-DE")}` : "";
    return `Monat abgeschlossen${at}. Berechnungswerte und Planungsgrundlagen sind eingefroren.`;
  }
  if (figures.chainLocked) {
    return "Monat ist vorübergehend schreibgeschützt, weil ein späterer Monat bereits abgeschlossen ist. Zum Ändern zuerst die späteren Monate rückwärts entsperren.";
  }
  return "";
}

function warningRow(warning: Warning, ctx: MonthContext): TemplateResult {
  return html`<li class=${`warning-row ${warning.notice ? "notice" : ""}`}>
    <p>${warning.notice ? html`<strong>Hinweis:</strong> ` : nothing}${warning.shown}</p>
    <div class="warning-actions">
      ${warning.date ? html`<button type="button" @click=${() => scrollToDate(warning.date)}>zum Tag</button>` : nothing}
      ${warning.bvVacation ? html`<button type="button" @click=${() => applyMissingBvVacation(ctx)}>eintragen</button>` : nothing}
      ${warning.notice ? html`<button type="button" @click=${() => acknowledgeWarning(warning.acknowledgementKey, ctx)}>gesehen</button>` : nothing}
    </div>
  </li>`;
}

// The warnings area: closure and version notes, the warnings, and the collapsed works-agreement group.
export function renderWarnings(figures: Figures, ctx: MonthContext): TemplateResult {
  const note = closureNote(figures);
  const plain = figures.warnings.filter((warning) => !warning.bv);
  const bv = figures.warnings.filter((warning) => warning.bv);
  return html`<div class="month-warnings">
    ${note ? html`<p class=${`closure-note ${figures.closed ? "closed" : "chain-locked"}`}>${note}</p>` : nothing}
    ${figures.versionNote ? html`<p class="version-note">${figures.versionNote}</p>` : nothing}
    ${plain.length
      ? html`<ul class="warning-rows" tabindex="0" aria-label=${`Warnungen des Monats: ${plain.length}`}>${plain.map((warning) => warningRow(warning, ctx))}</ul>`
      : nothing}
    ${bv.length
      ? html`<details class="bv-group"><summary>Hinweise Betriebsvereinbarung: ${bv.length}</summary>
          <ul class="warning-rows">${bv.map((warning) => warningRow(warning, ctx))}</ul></details>`
      : nothing}
  </div>`;
}

function sheetPane(key: string, ctx: MonthContext): TemplateResult {
  const workbook = html`<button type="button" class="export-workbook" @click=${() => ctx.saveMonthWorkbook()}>Als Tabelle</button>`;
  return html`${printButtons((mode) => ctx.printMonthSheet(mode), { more: workbook })}
    ${renderMonthSheet(store.run(ops.monthSheetFigures(key)))}`;
}

export function renderMonth(ctx: MonthContext): void {
  context = ctx;
  const key = ctx.activeMonth();
  const figures = prepared?.key === key ? prepared.figures : figuresFor(key);
  prepared = null;
  lastFigures = figures;
  const byDate = new Map<string, Entry[]>();
  for (const entry of figures.entries) {
    const list = byDate.get(entry.date);
    if (list) list.push(entry);
    else byDate.set(entry.date, [entry]);
  }
  const days = monthViewState.relevantOnly ? figures.days.filter((day) => day.relevant) : figures.days;
  const readOnly = figures.readOnly;
  const setTab = (tab: "edit" | "sheet") => {
    monthViewState.tab = tab;
    renderMonth(ctx);
  };
  const onTabKey = (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    setTab(monthViewState.tab === "edit" ? "sheet" : "edit");
    byId(monthViewState.tab === "edit" ? "monthTabEdit" : "monthTabSheet").focus();
  };
  const tab = monthViewState.tab;

  render(
    html`<div class="month-head">
        <button type="button" id="monthToday" title="Heute (Alt+Pos1)" aria-keyshortcuts="Alt+Home"
          @click=${() => ctx.showToday()}>Heute</button>
        <button type="button" id="monthClosed" class=${figures.closed ? "month-lock locked" : "month-lock"}
          aria-pressed=${figures.closed ? "true" : "false"} @click=${() => void toggleMonthClosed(ctx)}
          >${figures.closed ? "Monat entsperren" : "Monat sperren"}</button>
        <button type="button" id="applyBvVacationMonth" ?disabled=${readOnly} @click=${() => {
          if (!isActiveMonthReadOnly()) applyMissingBvVacation(ctx);
        }}>Urlaub nach Betriebsvereinbarung eintragen</button>
        <button type="button" id="generateSchoolAssistance" ?disabled=${readOnly}
          @click=${() => void fillIn(ctx, false, schoolAssistanceText)}>Schulassistenz vorschlagen</button>
        <button type="button" id="generateSuggestions" ?disabled=${readOnly}
          @click=${() => void fillIn(ctx, true, entriesText)}>Alles ergänzen</button>
      </div>
      <div class="month-controls">
        ${numberField({ id: "paidPlusHours", label: "ausbezahlte Plusstunden", stored: figures.paidPlusHours, empty: 0,
          max: PAID_PLUS_LIMIT, disabled: readOnly, className: "narrow-field", accept: changePaidPlusHours })}
        <label class="check"><input type="checkbox" id="monthRelevantOnly" .checked=${live(monthViewState.relevantOnly)}
          @change=${(event: Event) => {
            monthViewState.relevantOnly = (event.target as HTMLInputElement).checked;
            renderMonth(ctx);
          }}> nur Einträge/Abweichungen</label>
        <label class="check"><input type="checkbox" id="monthCompactMode" .checked=${live(monthViewState.compact)}
          @change=${(event: Event) => {
            monthViewState.compact = (event.target as HTMLInputElement).checked;
            renderMonth(ctx);
          }}> kompakte Tagesansicht</label>
      </div>
      <div class="tabs" role="tablist" aria-label="Monatsansicht" @keydown=${onTabKey}>
        <button type="button" role="tab" id="monthTabEdit" aria-controls="monthPaneEdit" aria-selected=${tab === "edit" ? "true" : "false"}
          tabindex=${tab === "edit" ? "0" : "-1"} class=${tab === "edit" ? "tab active" : "tab"} @click=${() => setTab("edit")}>Bearbeiten</button>
        <button type="button" role="tab" id="monthTabSheet" aria-controls="monthPaneSheet" aria-selected=${tab === "sheet" ? "true" : "false"}
          tabindex=${tab === "sheet" ? "0" : "-1"} class=${tab === "sheet" ? "tab active" : "tab"} @click=${() => setTab("sheet")}>Monatsblatt</button>
      </div>
      <dl class="month-summary">
        ${figures.summary.map((figure) => html`<div><dt>${figure.label}</dt><dd class=${figure.sign}>${figure.text}</dd></div>`)}
      </dl>
      <ul class="legend" aria-label="Farblegende">
        <li><span class="swatch day-weekend" aria-hidden="true"></span>Wochenende</li>
        <li><span class="swatch day-holiday" aria-hidden="true"></span>Feiertag</li>
        <li><span class="swatch day-vacation" aria-hidden="true"></span>Ferien</li>
      </ul>
      ${renderWarnings(figures, ctx)}
      <div id="monthPaneEdit" role="tabpanel" aria-labelledby="monthTabEdit" ?hidden=${tab !== "edit"}>
        ${tab === "edit"
          ? monthViewState.compact
            ? compactList(days, byDate, figures, ctx)
            : fullTable(days, byDate, figures, ctx)
          : nothing}
      </div>
      <div id="monthPaneSheet" role="tabpanel" aria-labelledby="monthTabSheet" ?hidden=${tab !== "sheet"}>
        ${tab === "sheet" ? sheetPane(key, ctx) : nothing}
      </div>`,
    byId("monthContent"),
  );
  const root = byId("monthContent");
  growAll(root);
  const summary = root.querySelector(".month-summary");
  if (summary) trackHeight(summary, "--month-figures-height");
  // A month that opens shows today's day when it holds it.
  if (shownMonth !== key) {
    shownMonth = key;
    const today = tab === "edit" ? dayElement(todayDate()) : null;
    if (today) bringIntoView(today);
  }
}

// The month last drawn since the view was entered: a change of it is an opening.
let shownMonth: string | null = null;

// Leaving the view closes an open menu; coming back is an opening again.
export function leaveMonth(): void {
  closeMenu();
  shownMonth = null;
}
