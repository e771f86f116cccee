// The export page ("Export") and the time-sheet printouts: the month sheet with and without its day grid,
// the year, the works agreement's vacation check and the timetable. Each is drawn into the print area and
// handed to the web view's print dialog (print or save as PDF).

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { systemClock } from "../../core/engine.js";
import { byId } from "../dom.js";
import { currentState, engine, setStatus, store } from "../session.js";
import { renderMonthSheet } from "../ui/month-sheet.js";
import { monthSheet, saveWorkbook, schoolYearSheet } from "../ui/workbook.js";
import type { Sheet } from "../../vendor/write-excel-file.js";
import { workbookFileName } from "../ui/file-names.js";
import { documentFileName, printButtons, printExport, printTiles, registerPrintDocument, renderPrintHeader, type PrintMode,
  type PrintPerson } from "../ui/print.js";
import { dashboardFigures, type DashboardContext } from "./dashboard.js";
import type { ScheduleWeekFigures } from "./schedule.js";
import { collectWarningItems } from "./warnings.js";
import { countText } from "../ui/german.js";
import { ops } from "../../core/api.js";

export interface ExportContext extends DashboardContext {
  monthLabel(key: string): string;
}

export interface ExportOption {
  key: string;
  title: string;
  description: string;
  context: string;
}

export const EXPORT_OPTIONS: readonly ExportOption[] = [
  { key: "month", title: "Monatsnachweis", description: "Excel-nahes Monatsblatt mit Tagesraster, Monatsabschluss und Signaturbereich.", context: "Aktueller Monat" },
  { key: "monthCompact", title: "Monatsnachweis kompakt", description: "Nur Kopf- und Monatsabschlussdaten ohne einzelne Tageszeilen.", context: "Aktueller Monat" },
  { key: "year", title: "Jahresauswertung", description: "Übersicht über Soll, Plan, Ist, Auszahlung und Saldo je Monat.", context: "Aktuelles Schuljahr" },
  { key: "workbook", title: "Tabelle (.xlsx)", description: "Für die Abrechnung und eigene Auswertungen: Datum, Zeiten und Stunden als Werte, Summen als Formeln.", context: "Monat oder Schuljahr" },
  { key: "bv", title: "Urlaub Betriebsvereinbarung", description: "Prüfung der Urlaubstage am Ferienanfang mit Soll/Ist-Abgleich.", context: "Aktuelles Schuljahr" },
  { key: "schedule", title: "Stundenplan", description: "Stundenplan mit Zeugnistagen und allen hinterlegten Betreuungszeiträumen.", context: "Aktuelles Schuljahr" },
  { key: "observations", title: "Verlaufsdokumentation", description: "Neutrale Verlaufsansicht der gespeicherten Beobachtungsbogen, Schülerperspektiven und Umfeldanalysen.", context: "Aktuelles Schuljahr" },
  { key: "selfReflection", title: "Mitarbeiter-Reflexion", description: "Private PDF-Übersicht der gespeicherten Fachkräfte- und Resilienz-Reflexionen.", context: "Nicht schuljahresgebunden" },
  { key: "help", title: "Berechnungsgrundlage", description: "Anleitung, Quellen, Rechenlogik und bewusste Unterschiede zur Excel.", context: "Allgemein" },
];

const YEAR_COLUMNS = ["Vertrag-Soll", "Planzeit", "Ist", "ausbezahlt", "Saldo Monat", "Saldo gesamt", "Urlaub", "Krank",
  "SK/SbA", "Vertretung", "DB", "Fahrzeit", "Sonstiges"];

let context: ExportContext | null = null;

function schoolYearText(): string {
  const year = currentState().schoolYearStart;
  return `${year}/${year + 1}`;
}

// Always the current profile, and the day of printing.
export function printPerson(): PrintPerson {
  const profile = (currentState().profile ?? {}) as { firstName?: string; lastName?: string; students?: { name?: string }[] };
  const name = [profile.firstName, profile.lastName].map((part) => (part ?? "").trim()).filter(Boolean).join(" ");
  const students = (profile.students ?? []).map((student) => (student.name ?? "").trim()).filter(Boolean).join(", ");
  return { name, studentNames: students, today: engine().run(ops.formatDate(systemClock().today)) };
}

