// The spreadsheet export: the engine's month and school-year figures laid out as workbook sheets. Dates are
// dates, times are times and hours are numbers, so the office can sum and filter them; the sums are formulas
// over their rows. The number formats are the spreadsheet's own, so a German spreadsheet shows "7,50".

import type { MonthWorkbookFigures, SchoolYearWorkbookFigures } from "../../core/api.js";
import type { Cell, CellObject, Row, Sheet } from "../../vendor/write-excel-file.js";
import { loadSpreadsheetWriter } from "../../spreadsheet-writer.js";
import { offerDownload } from "./download.js";

const HOURS = "#,##0.00";
const WHOLE = "0";
const DATE = "dd.mm.yyyy";
const TIME = "hh:mm";

const HEADER_FILL = "#E4EBF2";
// Rows above the column headings: the title and the line under it. The headings stay in view when scrolling.
const TITLE_ROWS = 2;
const FIRST_DATA_ROW = TITLE_ROWS + 2;

type Figure = MonthWorkbookFigures["figures"][number];
type YearRow = SchoolYearWorkbookFigures["rows"][number];
type YearFigure = { [K in keyof YearRow]: YearRow[K] extends number ? K : never }[keyof YearRow];

function text(value: string, style: Partial<CellObject> = {}): Cell {
  return value === "" ? null : { value, type: String, ...style };
}

// A column heading; over numbers it stands right, as they do.
function heading(value: string, align: "left" | "right" = "left"): Cell {
  return { value, type: String, fontWeight: "bold", backgroundColor: HEADER_FILL, borderStyle: "thin", borderColor: "#9AA8B6", align };
}

function number(value: number | null, format: string): Cell {
  return value === null ? null : { value, type: Number, format };
}

function formula(expression: string, format: string): Cell {
  return { value: expression, type: "Formula", format };
}

// "2026-09-01" as the spreadsheet's date of that day (the writer counts days from UTC midnight).
function date(iso: string): Cell {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!match) return null;
  return { value: new Date(Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]))), type: Date, format: DATE };
}

// "07:35" as a time of day: the fraction of the day a spreadsheet stores.
function time(value: string): Cell {
  const match = /^(\d{2}):(\d{2})$/.exec(value);
  if (!match) return text(value);
  return { value: (Number(match[1]) * 60 + Number(match[2])) / 1440, type: Number, format: TIME };
}

function titleRows(title: string, subtitle: string): Row[] {
  return [[{ value: title, type: String, fontWeight: "bold", fontSize: 13 }], [text(subtitle)]];
}

function sumOf(column: string, rowCount: number, format: string): Cell {
  if (rowCount === 0) return number(0, format);
  return formula(`SUM(${column}${FIRST_DATA_ROW}:${column}${FIRST_DATA_ROW + rowCount - 1})`, format);
}

const MONTH_COLUMNS: readonly { heading: string; width: number; align?: "right" }[] = [
  { heading: "Datum", width: 11 },
  { heading: "Tag", width: 5 },
  { heading: "Zuordnung", width: 22 },
  { heading: "Von", width: 10, align: "right" },
  { heading: "Bis", width: 7, align: "right" },
  { heading: "Pause (min)", width: 11, align: "right" },
  { heading: "Stunden", width: 9, align: "right" },
  { heading: "Plan-Std.", width: 10, align: "right" },
  { heading: "Ist Tag", width: 9, align: "right" },
  { heading: "Abweichung", width: 11, align: "right" },
  { heading: "Tätigkeit", width: 22 },
  { heading: "Notiz", width: 22 },
];
// The columns a figure of the footer may be the sum of.
const TOTAL_COLUMNS: Record<Exclude<Figure["total"], "">, string> = { planHours: "H", actualHours: "I" };

function figureCell(figure: Figure, sumRow: number): Cell {
  if (figure.total !== "") return formula(`${TOTAL_COLUMNS[figure.total]}${sumRow}`, HOURS);
  if (figure.kind === "date") return date(figure.date);
  return number(figure.value, figure.kind === "hours" ? HOURS : WHOLE);
}

