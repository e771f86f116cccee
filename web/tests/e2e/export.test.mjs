// The export page and its printouts: each document is prepared by the page's own print function (the print
// dialog call stubbed), printed to PDF by Chromium and read back with pdfinfo and pdftotext.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { OUTPUT_DIR, countPrintRequests, newPageWithState, printTitles, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { entry, octoberSample, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

// Prints one export card to a PDF file; answers its page sizes (points), its text, the text of each page,
// and the document's title while it printed (the browser proposes it as the file's name).
async function printToPdf(page, key) {
  const before = await page.evaluate(() => globalThis.printRequests);
  await page.locator(`[data-export="${key}"]`).getByRole("button", { name: "Drucken" }).click();
  await page.waitForFunction((n) => globalThis.printRequests > n, before);
  const titles = await printTitles(page);
  assert.equal(titles.after, "Arvelo");
  await mkdir(OUTPUT_DIR, { recursive: true });
  const file = join(OUTPUT_DIR, `print-${key}.pdf`);
  await writeFile(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  const info = execFileSync("pdfinfo", ["-l", "99", file], { encoding: "utf8" });
  const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => [Number(m[1]), Number(m[2])]);
  const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  const pages = text.split("\f").filter((part) => part.trim() !== "");
  return { sizes, text, pages, title: titles.during };
}

// The page that holds the signature lines also holds the month's figures: they never stand alone.
function signaturesWithFigures(pages) {
  const signed = pages.filter((part) => part.includes("Datum, Mitarbeiter/in"));
  return signed.length === 1 && /Monatsrechnung/.test(signed[0]) && /Deckblatt/.test(signed[0]);
}

const isA4Landscape = ([width, height]) => Math.abs(width - 841.89) < 2 && Math.abs(height - 595.28) < 2;

