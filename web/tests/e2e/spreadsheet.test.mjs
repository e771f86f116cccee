// The spreadsheet export in Debian's Chromium: the month and the school year downloaded as .xlsx files, opened
// and recalculated by LibreOffice, and read back with openpyxl. Every figure must be the engine's.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFile, mkdir, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { OUTPUT_DIR, expectStatus, newPageWithState, recordStatusLine, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { entry, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const READER = join(dirname(fileURLToPath(import.meta.url)), "read_workbook.py");
const shared = useServerAndBrowser({ before, after });

// LibreOffice opens the file (no repair), recalculates its formulas and saves a copy; openpyxl reads both.
async function readWorkbook(file) {
  const work = await mkdtemp(join(tmpdir(), "arvelo-xlsx-"));
  try {
    const converted = join(work, "recalculated");
    execFileSync("soffice", [`-env:UserInstallation=file://${work}/profile`, "--headless", "--calc", "--convert-to", "xlsx",
      "--outdir", converted, file], { stdio: "pipe", timeout: 120000 });
    const text = execFileSync("/usr/bin/python3", [READER, file, join(converted, basename(file))], { encoding: "utf8" });
    return JSON.parse(text).sheets;
  } finally {
    await rm(work, { recursive: true, force: true });
  }
}

async function download(page, click, name) {
  const [file] = await Promise.all([page.waitForEvent("download"), click()]);
  assert.equal(file.suggestedFilename(), name);
  await expectStatus(page, `Tabelle erstellt: ${name}`);
  await mkdir(OUTPUT_DIR, { recursive: true });
  const path = join(OUTPUT_DIR, name);
  await copyFile(await file.path(), path);
  return readWorkbook(path);
}

const round2 = (value) => Math.round(value * 100) / 100;
const rowStarting = (sheet, label) => sheet.rows.find((row) => row[0]?.value === label);
const cellAt = (sheet, address) => {
  const column = address.charCodeAt(0) - 65;
  return sheet.rows[Number(address.slice(1)) - 1][column];
};

// October with odd minutes, two entries on one day and a Saturday; August and September are closed.
const october = [
  entry("2026-10-05", "Schulassistenz", "08:07", "13:41"),
  entry("2026-10-06", "Schulassistenz", "07:53", "13:00"),
  entry("2026-10-06", "DB", "14:00", "15:17"),
  entry("2026-10-12", "Urlaub"),
  entry("2026-10-17", "Sonstiges", "09:00", "10:10"),
];

function checkMonthSheet(sheet, month, cumulativeSaldo) {
  assert.equal(sheet.name, month.label);
  assert.equal(sheet.frozen, "A4", "title, subtitle and column headings stay in view");
  assert.equal(sheet.orientation, "landscape");
  assert.equal(Number(sheet.paperSize), 9, "A4");
  assert.equal(Object.keys(sheet.widths).length, 12);
  assert.deepEqual(sheet.rows[2].map((cell) => cell?.value), ["Datum", "Tag", "Zuordnung", "Von", "Bis", "Pause (min)", "Stunden",
    "Plan-Std.", "Ist Tag", "Abweichung", "Tätigkeit", "Notiz"]);

  const sumIndex = sheet.rows.findIndex((row) => row[0]?.value === "Summe");
  const data = sheet.rows.slice(3, sumIndex);
  // One row per entry, typed: dates as dates, times as times, hours as numbers; the deviation a formula.
  const withEntry = data.filter((row) => row[2] !== null);
  assert.equal(withEntry.length, month.entries.length);
  for (const [index, row] of withEntry.entries()) {
    const stored = month.entries[index];
    assert.deepEqual(row[0], { type: "date", value: stored.date, format: "dd.mm.yyyy" });
    assert.equal(row[2].value, stored.assignment);
    if (stored.from) assert.deepEqual(row[3], { type: "time", value: stored.from, format: "hh:mm" });
    assert.equal(row[6].type, "number");
    assert.equal(row[6].value, stored.hours);
  }
  for (const [index, row] of data.entries()) {
    if (row[7] === null) continue;
    const at = index + 4;
    assert.equal(row[9].formula, `I${at}-H${at}`);
    assert.equal(round2(row[9].value), round2(row[8].value - row[7].value));
  }

  // The sums are formulas, and LibreOffice's results are the engine's figures.
  const sums = sheet.rows[sumIndex];
  const last = sumIndex;
  const sumCase = [
    [6, "G", month.entries.reduce((sum, item) => sum + item.hours, 0)],
    [7, "H", month.schedulePlanHours],
    [8, "I", month.actualHours],
    [9, "J", month.actualHours - month.schedulePlanHours],
  ];
  for (const [column, letter, expected] of sumCase) {
    // A month without a single row sums nothing: its sums are plain zeros.
    if (data.length === 0) assert.deepEqual(sums[column], { type: "number", value: 0, format: sums[column].format });
    else assert.equal(sums[column].formula, `SUM(${letter}4:${letter}${last})`);
    assert.equal(round2(sums[column].value), round2(expected), letter);
  }

  const figure = (label) => rowStarting(sheet, label)?.[3];
  const figureCases = [
    ["Soll-Stunden", month.contractTargetHours],
    ["ausbezahlte Plusstunden", month.paidPlusHours],
    ["Stundensaldo", month.monthSaldo],
    ["Stundensaldo gesamt", cumulativeSaldo],
    ["Schulassistenz mit Planzeit", month.planHours],
    ["Urlaub (Tage)", month.absenceDays.urlaub],
    ["Soll-Arbeitstage", month.accountingDates.length],
  ];
  for (const [label, expected] of figureCases) {
    assert.equal(figure(label).type, "number", label);
    assert.equal(round2(figure(label).value), round2(expected), label);
  }
  for (const [label, letter, expected] of [["Ist-Stunden", "I", month.actualHours], ["Summe Ist", "I", month.actualHours],
    ["Planzeit laut Stundenplan", "H", month.schedulePlanHours]]) {
    assert.equal(figure(label).formula, `${letter}${sumIndex + 1}`, label);
    assert.equal(round2(figure(label).value), round2(expected), label);
  }
  assert.equal(figure("Stundensaldo").format, "#,##0.00");
  if (month.accountingDates.length > 0) {
    assert.deepEqual(figure("von"), { type: "date", value: month.accountingDates[0], format: "dd.mm.yyyy" });
    assert.equal(figure("bis").value, month.accountingDates.at(-1));
  }
}