// The last name names the files; "2026-2027" the school year in them.
function lastName(): string {
  return ((currentState().profile as { lastName?: string } | undefined)?.lastName ?? "").trim();
}

export function schoolYearFileText(): string {
  const year = currentState().schoolYearStart;
  return `${year}-${year + 1}`;
}

// "2026-09" for the selected month of the school year.
function monthFileText(key: string): string {
  const row = engine().run(ops.monthSequence()).find((candidate) => candidate.key === key);
  if (!row) return "";
  return `${currentState().schoolYearStart + row.yearOffset}-${String(row.month).padStart(2, "0")}`;
}

const yearFile = (kind: string) => () => documentFileName(kind, schoolYearFileText(), lastName());

function warningsBox(warnings: string[]): TemplateResult | typeof nothing {
  if (warnings.length === 0) return nothing;
  return html`<section class="print-warnings">${warnings.map((text) => html`<p>${text}</p>`)}</section>`;
}

function monthDocument(includeDays: boolean): TemplateResult {
  const figures = store.run(ops.monthSheetFigures(context!.activeMonth()));
  return html`${renderMonthSheet(figures, { includeDays })}${warningsBox(figures.warnings)}`;
}

function yearDocument(): TemplateResult {
  const figures = dashboardFigures(context!.activeMonth());
  return html`${renderPrintHeader("Jahresauswertung", `Schuljahr ${schoolYearText()}`, printPerson())}
    ${printTiles([
      ...figures.yearPrintTiles,
      { label: "Urlaubsanspruch", value: figures.profile.vacationDays },
      { label: "Standard-Vertragsstunden", value: figures.profile.contractHours },
      { label: "Standard-Arbeitstage", value: figures.profile.workDays },
    ])}
    <table class="print-table">
      <thead><tr><th scope="col">Monat</th>${YEAR_COLUMNS.map((column) => html`<th scope="col">${column}</th>`)}</tr></thead>
      <tbody>${figures.rows.map(
        (row) => html`<tr><th scope="row">${row.label}</th>${YEAR_COLUMNS.map(
          (column) => html`<td class=${row.signs[column] ?? ""}>${row.cells[column]}</td>`,
        )}</tr>`,
      )}</tbody>
    </table>`;
}

function bvDocument(): TemplateResult {
  const bv = dashboardFigures(context!.activeMonth()).bv;
  return html`${renderPrintHeader("Urlaubsprüfung nach Betriebsvereinbarung", `Schuljahr ${schoolYearText()}`, printPerson())}
    ${printTiles(bv.tiles)}
    <table class="print-table">
      <thead><tr><th scope="col">Ferienblock</th><th scope="col">Status</th><th scope="col">Soll</th><th scope="col">Ist</th></tr></thead>
      <tbody>${bv.rules.map(
        (rule) => html`<tr><th scope="row">${rule.label}</th><td>${rule.statusText}</td><td>${rule.expected}</td><td>${rule.actual}</td></tr>`,
      )}</tbody>
    </table>`;
}

interface Period {
  id: string;
  label?: string;
  validFrom?: string;
  validTo?: string;
  children?: { id: string; preLeadMinutes?: number; postLeadMinutes?: number }[];
}

function weekTable(title: string, week: ScheduleWeekFigures): TemplateResult {
  return html`<table class="print-table week-table">
    <thead>
      <tr><th colspan="6" scope="colgroup">${title} · ${week.hoursText}</th></tr>
      <tr>${["Tag", "Von", "Bis", "Pause", "Dauer", "Hinweis"].map((column) => html`<th scope="col">${column}</th>`)}</tr>
    </thead>
    <tbody>${week.rows.map((row) => {
      const from = row.inherited ? row.placeholderFrom : row.from;
      const to = row.inherited ? row.placeholderTo : row.to;
      return html`<tr><th scope="row">${row.weekday}</th><td>${from}</td><td>${to}</td>
        <td>${row.pauseMinutes === null ? "" : `${row.pauseMinutes} min`}</td><td>${from && to ? row.hoursText : ""}</td>
        <td>${row.inherited ? "wie andere Woche" : ""}</td></tr>`;
    })}</tbody>
  </table>`;
}

