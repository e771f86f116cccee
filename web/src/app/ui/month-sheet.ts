// The month sheet ("Monatsblatt"): the printable time sheet of one month. Every text comes ready from the
// engine (monthSheetFigures); this template only lays it out, so screen and paper show the same sheet.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import type { MonthSheetFigures, Sign } from "../../core/api.js";

// The engine's shapes of the sheet, named as this template uses them.
export type MonthSheetSign = Sign;
export type MonthSheetHeader = MonthSheetFigures["header"];
export type MonthSheetDay = MonthSheetFigures["days"][number];
/** Cells of a day row: von, bis, Pause, Dauer, Tätigkeit, Zuordnung. */
export type MonthSheetRow = MonthSheetDay["rows"][number];
// A calendar day as the engine describes it for the month view and the sheet alike.
export type MonthDay = Omit<MonthSheetDay, "rows">;
export type MonthSheetLine = MonthSheetFigures["cover"][number];
export type MonthSheetAccountLine = MonthSheetFigures["account"][number];
export type { MonthSheetFigures };

const DAY_COLUMNS = ["Datum", "Tag", "von", "bis", "Pause", "Dauer", "Tätigkeit", "Zuordnung"];
// Classes of the six entry cells, in column order.
const CELL_CLASSES = ["time", "time", "number", "number", "text", "text"];

function signClass(sign: MonthSheetSign): string {
  return sign ? ` ${sign}` : "";
}

// The weekend, holiday and vacation marks as classes; the stylesheet ranks vacation over holiday over weekend.
export function dayMarkClasses(day: MonthDay): string {
  const marks = [day.weekend && "day-weekend", day.holiday && "day-holiday", day.vacation && "day-vacation"];
  return marks.filter(Boolean).join(" ");
}

function headerBlock(header: MonthSheetHeader): TemplateResult {
  const line = (label: string, value: string, sideLabel: string, sideValue: string) =>
    html`<tr>
      <th scope="row">${label}</th>
      <td>${value}</td>
      <th scope="row">${sideLabel}</th>
      <td>${sideValue}</td>
    </tr>`;
  return html`<table class="month-sheet-header">
    <tbody>
      ${line("Name:", header.name, "Vertragl. Std./Woche", header.contractHoursLabel)}
      ${line("Bezeichnung / Pseudonym:", header.studentNames, "Arbeitstage/Woche", header.workDaysLabel)}
      ${line("Monat:", header.monthName, "Jahr", header.year)}
    </tbody>
  </table>`;
}

function dayBlock(day: MonthSheetDay): TemplateResult {
  const marks = dayMarkClasses(day);
  const span = day.rows.length;
  return html`<tbody class="month-sheet-day" data-sheet-day=${day.date}>
    ${day.rows.map(
      (cells, index) => html`<tr class=${marks}>
        ${index === 0
          ? html`<th scope="rowgroup" rowspan=${span} class="month-sheet-date">
                <strong>${day.dateText}</strong>
                <span class="month-sheet-day-line">Ist ${day.actualText}</span>
                <span class="month-sheet-day-line${signClass(day.deviationSign)}">Abw. Plan ${day.deviationText}</span>
              </th>
              <td rowspan=${span} class="month-sheet-weekday">${day.weekday}</td>`
          : nothing}
        ${cells.map((cell, column) => html`<td class=${CELL_CLASSES[column]!}>${cell}</td>`)}
      </tr>`,
    )}
  </tbody>`;
}

function dayGrid(days: MonthSheetDay[]): TemplateResult {
  return html`<table class="month-sheet-days">
    <thead>
      <tr>
        ${DAY_COLUMNS.map((column) => html`<th scope="col">${column}</th>`)}
      </tr>
    </thead>
    ${days.map(dayBlock)}
  </table>`;
}

function summaryTable(
  title: string,
  lines: Array<MonthSheetLine & { sign?: MonthSheetSign }>,
  kind: string,
): TemplateResult {
  return html`<table class=${`month-sheet-summary ${kind}`}>
    <caption>${title}</caption>
    <tbody>
      ${lines.map(
        (line) => html`<tr>
          <th scope="row">${line.label}</th>
          <td class=${`value${signClass(line.sign ?? "")}`}>${line.value}</td>
        </tr>`,
      )}
    </tbody>
  </table>`;
}

function signature(caption: string): TemplateResult {
  return html`<div class="month-sheet-signature">
    <span class="month-sheet-signature-line"></span>
    <span class="month-sheet-signature-caption">${caption}</span>
  </div>`;
}

export function renderMonthSheet(figures: MonthSheetFigures, options: { includeDays?: boolean } = {}): TemplateResult {
  const includeDays = options.includeDays ?? true;
  return html`<article class="month-sheet">
    <h2 class="month-sheet-title">${figures.title}</h2>
    ${headerBlock(figures.header)}
    ${includeDays ? dayGrid(figures.days) : nothing}
    <div class="month-sheet-closing">
      <div class="month-sheet-footer">
        ${summaryTable(figures.coverTitle, figures.cover, "month-sheet-cover")}
        ${summaryTable("Monatsrechnung", figures.account, "month-sheet-account")}
        ${summaryTable("Abwesenheiten und Prüfwerte", figures.absences, "month-sheet-absences")}
      </div>
      <div class="month-sheet-signatures">
        ${signature("Datum, Mitarbeiter/in")} ${signature("Datum, Abrechnungsstelle/Leitung")}
      </div>
    </div>
  </article>`;
}