test("the month and the school year as spreadsheets, every figure the engine's", async () => {
  const page = await newPageWithState(shared, PASSWORD, record({ entries: { oktober: october } }), { at: new Date("2026-11-02T10:00:00") });
  await recordStatusLine(page);
  await page.click(".nav-button[data-view=month]");
  for (const key of ["august", "september"]) {
    await page.selectOption("#monthSelect", key);
    await page.click("#monthClosed");
    await page.waitForSelector("#monthClosed[aria-pressed=true]");
  }
  await page.selectOption("#monthSelect", "oktober");
  const engine = await page.evaluate(() => ({
    month: globalThis.arvelo.store().call("computeMonth", ["oktober"]),
    overview: globalThis.arvelo.store().call("computeOverview", []),
  }));
  const octoberRow = engine.overview.find((row) => row.key === "oktober");

  // The export page's card: the month first, as it opens; then the school year, chosen with the keyboard.
  await page.click(".nav-button[data-view=export]");
  const card = page.locator('[data-export="workbook"]');
  assert.equal(await card.getByLabel("Monat: Oktober 2026").isChecked(), true);
  await screenshot(page, "spreadsheet-export-card.png");
  assert.deepEqual(await seriousAxeViolations(page, '[data-export="workbook"]'), []);
  const monthBook = await download(page, () => card.getByRole("button", { name: "Tabelle speichern" }).click(), "Monatsnachweis_2026-10_Berg.xlsx");
  assert.deepEqual(monthBook.map((sheet) => sheet.name), ["Oktober 2026"]);
  checkMonthSheet(monthBook[0], engine.month, octoberRow.cumulativeSaldo);

  await card.getByLabel("Monat: Oktober 2026").focus();
  await page.keyboard.press("ArrowDown");
  assert.equal(await card.getByLabel("Schuljahr 2026/2027").isChecked(), true);
  const yearBook = await download(page, () => card.getByRole("button", { name: "Tabelle speichern" }).click(), "Jahresauswertung_2026-2027_Berg.xlsx");
  assert.deepEqual(yearBook.map((sheet) => sheet.name), ["Schuljahr", ...engine.overview.map((row) => row.label)]);

  const year = yearBook[0];
  assert.equal(year.frozen, "A4");
  const columns = [
    ["Vertrag-Soll", (row) => row.contractTargetHours, true],
    ["Planzeit", (row) => row.planHours, true],
    ["Ist", (row) => row.actualHours, true],
    ["ausbezahlt", (row) => row.paidPlusHours, true],
    ["Saldo Monat", (row) => row.monthSaldo, true],
    ["Saldo gesamt", (row) => row.cumulativeSaldo, false],
    ["Urlaub", (row) => row.absenceDays.urlaub, true],
    ["Krank", (row) => row.absenceDays.krank, true],
    ["SK/SbA", (row) => row.studentAbsenceDays, true],
    ["Vertretung", (row) => row.substitutionDays, true],
    ["DB", (row) => row.byAssignment.DB ?? 0, true],
    ["Fahrzeit", (row) => row.byAssignment.Fahrzeiten ?? 0, true],
    ["Sonstiges", (row) => row.byAssignment.Sonstiges ?? 0, true],
  ];
  assert.deepEqual(year.rows[2].map((cell) => cell?.value), ["Monat", ...columns.map(([name]) => name), "Abschluss"]);
  engine.overview.forEach((month, index) => {
    const row = year.rows[3 + index];
    assert.equal(row[0].value, month.label);
    assert.equal(row[columns.length + 1]?.value, month.closed ? "Ja" : undefined, month.key);
    columns.forEach(([name, value], column) => assert.equal(row[column + 1].value, value(month), `${month.key} ${name}`));
  });
  const sums = rowStarting(year, "Summe");
  const lastRow = 3 + engine.overview.length;
  columns.forEach(([name, value, summed], column) => {
    const cell = sums[column + 1];
    if (!summed) return assert.equal(cell, null, name);
    const letter = String.fromCharCode(66 + column);
    assert.equal(cell.formula, `SUM(${letter}4:${letter}${lastRow})`, name);
    assert.equal(round2(cell.value), round2(engine.overview.reduce((sum, month) => sum + value(month), 0)), name);
  });
  // Each month's sheet as the month export writes it; a closed month from its snapshot.
  for (const [index, month] of engine.overview.entries()) checkMonthSheet(yearBook[index + 1], month, month.cumulativeSaldo);
  assert.match(yearBook[2].rows[1][0].value, /Monat abgeschlossen/);

  // The month view offers the same file beside the month sheet.
  await page.click(".nav-button[data-view=month]");
  await page.getByRole("tab", { name: "Monatsblatt" }).click();
  const fromMonthView = await download(page, () => page.getByRole("button", { name: "Als Tabelle" }).click(), "Monatsnachweis_2026-10_Berg.xlsx");
  assert.deepEqual(fromMonthView, monthBook);
  await screenshot(page, "spreadsheet-month-view.png");
  await page.close();
});