test("the export page and the five time-sheet printouts", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({
      entries: {
        oktober: octoberSample(),
      },
    }),
    { at: new Date("2026-11-02T10:00:00") },
  );
  await countPrintRequests(page);
  // October closed in order; afterwards the profile's name changes.
  await page.click(".nav-button[data-view=month]");
  for (const key of ["august", "september", "oktober"]) {
    await page.selectOption("#monthSelect", key);
    await page.click("#monthClosed");
    await page.waitForSelector("#monthClosed[aria-pressed=true]");
  }
  const actual = await page.evaluate(() =>
    globalThis.arvelo.engine().call("formatHours", [globalThis.arvelo.store().call("computeMonth", ["oktober"]).actualHours]),
  );
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").fill("Berta");

  await page.click(".nav-button[data-view=export]");
  const strip = await page.locator("#exportContent .readiness-strip li").allTextContents();
  assert.match(strip[0], /^\d+ offene Punkte im Monat$/);
  assert.equal(strip[1], "Monat abgeschlossen");
  assert.match(strip[2], /^\d+ offene Punkte im Schuljahr$/);
  assert.match(await page.textContent("#exportContent"), /Vor dem Export empfiehlt sich ein Blick in die Warnungsseite\./);
  assert.equal(await page.textContent('[data-export="month"] .export-context'), "Aktueller Monat: Oktober 2026");
  assert.equal(await page.textContent('[data-export="year"] .export-context'), "Aktuelles Schuljahr: 2026/2027");
  // Without a saved reflection its card says so and cannot print; the calculation basis always can.
  assert.equal(await page.locator('[data-export="selfReflection"] .export-pdf').isDisabled(), true);
  assert.equal(await page.locator('[data-export="selfReflection"] .export-print').isDisabled(), true);
  assert.equal(await page.textContent('[data-export="selfReflection"] .hint'), "Bitte zuerst eine Mitarbeiter-Reflexion speichern.");
  assert.equal(await page.locator('[data-export="help"] .export-print').isDisabled(), false);
  // The history of observations is there for the first child.
  assert.equal(await page.textContent('[data-export="observations"] .export-context'),
    "Pädagogische Erhebungen · Schuljahr: 2026/2027 · Person: AB");
  assert.equal(await page.locator('[data-export="observations"] .export-print').isDisabled(), false);
  assert.deepEqual(await seriousAxeViolations(page, "#exportView"), []);
  await screenshot(page, "export.png");

  // The closed month prints what closing froze: the old name, the day grid, the month's figures.
  const month = await printToPdf(page, "month");
  assert.ok(month.sizes.length >= 2 && month.sizes.every(isA4Landscape), JSON.stringify(month.sizes));
  assert.equal(month.title, "Monatsnachweis_2026-10_Berg");
  // The closed month's title and cover name the person it was closed for.
  assert.match(month.text, /Stundennachweis Anna Berg/);
  assert.match(month.text, /Deckblatt Anna Berg/);
  assert.doesNotMatch(month.text, /Reriza|Varirizerovidizo/);
  assert.ok(signaturesWithFigures(month.pages), month.pages.map((part) => part.slice(-400)).join("\n----\n"));
  assert.doesNotMatch(month.text, /Berta/);
  assert.match(month.text, /Zuordnung/);
  assert.match(month.text, /6\.10\.2026[\s\S]*14:00\s+16:30/);
  assert.match(month.text, new RegExp(`Ist-Stunden\\s+${actual.replace(",", "\\,")}`));
  assert.match(month.text, /Herbstferien: nach Betriebsvereinbarung erwartet/);

  const compact = await printToPdf(page, "monthCompact");
  assert.equal(compact.title, "Monatsnachweis-kompakt_2026-10_Berg");
  assert.ok(compact.sizes.length >= 1 && compact.sizes.every(isA4Landscape));
  assert.ok(signaturesWithFigures(compact.pages));
  assert.match(compact.text, /Monatsrechnung/);
  assert.doesNotMatch(compact.text, /Zuordnung/);
  assert.doesNotMatch(compact.text, /14:00\s+16:30/);

  const year = await printToPdf(page, "year");
  assert.equal(year.title, "Jahresauswertung_2026-2027_Berg");
  assert.ok(year.sizes.every(isA4Landscape));
  // Printed in November, the year's end balance is a forecast, and the balance up to November stands beside it.
  const yearTiles = await page.locator("#printView .print-tile").evaluateAll((all) =>
    all.map((tile) => [tile.querySelector("span").textContent, tile.querySelector("strong").textContent]),
  );
  assert.deepEqual(yearTiles.slice(0, 2).map(([label]) => label), ["Saldo gesamt · Prognose zum Schuljahresende", "Saldo bis November 2026"]);
  assert.match(year.text, new RegExp(`November 2026(\\s+\\S+ h){5}\\s+${yearTiles[1][1].replace(".", "\\.").replace(",", "\\,")}`));
  assert.match(year.text, /Jahresauswertung/);
  assert.match(year.text, /Schuljahr 2026\/2027/);
  assert.match(year.text, /Berta Berg/);
  assert.match(year.text, /Stand\s+2\.11\.2026/);
  assert.match(year.text, new RegExp(`Oktober 2026\\s+[\\d,]+ h\\s+[\\d,]+ h\\s+${actual.replace(",", "\\,")}`));

  const bv = await printToPdf(page, "bv");
  assert.equal(bv.title, "Urlaub-BV_2026-2027_Berg");
  assert.ok(bv.sizes.every(isA4Landscape));
  assert.match(bv.text, /Urlaubsprüfung nach Betriebsvereinbarung/);
  const tiles = await page.locator("#printView .print-tile").evaluateAll((all) =>
    all.map((tile) => [tile.querySelector("span").textContent, tile.querySelector("strong").textContent]),
  );
  assert.deepEqual(tiles.slice(0, 4), [["Anspruch", "30 Tage"], ["Ferienurlaub erwartet", "30 Tage"], ["Ferienurlaub eingetragen", "1 Tag"], ["fehlend", "29 Tage"]]);
  assert.match(bv.text, /Ferienblock\s+Status\s+Soll\s+Ist/);
  assert.match(bv.text, /Herbstferien\s+abweichend|Herbstferien\s+fehlt|Herbstferien\s+OK/);

  const schedule = await printToPdf(page, "schedule");
  assert.equal(schedule.title, "Stundenplan_2026-2027_Berg");
  assert.ok(schedule.sizes.every(isA4Landscape));
  assert.match(schedule.text, /Stundenplan 1/);
  assert.match(schedule.text, /Gerade Woche · 25,00 h/);
  assert.match(schedule.text, /Mo\s+08:00\s+13:00/);
  assert.match(schedule.text, /Zeugnistag Halbjahr/);
  await page.close();
});
