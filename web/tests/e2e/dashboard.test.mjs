// The dashboard and the warnings page as a user sees them, in Debian's Chromium, on stored records of
// 2026/2027 with the page's clock set by each test.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { newPageWithState, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { entry, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

const setupItem = (page, label) =>
  page.locator("#setupStatus li", { hasText: new RegExp(`^(OK|Prüfen) ${label}$`) }).locator("strong").textContent();
const navCount = async (page) => Number(await page.textContent("#warningsNavCount"));

test("tiles and year table against the engine, the vacation panel's first opening, a month link", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({ entries: { oktober: [entry("2026-10-01", "Schulassistenz", "08:00", "13:00"), entry("2026-10-02", "Krank")] } }),
    { at: new Date("2026-11-02T10:00:00") },
  );
  await page.selectOption("#monthSelect", "oktober");
  await page.click(".nav-button[data-view=dashboard]");
  const expected = await page.evaluate(() => {
    const row = globalThis.arvelo.store().call("computeOverview").find((r) => r.key === "oktober");
    const hours = (value) => globalThis.arvelo.engine().call("formatHours", [value]);
    return [row.cumulativeSaldo, row.monthSaldo, row.actualHours, row.contractTargetHours, row.planHours].map(hours);
  });
  const tiles = [];
  for (const id of ["metricTotalSaldo", "metricMonthSaldo", "metricActual", "metricTarget", "metricPlan"]) {
    tiles.push(await page.textContent(`#${id} strong`));
  }
  assert.deepEqual(tiles, expected);

  // Vacation days of the works agreement are missing: the panel opens by itself, once.
  const bv = page.locator("#dashboardBvPanel");
  assert.equal(await bv.evaluate((details) => details.open), true);
  assert.match(await bv.locator("summary").textContent(), /\d+ Tage fehlen/);
  assert.match(await bv.textContent(), /Herbstferien\s*fehlt/);
  assert.equal(await bv.getByRole("button", { name: /fehlende Tage eintragen$/ }).count(), 1);
  await bv.locator("summary").click();
  await page.click(".nav-button[data-view=month]");
  await page.click(".nav-button[data-view=dashboard]");
  assert.equal(await bv.evaluate((details) => details.open), false);

  // The year panel with its details; months after the active one are muted.
  await page.locator("#dashboardYearPanel summary").click();
  await page.check("#overviewDetails");
  assert.match(await page.textContent("#overviewTable thead"), /Vertretung Std\./);
  assert.equal(await page.locator("#overviewTable tbody tr.future").count(), 10);
  assert.equal(await page.locator("#overviewTable tbody tr", { hasText: "August 2026" }).first().locator("td").nth(6).textContent(), "");
  await bv.locator("summary").click();
  assert.deepEqual(await seriousAxeViolations(page, "#dashboardView"), []);
  await screenshot(page, "dashboard.png");
  await page.locator("#overviewTable").scrollIntoViewIfNeeded();
  await screenshot(page, "dashboard-year.png");

  await page.getByRole("link", { name: "November 2026" }).click();
  assert.equal(await page.isVisible("#monthView"), true);
  assert.equal(await page.inputValue("#monthSelect"), "november");
  await page.close();
});

test("the setup strip follows the master data", async () => {
  const page = await newUnlockedPage(shared, PASSWORD);
  await page.click(".nav-button[data-view=dashboard]");
  for (const label of ["Stammdaten", "Kinder", "Wiederherstellung"]) assert.equal(await setupItem(page, label), "Prüfen", label);
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").fill("Kim");
  await page.getByLabel("Nachname").fill("Lorenz");
  await page.getByLabel("Bezeichnung / Pseudonym für Kind 1").fill("AB");
  await page.click(".nav-button[data-view=dashboard]");
  for (const label of ["Stammdaten", "Kinder"]) assert.equal(await setupItem(page, label), "OK", label);
  assert.equal(await setupItem(page, "Wiederherstellung"), "Prüfen");
  await page.close();
});