function scheduleDocument(): TemplateResult {
  const state = currentState();
  const periods = (state.schedulePeriods as Period[] | undefined) ?? [];
  const certificates = store.run(ops.computeCertificateDays());
  const figures = store.runAll(periods.map((period) => ops.scheduleEditorFigures(period)));
  const dates = engine().runAll([
    ...certificates.slice(0, 2).map((day) => ops.formatDate(day.date)),
    ...periods.flatMap((period) => [ops.formatDate(period.validFrom ?? ""), ops.formatDate(period.validTo ?? "")]),
  ]);
  const certificateDates = dates.slice(0, Math.min(2, certificates.length));
  const periodDates = dates.slice(certificateDates.length);
  const endTime = typeof state.certificateEndTime === "string" && state.certificateEndTime ? state.certificateEndTime : "10:40";
  return html`${renderPrintHeader("Stundenplan", `Schuljahr ${schoolYearText()}`, printPerson())}
    ${printTiles([
      { label: "Zeugnistag Halbjahr", value: certificateDates[0] ?? "" },
      { label: "Zeugnistag Sommer", value: certificateDates[1] ?? "" },
      { label: "Ende Zeugnistag", value: endTime },
      { label: "Zeiträume", value: String(periods.length) },
    ])}
    ${periods.map((period, index) => {
      const children = figures[index]?.children ?? [];
      return html`<section class="print-period">
        <h2>${period.label || "Stundenplan"}</h2>
        <p>${periodDates[index * 2]} - ${periodDates[index * 2 + 1]}</p>
        ${children.map((child) => {
          const stored = period.children?.find((candidate) => candidate.id === child.id);
          return html`<div class="print-child">
            <h3>${child.name || "Kind"}</h3>
            <p>Vorlauf ${stored?.preLeadMinutes ?? 0} min · Nachlauf ${stored?.postLeadMinutes ?? 0} min</p>
            <div class="print-weeks">${weekTable("Gerade Woche", child.evenWeek)}${weekTable("Ungerade Woche", child.oddWeek)}</div>
          </div>`;
        })}
      </section>`;
    })}`;
}

registerPrintDocument("month", () => monthDocument(true),
  () => documentFileName("Monatsnachweis", monthFileText(context!.activeMonth()), lastName()));

/** The selected month's sheet as a PDF file or into the print dialog, from any view. */
export function printMonthSheet(ctx: ExportContext, mode: PrintMode = "print"): void {
  context = ctx;
  void printExport("month", mode);
}
registerPrintDocument("monthCompact", () => monthDocument(false),
  () => documentFileName("Monatsnachweis-kompakt", monthFileText(context!.activeMonth()), lastName()));
registerPrintDocument("year", yearDocument, yearFile("Jahresauswertung"));
registerPrintDocument("bv", bvDocument, yearFile("Urlaub-BV"));
registerPrintDocument("schedule", scheduleDocument, yearFile("Stundenplan"));

// The spreadsheets: the month as one sheet; the school year as its overview and a sheet per month.
function workbookOf(scope: WorkbookScope): { sheets: Sheet[]; fileName: string } {
  const key = context!.activeMonth();
  if (scope === "month") {
    return {
      sheets: [monthSheet(store.run(ops.monthWorkbookFigures(key)))],
      fileName: workbookFileName("Monatsnachweis", monthFileText(key), lastName()),
    };
  }
  const figures = store.run(ops.schoolYearWorkbookFigures());
  const person = printPerson();
  const subtitle = [person.name && `Name: ${person.name}`, person.studentNames && `Bezeichnung / Pseudonym: ${person.studentNames}`,
    `Stand: ${person.today}`].filter(Boolean).join(" · ");
  return {
    sheets: [schoolYearSheet(figures, `Jahresauswertung · Schuljahr ${schoolYearText()}`, subtitle), ...figures.months.map(monthSheet)],
    fileName: workbookFileName("Jahresauswertung", schoolYearFileText(), lastName()),
  };
}