export function monthSheet(figures: MonthWorkbookFigures): Sheet {
  const subtitle = `Bezeichnung / Pseudonym: ${figures.studentNames}${figures.closed ? " · Monat abgeschlossen" : ""}`;
  const data: Row[] = [...titleRows(`${figures.title} · ${figures.sheetName}`, subtitle), MONTH_COLUMNS.map((column) => heading(column.heading, column.align))];
  figures.rows.forEach((row, index) => {
    const at = FIRST_DATA_ROW + index;
    data.push([
      date(row.date),
      text(row.weekday),
      text(row.assignment),
      time(row.from),
      time(row.to),
      number(row.pauseMinutes, WHOLE),
      number(row.hours, HOURS),
      number(row.planHours, HOURS),
      number(row.actualHours, HOURS),
      row.planHours === null ? null : formula(`I${at}-H${at}`, HOURS),
      text(row.activity),
      text(row.note),
    ]);
  });
  const count = figures.rows.length;
  const sumRow = FIRST_DATA_ROW + count;
  data.push([
    { value: "Summe", type: String, fontWeight: "bold" }, null, null, null, null,
    sumOf("F", count, WHOLE), sumOf("G", count, HOURS), sumOf("H", count, HOURS), sumOf("I", count, HOURS), sumOf("J", count, HOURS),
  ]);
  data.push([]);
  data.push([heading("Monatswerte"), null, null, heading("Wert", "right")]);
  for (const figure of figures.figures) data.push([text(figure.label), null, null, figureCell(figure, sumRow)]);
  return {
    data,
    sheet: figures.sheetName,
    columns: MONTH_COLUMNS.map((column) => ({ width: column.width })),
    stickyRowsCount: TITLE_ROWS + 1,
    orientation: "landscape",
  };
}

const YEAR_COLUMNS: readonly { heading: string; field: YearFigure; format: string; summed: boolean }[] = [
  { heading: "Vertrag-Soll", field: "contractTargetHours", format: HOURS, summed: true },
  { heading: "Planzeit", field: "planHours", format: HOURS, summed: true },
  { heading: "Ist", field: "actualHours", format: HOURS, summed: true },
  { heading: "ausbezahlt", field: "paidPlusHours", format: HOURS, summed: true },
  { heading: "Saldo Monat", field: "monthSaldo", format: HOURS, summed: true },
  // A running balance: its last row is the year's, a sum would count it again and again.
  { heading: "Saldo gesamt", field: "cumulativeSaldo", format: HOURS, summed: false },
  { heading: "Urlaub", field: "vacationDays", format: WHOLE, summed: true },
  { heading: "Krank", field: "sickDays", format: WHOLE, summed: true },
  { heading: "SK/SbA", field: "studentAbsenceDays", format: WHOLE, summed: true },
  { heading: "Vertretung", field: "substitutionDays", format: WHOLE, summed: true },
  { heading: "DB", field: "dbHours", format: HOURS, summed: true },
  { heading: "Fahrzeit", field: "travelHours", format: HOURS, summed: true },
  { heading: "Sonstiges", field: "otherHours", format: HOURS, summed: true },
];

const columnLetter = (index: number) => String.fromCharCode(65 + index);

export function schoolYearSheet(figures: SchoolYearWorkbookFigures, title: string, subtitle: string): Sheet {
  const data: Row[] = [
    ...titleRows(title, subtitle),
    [heading("Monat"), ...YEAR_COLUMNS.map((column) => heading(column.heading, "right")), heading("Abschluss")],
  ];
  for (const row of figures.rows) {
    data.push([text(row.label), ...YEAR_COLUMNS.map((column) => number(row[column.field], column.format)), text(row.closed ? "Ja" : "")]);
  }
  const count = figures.rows.length;
  data.push([
    { value: "Summe", type: String, fontWeight: "bold" },
    ...YEAR_COLUMNS.map((column, index) => (column.summed ? sumOf(columnLetter(index + 1), count, column.format) : null)),
  ]);
  return {
    data,
    sheet: "Schuljahr",
    columns: [{ width: 16 }, ...YEAR_COLUMNS.map((column) => ({ width: Math.max(9, column.heading.length + 1) })), { width: 10 }],
    stickyRowsCount: TITLE_ROWS + 1,
    orientation: "landscape",
  };
}

// How many characters of column width A4 landscape holds at full size, as LibreOffice prints the default
// font (Excel's is narrower, so its pages keep some room).
const PAGE_WIDTH_CHARACTERS = 105;

// Each sheet prints at the scale that puts all its columns on the width of the page.
const PRINT_SCALE = {
  files: {
    transform: {
      "xl/worksheets/sheet{id}.xml": {
        transformElementAttributes: (tag: string, attributes: Record<string, string | number>, _index: number | undefined, sheet: Pick<Sheet, "columns">) => {
          if (tag !== "pageSetup") return attributes;
          const width = (sheet.columns ?? []).reduce((sum, column) => sum + (column.width ?? 0), 0);
          return { ...attributes, scale: Math.max(10, Math.min(100, Math.floor((PAGE_WIDTH_CHARACTERS * 100) / width))) };
        },
      },
    },
  },
};

/** Writes the sheets into one workbook and offers it as a file. */
export async function saveWorkbook(sheets: Sheet[], fileName: string): Promise<void> {
  const write = await loadSpreadsheetWriter();
  const blob = await write(sheets, { fontFamily: "Calibri", fontSize: 11, features: [PRINT_SCALE] }).toBlob();
  offerDownload(blob, fileName);
}
