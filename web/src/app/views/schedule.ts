// The timetable editor ("Stundenplan"): timetable periods with one block per child, both week templates,
// lead and lag, the certificate days. Hours, totals, pauses and overlaps come from the engine
// (scheduleEditorFigures); this view reads the inputs and hands them to the engine's commands, which check
// and store them.

import { html, render, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { byId } from "../dom.js";
import { engine, saveState, setStatus, store } from "../session.js";
import { confirmDialog } from "../ui/dialog.js";
import { shownValue } from "../ui/fields.js";
import { normalizeTimeText, timeField } from "../ui/time.js";
import { dateField, numberField } from "../ui/typed-field.js";
import { offerUndo, snapshotRecord } from "../undo.js";
import { ops, type CertificateDay, type ScheduleEditorFigures } from "../../core/api.js";

export interface ScheduleContext {
  render(): void;
}

type WeekKey = "evenWeek" | "oddWeek";
type Slot = { from?: string; to?: string; pauseMinutes?: number | string };
type Week = Record<string, Slot>;
interface Child {
  id: string;
  name: string;
  studentId?: string;
  preLeadMinutes: number;
  postLeadMinutes: number;
  evenWeek: Week;
  oddWeek: Week;
}
interface Period {
  id: string;
  label: string;
  validFrom: string;
  validTo: string;
  evenWeek: Week;
  oddWeek: Week;
  children: Child[];
}
// A child's weeks as the engine figures them for the editor and the printout.
export type ScheduleChildFigures = ScheduleEditorFigures["children"][number];
export type ScheduleWeekFigures = ScheduleChildFigures["evenWeek"];
export type ScheduleRowFigures = ScheduleWeekFigures["rows"][number];

const WEEK_TITLES: Record<WeekKey, string> = { evenWeek: "Gerade Woche", oddWeek: "Ungerade Woche" };

function periods(): Period[] {
  return (store.current!.schedulePeriods as Period[] | undefined) ?? [];
}

// A field drawn before its period or child went away sends nothing.
function present(period: Period, child?: Child): boolean {
  const current = periods().find((item) => item.id === period.id);
  return current !== undefined && (!child || current.children.some((item) => item.id === child.id));
}

// Time pairs that were refused keep what was typed until the pair is stored or cleared.
const slotDrafts = new Map<string, string>();
// Rows typed in since their pair was last read.
const editedRows = new WeakSet<HTMLElement>();

function shown(id: string, stored: unknown): string {
  return shownValue(id, stored, slotDrafts);
}

// A row whose pair is not stored: its typed times wait in the drafts and count nowhere.
function isUnsaved(base: string): boolean {
  return slotDrafts.has(`${base}-from`) || slotDrafts.has(`${base}-to`);
}

function onSlot(period: Period, child: Child, week: WeekKey, day: string, row: HTMLElement, ctx: ScheduleContext): void {
  const [fromInput, toInput] = [...row.querySelectorAll<HTMLInputElement>("input")];
  const from = normalizeTimeText(fromInput!.value);
  const to = normalizeTimeText(toInput!.value);
  if (!present(period, child)) return;
  slotDrafts.delete(fromInput!.id);
  slotDrafts.delete(toInput!.id);
  const result = store.command(ops.setScheduleSlot(period.id, child.id, week, day, from, to));
  if (result.outcome === "incomplete" || result.outcome === "invalid") {
    slotDrafts.set(fromInput!.id, fromInput!.value);
    slotDrafts.set(toInput!.id, toInput!.value);
    setStatus(result.message);
    ctx.render();
    return;
  }
  if (result.outcome === "stored") {
    fromInput!.value = from;
    toInput!.value = to;
  }
  if (result.message) setStatus(result.message);
  void saveState();
  ctx.render();
}

// Rounded and held to 0..15 by the engine; the field then shows what was stored.
function onLeadLag(period: Period, child: Child, key: "preLeadMinutes" | "postLeadMinutes", typed: number, ctx: ScheduleContext): number {
  if (!present(period, child)) return child[key];
  const minutes = store.command(ops.setScheduleChildMinutes(period.id, child.id, key, typed));
  void saveState();
  ctx.render();
  return minutes;
}

function onPeriodLabel(period: Period, text: string): void {
  if (!present(period)) return;
  store.command(ops.setSchedulePeriodField(period.id, "label", text));
  void saveState();
}

// A text that is no date is stored as not set.
function onPeriodDate(period: Period, key: "validFrom" | "validTo", date: string, ctx: ScheduleContext): string {
  if (!present(period)) return period[key];
  const { value, message } = store.command(ops.setSchedulePeriodField(period.id, key, date));
  if (message) setStatus(message);
  void saveState();
  ctx.render();
  return value;
}

// The engine keeps the last period; its button is not drawn.
async function removePeriod(period: Period, ctx: ScheduleContext): Promise<void> {
  if (!(await confirmDialog(`${period.label || "diesen Stundenplan"} wirklich entfernen?`, { confirm: "Entfernen" }))) return;
  if (!present(period)) return;
  const before = snapshotRecord();
  if (!store.command(ops.removeSchedulePeriod(period.id))) return;
  void saveState();
  ctx.render();
  offerUndo(`${period.label || "Stundenplan"} entfernt`, before, () => ctx.render());
}

// The engine dates the new period after the others and gives it one blank child per student.
function addPeriod(ctx: ScheduleContext): void {
  const { message } = store.command(ops.addSchedulePeriod());
  void saveState();
  ctx.render();
  if (message) setStatus(message);
}

function copyPrevious(ctx: ScheduleContext): void {
  if (!store.command(ops.copyPreviousSchedule())) {
    setStatus("Kein Stundenplan aus dem Vorjahr gespeichert");
    return;
  }
  void saveState();
  setStatus("Stundenplan aus Vorjahr übernommen");
  ctx.render();
}

// A text that is no time stays marked in the field and is not stored; an emptied field means the default.
function onCertificateTime(input: HTMLInputElement, ctx: ScheduleContext): void {
  if (input.getAttribute("aria-invalid") === "true") {
    slotDrafts.set(input.id, input.value);
    return;
  }
  slotDrafts.delete(input.id);
  store.command(ops.setCertificateEndTime(input.value));
  void saveState();
  ctx.render();
}

function slotRow(period: Period, child: Child, week: WeekKey, row: ScheduleRowFigures, ctx: ScheduleContext): TemplateResult {
  const weekLabel = week === "evenWeek" ? "gerade Woche" : "ungerade Woche";
  const base = `slot-${period.id}-${child.id}-${week}-${row.weekday}`;
  // A pair is read together once the user is done with it: on leaving the row or on Enter.
  const commit = (element: HTMLElement) => {
    const rowElement = element.closest<HTMLElement>(".slot-row")!;
    if (!editedRows.delete(rowElement)) return;
    onSlot(period, child, week, row.weekday, rowElement, ctx);
  };
  const edited = (event: Event) => editedRows.add((event.target as HTMLElement).closest<HTMLElement>(".slot-row")!);
  const left = (event: FocusEvent) => {
    const rowElement = (event.currentTarget as HTMLElement);
    if (event.relatedTarget instanceof Node && rowElement.contains(event.relatedTarget)) return;
    commit(rowElement);
  };
  const enter = (event: KeyboardEvent) => {
    if (event.key === "Enter") commit(event.target as HTMLElement);
  };
  const unsaved = isUnsaved(base);
  const classes = ["slot-row", row.inherited ? "inherited" : "", row.conflictNote ? "conflict" : "", unsaved ? "unsaved" : ""]
    .filter(Boolean).join(" ");
  const kept = () => undefined;
  return html`<div class=${classes} @focusout=${left} @input=${edited} @keydown=${enter}>
    <span class="slot-day">${row.weekday}</span>
    ${timeField({ id: `${base}-from`, label: `${row.weekday} ${weekLabel} von`, placeholder: row.placeholderFrom || "von",
      value: shown(`${base}-from`, row.from), change: kept })}
    ${timeField({ id: `${base}-to`, label: `${row.weekday} ${weekLabel} bis`, placeholder: row.placeholderTo || "bis",
      value: shown(`${base}-to`, row.to), change: kept })}
    <span class="slot-pause">${row.pauseMinutes === null ? "" : `Pause ${row.pauseMinutes} min`}</span>
    <span class="slot-hours">${row.hoursText}</span>
    <span class="slot-note">${unsaved ? html`<span class="unsaved-note">Eingabe nicht gespeichert</span>` : nothing}${row.inherited
      ? "wie andere Woche"
      : ""}${row.conflictNote ? html`<span class="conflict-note">${row.conflictNote}</span>` : nothing}</span>
  </div>`;
}

function childBlock(period: Period, child: Child, figures: ScheduleChildFigures, ctx: ScheduleContext): TemplateResult {
  const leadField = (key: "preLeadMinutes" | "postLeadMinutes", label: string) =>
    numberField({ id: `${key}-${period.id}-${child.id}`, label, stored: child[key] ?? 0, empty: 0, example: "10", className: "narrow",
      accept: (minutes) => onLeadLag(period, child, key, minutes, ctx) });
  return html`<details class="child-block" open>
    <summary>
      <strong>${figures.name}</strong>
      <span>gerade ${figures.evenWeek.hoursText}</span>
      <span>ungerade ${figures.oddWeek.hoursText}</span>
      <span class="muted">Schülerzeit ohne Vor-/Nachlauf</span>
      ${figures.conflict ? html`<span class="conflict-mark">Konflikt</span>` : nothing}
    </summary>
    <div class="child-head">
      <p class="child-name">Bezeichnung/Pseudonym aus Stammdaten: <strong>${figures.name}</strong></p>
      ${leadField("preLeadMinutes", "Vorlauf")} ${leadField("postLeadMinutes", "Nachlauf")}
      <span class="hint">max. 15 min je Richtung</span>
    </div>
    ${(["evenWeek", "oddWeek"] as WeekKey[]).map(
      (week) => html`<details class="week-block" ?open=${week === "evenWeek"}>
        <summary>${WEEK_TITLES[week]} · ${figures[week].hoursText}${figures[week].rows.some((row) =>
          isUnsaved(`slot-${period.id}-${child.id}-${week}-${row.weekday}`)) ? " · ohne nicht gespeicherte Zeiten" : ""}</summary>
        ${figures[week].rows.map((row) => slotRow(period, child, week, row, ctx))}
      </details>`,
    )}
  </details>`;
}

function periodSection(period: Period, count: number, ctx: ScheduleContext): TemplateResult {
  const figures = engine().run(ops.scheduleEditorFigures(period));
  const id = (key: "label" | "validFrom" | "validTo") => `period-${period.id}-${key}`;
  const date = (key: "validFrom" | "validTo", label: string) =>
    dateField({ id: id(key), label, stored: period[key], accept: (value) => onPeriodDate(period, key, value, ctx) });
  return html`<section class="panel schedule-period" aria-label=${period.label || "Stundenplan"}>
    <div class="period-head">
      <label class="field">
        <span>Bezeichnung</span>
        <input id=${id("label")} type="text" .value=${live(shown(id("label"), period.label))}
          @change=${(event: Event) => onPeriodLabel(period, (event.target as HTMLInputElement).value)} />
      </label>
      ${date("validFrom", "gültig von")} ${date("validTo", "gültig bis")}
      ${count > 1 ? html`<button type="button" class="danger-link" @click=${() => void removePeriod(period, ctx)}>Entfernen</button>` : nothing}
    </div>
    ${period.validFrom ? nothing : html`<p class="row-note missing">Warnung: Gültig-von-Datum fehlt; Stundenplanzeitraum bitte prüfen.</p>`}
    ${period.children.map((child, index) => childBlock(period, child, figures.children[index]!, ctx))}
  </section>`;
}

export function renderSchedule(ctx: ScheduleContext): void {
  if (!store.current) return;
  // Every change they depend on updates them in the record.
  const certificateDays = (store.current.certificateDays as CertificateDay[] | undefined) ?? [];
  const list = periods();
  render(
    html`<section class="panel">
        <div class="panel-head">
          <h3>Stundenplan</h3>
          <div class="button-row">
            <button type="button" id="copyPreviousSchedule" @click=${() => copyPrevious(ctx)}>Vorjahr übernehmen</button>
            <button type="button" id="addSchedulePeriod" @click=${() => addPeriod(ctx)}>Zeitraum hinzufügen</button>
          </div>
        </div>
      </section>
      <section class="panel" aria-labelledby="certificateTitle">
        <h3 id="certificateTitle">Zeugnisausgabe</h3>
        <div class="field narrow">
          <label for="certificateEndTime">Uhrzeit</label>
          ${timeField({ id: "certificateEndTime", label: "Uhrzeit", value: shown("certificateEndTime", store.current.certificateEndTime),
            change: (input) => onCertificateTime(input, ctx) })}
        </div>
        <ul class="certificate-list">
          ${certificateDays.map(
            (day) => html`<li>
              <span>${day.label}</span><span>${engine().run(ops.formatDate(day.date))}</span><span>${day.endTime}</span>
              <span class="muted">berechnet</span>
            </li>`,
          )}
        </ul>
      </section>
      ${list.map((period) => periodSection(period, list.length, ctx))}`,
    byId("scheduleContent"),
  );
}