test("the warnings page: configuration items, filters, acknowledging a notice, opening a month", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({
      contracts: [
        { label: "Vertrag 1", validFrom: "2026-08-01", validTo: "", hoursPerWeek: 27, workWeekdays: [1, 2, 3, 4, 5] },
        { label: "Vertrag 2", validFrom: "", validTo: "", hoursPerWeek: 20, workWeekdays: [1, 2, 3, 4, 5] },
      ],
      entries: {
        oktober: [entry("2026-10-03", "DB", "09:00", "10:00"), entry("2026-10-05", "DB")],
      },
    }),
    { at: new Date("2026-10-08T10:00:00") },
  );
  await page.click(".nav-button[data-view=warnings]");
  const cards = page.locator("#warningsContent .warning-card");
  const card = (text) => cards.filter({ hasText: text });

  // A contract period without a start date belongs to the master data.
  const contract = card("Vertrag 2: Gültig-von-Datum fehlt; Vertragszeitraum bitte prüfen.");
  assert.equal(await contract.locator(".warning-place").textContent(), "Stammdaten");
  await page.getByRole("button", { name: "Einrichtung" }).click();
  assert.ok((await cards.count()) >= 1);
  assert.equal(await card("Gültig-von-Datum fehlt").count(), 1);
  await page.getByRole("button", { name: "Fehler" }).click();
  assert.equal(await card("Fehler").count(), await cards.count());
  assert.match(await card("5.10.2026").first().locator(".warning-place").textContent(), /^Oktober 2026 · 5\.10\.2026$/);
  await page.getByRole("button", { name: "Hinweise", exact: true }).click();
  const holiday = card("Eintrag liegt auf einem Feiertag.");
  assert.equal(await holiday.locator("h3").textContent(), "Hinweis");
  assert.deepEqual(await seriousAxeViolations(page, "#warningsView"), []);
  await page.getByRole("button", { name: "Alle" }).click();
  await screenshot(page, "warnings.png");

  // "gesehen" puts the notice away and lowers the counter.
  const before = await navCount(page);
  await holiday.getByRole("button", { name: "gesehen" }).click();
  await page.waitForFunction((n) => Number(document.getElementById("warningsNavCount").textContent) === n - 1, before);
  assert.equal(await holiday.count(), 0);
  await page.getByRole("button", { name: "Hinweise", exact: true }).click();
  assert.equal((await page.textContent("#warningsContent .warning-list")).trim(), "Für diesen Filter gibt es keine offenen Punkte.");
  await page.getByRole("button", { name: "Alle" }).click();

  // "öffnen" on a month item leads to its month and day; on the contract item to the master data.
  await card("5.10.2026").first().getByRole("button", { name: "öffnen" }).click();
  assert.equal(await page.isVisible("#monthView"), true);
  assert.equal(await page.inputValue("#monthSelect"), "oktober");
  await page.waitForSelector('[data-day="2026-10-05"].day-highlight');
  await page.click(".nav-button[data-view=warnings]");
  await contract.getByRole("button", { name: "öffnen" }).click();
  assert.equal(await page.isVisible("#settingsView"), true);
  await page.click(".nav-button[data-view=dashboard]");
  assert.equal(await setupItem(page, "Vertrag"), "Prüfen");
  await page.close();
});

test("with nothing open the navigation entry is hidden, the page reads Alles OK and stale acknowledgements go", async () => {
  const earlier = { "2025|oktober|3.10.2025: Eintrag liegt auf einem Feiertag.": "2025-10-06T08:00:00.000Z" };
  const state = record({ profile: { vacationDays: 0 } });
  state.warningAcknowledgements = { ...earlier, "2026|dezember|24.12.2026: Eintrag liegt auf einem Feiertag.": "2026-12-28T09:00:00.000Z" };
  const page = await newPageWithState(shared, PASSWORD, state, { at: new Date("2026-08-03T10:00:00") });
  assert.equal(await page.textContent("#warningsContent .warnings-summary"), "Alles OK");
  assert.equal(await page.isHidden("#warningsNav"), true);
  // The school year's notice no longer occurs; an earlier year's acknowledgement is not this year's to judge.
  const kept = await page.evaluate(() => [
    globalThis.arvelo.store().current.warningAcknowledgements,
    globalThis.arvelo.engine().heldState().warningAcknowledgements,
  ]);
  assert.deepEqual(kept, [earlier, earlier]);
  await page.close();
});