async function writeWorkbook(scope: WorkbookScope): Promise<void> {
  try {
    const { sheets, fileName } = workbookOf(scope);
    await saveWorkbook(sheets, fileName);
    setStatus(`Tabelle erstellt: ${fileName}`);
  } catch {
    setStatus("Die Tabelle konnte nicht erstellt werden. Bitte erneut versuchen.");
  }
}

/** The selected month as a spreadsheet file, from the month view. */
export function saveMonthWorkbook(ctx: ExportContext): void {
  context = ctx;
  void writeWorkbook("month");
}

type WorkbookScope = "month" | "schoolYear";
let workbookScope: WorkbookScope = "month";

function workbookCard(option: ExportOption, redraw: () => void): TemplateResult {
  const choice = (scope: WorkbookScope, label: string) => html`<label class="check">
    <input type="radio" name="workbookScope" value=${scope} .checked=${workbookScope === scope}
      @change=${() => { workbookScope = scope; redraw(); }}>${label}</label>`;
  return html`<h3>${option.title}</h3>
    <fieldset class="choice-group">
      <legend>Umfang</legend>
      ${choice("month", `Monat: ${context!.monthLabel(context!.activeMonth())}`)}
      ${choice("schoolYear", `Schuljahr ${schoolYearText()}`)}
    </fieldset>
    <p>${option.description}</p>
    <div class="button-row"><button type="button" class="primary export-workbook" @click=${() => void writeWorkbook(workbookScope)}>Tabelle speichern</button></div>`;
}

// The workspaces draw their own cards, with their own selection and their own reasons to disable the button.
type ExportCard = (option: ExportOption, redraw: () => void) => TemplateResult;
const customCards = new Map<string, ExportCard>();
export function registerExportCard(key: string, draw: ExportCard): void {
  customCards.set(key, draw);
}

registerExportCard("workbook", workbookCard);

function contextLabel(option: ExportOption, ctx: ExportContext): string {
  if (option.key === "month" || option.key === "monthCompact") return `${option.context}: ${ctx.monthLabel(ctx.activeMonth())}`;
  if (option.context === "Aktuelles Schuljahr") return `${option.context}: ${schoolYearText()}`;
  return option.context;
}

export function renderExportPage(ctx: ExportContext): void {
  context = ctx;
  const key = ctx.activeMonth();
  const items = collectWarningItems(ctx.dataRevision());
  const monthOpen = items.filter((item) => item.monthKey === key).length;
  const closed = (currentState().monthSettings as Record<string, { closed?: boolean }> | undefined)?.[key]?.closed === true;
  const markers: [boolean, string][] = [
    [monthOpen === 0, monthOpen === 0 ? "Monat ohne offene Hinweise" : `${countText(monthOpen, "offener Punkt", "offene Punkte")} im Monat`],
    [closed, closed ? "Monat abgeschlossen" : "Monat noch offen"],
    [items.length === 0, items.length === 0 ? "Schuljahr ohne offene Warnungen" : `${countText(items.length, "offener Punkt", "offene Punkte")} im Schuljahr`],
  ];
  render(
    html`<ul class="readiness-strip" aria-label="Bereitschaft">
        ${markers.map(([ok, text]) => html`<li class=${ok ? "ok" : "warn"}>${text}</li>`)}
      </ul>
      ${items.length > 0
        ? html`<p class="hint">Vor dem Export empfiehlt sich ein Blick in die Warnungsseite. Der PDF-Export bleibt trotzdem für die private Kontrolle möglich.</p>`
        : nothing}
      <div class="export-cards">
        ${EXPORT_OPTIONS.map((option) => {
          const custom = customCards.get(option.key);
          if (custom) return html`<article class="export-card" data-export=${option.key}>${custom(option, () => renderExportPage(ctx))}</article>`;
          return html`<article class="export-card" data-export=${option.key}>
            <h3>${option.title}</h3>
            <p class="export-context">${contextLabel(option, ctx)}</p>
            <p>${option.description}</p>
            ${printButtons(option.key)}
          </article>`;
        })}
      </div>`,
    byId("exportContent"),
  );
}
