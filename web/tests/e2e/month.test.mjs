// The month view as a user works with it, in Debian's Chromium, on a stored record of 2026/2027: a child's
// timetable of 08:00-13:00 on every school day, 27 hours a week. The page's clock is set by each test.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerDialog, countPrintRequests, expectStatus, newPageWithState, printTitles, screenshot, seriousAxeViolations,
  useServerAndBrowser } from "./harness.mjs";
import { storedStateOf } from "./nodecrypto.mjs";
import { entry, octoberSample, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

async function openMonth(page, key) {
  await page.click(".nav-button[data-view=month]");
  await page.selectOption("#monthSelect", key);
  await page.waitForSelector("#monthContent .month-summary");
}

const day = (page, date) => page.locator(`#monthContent [data-day="${date}"]`);
const rows = (page, date) => day(page, date).locator("tr[data-entry]");
const monthEntries = (page, key) => page.evaluate((month) => globalThis.arvelo.store().current.entries[month] ?? [], key);
const alertText = (page) => page.locator("dialog.alert-dialog .alert-text").textContent();
const closeAlert = (page) => page.locator("dialog.alert-dialog").getByRole("button", { name: "OK" }).click();

// Text typed into a time field counts once the field is left, as with the keyboard.
async function enterTime(field, text) {
  await field.fill(text);
  await field.press("Tab");
}

async function chooseFromMenu(page, date, menu, item) {
  await day(page, date).getByRole("button", { name: menu }).click();
  await day(page, date).getByRole("menuitem", { name: item, exact: true }).click();
}

test("entries from the timetable, time drafts and their messages", async () => {
  const page = await newPageWithState(shared, PASSWORD, record(), { at: new Date("2026-10-20T10:00:00") });
  await openMonth(page, "oktober");

  // "+ Assistenz" on a school day takes the timetable's times and is marked as coming from it.
  await day(page, "2026-10-05").getByRole("button", { name: "+ Assistenz" }).click();
  const row = rows(page, "2026-10-05").first();
  assert.equal(await row.locator("input.entry-from").inputValue(), "08:00");
  assert.equal(await row.locator("input.entry-to").inputValue(), "13:00");
  assert.equal(await row.locator(".badge").textContent(), "aus Stundenplan");

  // A changed "Von" releases the binding and keeps the typed times.
  await enterTime(row.locator("input.entry-from"), "07:30");
  await page.waitForFunction(() => !document.querySelector('[data-day="2026-10-05"] .badge'));
  let [stored] = await monthEntries(page, "oktober");
  assert.deepEqual([stored.from, stored.to, stored.scheduleDerived, stored.scheduleHours], ["07:30", "13:00", undefined, undefined]);

  // A pair typed halfway waits; a reversed pair is refused; both leave the stored entry and the typed text.
  await chooseFromMenu(page, "2026-10-05", "+ Weitere Tätigkeit", "DB");
  const db = rows(page, "2026-10-05").nth(1);
  assert.equal(await db.locator("select").inputValue(), "DB");
  await enterTime(db.locator("input.entry-from"), "13:30");
  await expectStatus(page, "Zeitpaar wird gespeichert, sobald Von und Bis vollständig ausgefüllt sind");
  await enterTime(db.locator("input.entry-to"), "13:00");
  await expectStatus(page, "Zeitpaar ist ungültig; Ende muss nach Beginn liegen");
  stored = (await monthEntries(page, "oktober"))[1];
  assert.deepEqual([stored.from, stored.to], ["", ""]);
  // A redraw keeps the draft in the fields.
  await page.check("#monthRelevantOnly");
  await page.uncheck("#monthRelevantOnly");
  assert.deepEqual([await db.locator("input.entry-from").inputValue(), await db.locator("input.entry-to").inputValue()], ["13:30", "13:00"]);
  await enterTime(db.locator("input.entry-to"), "14:15");
  await page.waitForFunction(() => globalThis.arvelo.store().current.entries.oktober[1].to === "14:15");
  assert.equal(await rows(page, "2026-10-05").nth(1).locator(".duration-cell .strong").textContent(), "0,75 h");

  // The time fields take "0730" and "9:30" as typed, and show them as times.
  await chooseFromMenu(page, "2026-10-06", "+ Weitere Tätigkeit", "DB");
  for (const [field, typed] of [["input.entry-from", "0730"], ["input.entry-to", "9:30"]]) {
    await rows(page, "2026-10-06").first().locator(field).focus();
    await page.keyboard.type(typed);
    await page.keyboard.press("Tab");
  }
  await page.waitForFunction(() =>
    globalThis.arvelo.store().current.entries.oktober.some((e) => e.date === "2026-10-06" && e.from === "07:30" && e.to === "09:30"),
  );
  assert.equal(await rows(page, "2026-10-06").first().locator("input.entry-to").inputValue(), "09:30");

  // Activity and note are stored as typed, without a redraw of the table.
  const activity = rows(page, "2026-10-05").first().getByLabel("Tätigkeit am 5.10.2026");
  await activity.evaluate((input) => (input.dataset.probe = "same element"));
  await activity.pressSequentially("Mathe");
  assert.equal(await activity.evaluate((input) => input.dataset.probe), "same element");
  assert.equal(await activity.evaluate((input) => document.activeElement === input), true);
  const state = await storedStateOf(page, PASSWORD);
  assert.equal(state.entries.oktober[0].activity, "Mathe");
  assert.equal(state.entries.oktober[1].from, "13:30");
  await page.close();
});

test("assignment changes clear or keep the times; an overnight stay excludes school assistance", async () => {
  const page = await newPageWithState(shared, PASSWORD, record(), { at: new Date("2026-10-20T10:00:00") });
  await openMonth(page, "oktober");
  const cases = [
    ["2026-10-06", "Fortbildung", ["", ""]],
    ["2026-10-07", "Vertretung", ["08:00", "13:00"]],
    ["2026-10-08", "Krank", ["", ""]],
  ];
  for (const [date, assignment, times] of cases) {
    await day(page, date).getByRole("button", { name: "+ Assistenz" }).click();
    await rows(page, date).first().locator("select").selectOption(assignment);
    await page.waitForFunction(
      ({ date, assignment }) => globalThis.arvelo.store().current.entries.oktober.some((e) => e.date === date && e.assignment === assignment),
      { date, assignment },
    );
    const stored = (await monthEntries(page, "oktober")).find((e) => e.date === date);
    assert.deepEqual([stored.from, stored.to], times, `${assignment} on ${date}`);
  }

  // Two school-assistance entries and a further one, which becomes an overnight stay.
  const date = "2026-10-09";
  await day(page, date).getByRole("button", { name: "+ Assistenz" }).click();
  await day(page, date).getByRole("button", { name: "+ weiterer Assistenz" }).click();
  await chooseFromMenu(page, date, "+ Weitere Tätigkeit", "Sonstiges");
  await chooseFromMenu(page, date, "+ Weitere Tätigkeit", "DB");
  assert.equal(await rows(page, date).count(), 4);
  await rows(page, date).nth(3).locator("select").selectOption("Übernachtung");
  await page.waitForFunction((d) => document.querySelectorAll(`[data-day="${d}"] tr[data-entry]`).length === 2, date);
  const left = (await monthEntries(page, "oktober")).filter((e) => e.date === date).map((e) => e.assignment);
  assert.deepEqual(left, ["Sonstiges", "Übernachtung"]);

  await day(page, date).getByRole("button", { name: "+ weiterer Assistenz" }).click();
  await expectStatus(page, "Schulassistenz kann an einem Übernachtung-Tag nicht zusätzlich eingetragen werden");
  assert.equal(await rows(page, date).count(), 2);
  // Turning the other entry into school assistance is refused too, and its choice returns.
  await rows(page, date).first().locator("select").selectOption("Schulassistenz");
  await expectStatus(page, "Schulassistenz kann an einem Übernachtung-Tag nicht zusätzlich eingetragen werden");
  assert.equal(await rows(page, date).first().locator("select").inputValue(), "Sonstiges");

  // The menus work from the keyboard: arrows move, Escape closes and gives the focus back.
  const menu = day(page, "2026-10-13").getByRole("button", { name: "+ Abwesenheit" });
  await menu.focus();
  await page.keyboard.press("Enter");
  assert.equal(await menu.getAttribute("aria-expanded"), "true");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Urlaub");
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Urlaub flexibel");
  await page.keyboard.press("Escape");
  assert.equal(await menu.getAttribute("aria-expanded"), "false");
  assert.equal(await menu.evaluate((button) => document.activeElement === button), true);
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => globalThis.arvelo.store().current.entries.oktober.some((e) => e.date === "2026-10-13"));
  assert.equal((await monthEntries(page, "oktober")).find((e) => e.date === "2026-10-13").assignment, "Urlaub flexibel");
  // A click outside closes an open menu.
  await day(page, "2026-10-14").getByRole("button", { name: "+ Weitere Tätigkeit" }).click();
  await page.click(".month-summary");
  assert.equal(await day(page, "2026-10-14").getByRole("menu").count(), 0);
  await page.close();
});

test("day colours, the relevant-only filter and the compact cards", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({
      entries: {
        oktober: [
          entry("2026-10-01", "Schulassistenz", "08:00", "13:00"),
          entry("2026-10-02", "Schulassistenz", "08:00", "14:00"),
          entry("2026-10-03", "DB", "09:00", "10:00"),
          entry("2026-10-16", "Urlaub"),
        ],
      },
    }),
    { at: new Date("2026-11-02T10:00:00") },
  );
  await openMonth(page, "oktober");
  const background = (date) => day(page, date).locator("tr").first().evaluate((row) => getComputedStyle(row).backgroundColor);
  const colours = {
    "2026-10-04": "rgb(232, 238, 246)", // Sunday
    "2026-10-03": "rgb(255, 225, 223)", // a holiday on a Saturday: holiday
    "2026-10-12": "rgb(217, 236, 255)", // autumn vacation
    "2026-10-17": "rgb(217, 236, 255)", // a Saturday in the vacation: vacation
    "2026-10-05": "rgba(0, 0, 0, 0)",
  };
  for (const [date, colour] of Object.entries(colours)) assert.equal(await background(date), colour, date);
  assert.match(await day(page, "2026-10-02").locator("th").first().textContent(), /Ist 6,00 h\s*Abw\. Plan 1,00 h/);
  assert.equal(await day(page, "2026-10-02").locator("th .positive").count(), 1);
  // Paid-out hours: a negative value is stored as 0 and the field shows it.
  await page.fill("#paidPlusHours", "-3");
  await page.press("#paidPlusHours", "Tab");
  assert.equal(await page.inputValue("#paidPlusHours"), "0");
  await page.fill("#paidPlusHours", "2,5");
  await page.press("#paidPlusHours", "Enter");
  await page.waitForFunction(() => globalThis.arvelo.store().current.monthSettings.oktober.paidPlusHours === 2.5);
  await page.check("#monthRelevantOnly");
  await page.uncheck("#monthRelevantOnly");
  assert.equal(await page.inputValue("#paidPlusHours"), "2,5");
  assert.match(await page.locator(".month-summary").textContent(), /ausbezahlt\s*2,50 h/);

  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await screenshot(page, "month-full.png");
  await page.setViewportSize({ width: 1080, height: 720 });
  await screenshot(page, "month-full-1080.png");

  // Only days with entries, warnings or a deviation from the plan: a quiet weekend goes, a school day
  // without an entry stays.
  await page.check("#monthRelevantOnly");
  assert.equal(await day(page, "2026-10-04").count(), 0);
  assert.equal(await day(page, "2026-10-05").count(), 1);
  assert.equal(await day(page, "2026-10-03").count(), 1);
  await page.uncheck("#monthRelevantOnly");

  await page.check("#monthCompactMode");
  const card = (date) => page.locator(`#monthContent td.day-card[data-day="${date}"]`);
  assert.match(await card("2026-10-01").locator(".chip").textContent(), /Schulassistenz\s*08:00-13:00 · 5,00 h/);
  assert.match(await card("2026-10-16").locator(".chip").textContent(), /Urlaub\s*ganzer Tag · /);
  assert.equal(await card("2026-10-04").locator(".chip").textContent(), "keine Einträge");
  assert.deepEqual(await card("2026-10-03").locator(".tag").allTextContents(), ["Wochenende", "Feiertag", "Warnung"]);
  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await screenshot(page, "month-compact-1080.png");
  await page.setViewportSize({ width: 1280, height: 860 });
  await screenshot(page, "month-compact.png");

  await card("2026-10-02").getByRole("button", { name: "Details bearbeiten" }).click();
  assert.equal(await page.isChecked("#monthCompactMode"), false);
  assert.equal(await rows(page, "2026-10-02").count(), 1);
  await page.waitForSelector('[data-day="2026-10-02"].day-highlight');
  await page.close();
});

test("filling in the school year, the works agreement's vacation and the warnings' actions", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({ entries: { oktober: [entry("2026-10-03", "DB", "09:00", "10:00")] } }),
    { at: new Date("2026-11-02T10:00:00") },
  );
  await openMonth(page, "oktober");

  // The vacation rows: the long list compacted, "zum Tag" and "eintragen".
  const autumn = page.locator("#monthContent .warning-row", { hasText: "Herbstferien" });
  assert.equal(
    await autumn.locator("p").textContent(),
    "Herbstferien: nach Betriebsvereinbarung erwartet 5 Tage: 12.10.2026 - 16.10.2026.",
  );
  await autumn.getByRole("button", { name: "zum Tag" }).click();
  await page.waitForSelector('[data-day="2026-10-12"].day-highlight');
  // The holiday entry is a notice: "gesehen" puts it away.
  const holiday = page.locator("#monthContent .warning-row", { hasText: "Eintrag liegt auf einem Feiertag." });
  assert.equal(await holiday.locator("strong").textContent(), "Hinweis:");
  await holiday.getByRole("button", { name: "gesehen" }).click();
  assert.equal(await holiday.count(), 0);

  await autumn.getByRole("button", { name: "eintragen" }).click();
  await expectStatus(page, /^\d+ Urlaubstage nach Betriebsvereinbarung eingetragen$/);
  const vacationDays = await page.evaluate(() =>
    Object.values(globalThis.arvelo.store().current.entries).flat().filter((e) => e.assignment === "Urlaub").map((e) => e.date).sort(),
  );
  assert.ok(vacationDays.includes("2026-10-12"));
  // The view jumps to the month of the first day it entered.
  const keys = { "08": "august", "09": "september", 10: "oktober", 11: "november", 12: "dezember" };
  assert.equal(await page.inputValue("#monthSelect"), keys[vacationDays[0].slice(5, 7)]);
  await page.selectOption("#monthSelect", "oktober");
  assert.equal(await autumn.count(), 0);

  // "Alles ergänzen" fills every open month, counts what it made and jumps to the first of them.
  const before = await page.evaluate(() => Object.values(globalThis.arvelo.store().current.entries).flat().length);
  await page.click("#generateSuggestions");
  const asked = await page.locator("dialog.confirm-dialog .confirm-question").textContent();
  await answerDialog(page, asked, "Ergänzen");
  await page.waitForFunction((n) => Object.values(globalThis.arvelo.store().current.entries).flat().length > n, before);
  const after = await page.evaluate(() => Object.values(globalThis.arvelo.store().current.entries).flat().length);
  assert.equal(asked, `${after - before} Einträge im ganzen Schuljahr ergänzen?`);
  await expectStatus(page, `${after - before} Einträge ergänzt`);
  assert.ok(after - before > 100);
  assert.equal(await page.inputValue("#monthSelect"), "august");
  assert.equal(await rows(page, "2026-08-13").first().locator(".badge").textContent(), "aus Stundenplan");
  await page.close();
});

test("a month sheet's header, day blocks and footer against the engine's month", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({
      contracts: [
        { validFrom: "2026-08-01", validTo: "2026-10-15", hoursPerWeek: 27, workWeekdays: [1, 2, 3, 4, 5] },
        { validFrom: "2026-10-16", validTo: "", hoursPerWeek: 19.5, workWeekdays: [1, 2, 3, 4, 5] },
      ],
      entries: {
        oktober: octoberSample(),
      },
    }),
    { at: new Date("2026-11-02T10:00:00") },
  );
  await openMonth(page, "oktober");
  await page.getByRole("tab", { name: "Monatsblatt" }).click();
  const sheet = page.locator("#monthPaneSheet .month-sheet");
  await sheet.waitFor();
  const month = await page.evaluate(() => globalThis.arvelo.store().call("computeMonth", ["oktober"]));
  const hours = (value) => page.evaluate((v) => globalThis.arvelo.engine().call("formatHours", [v]), value);
  const cell = (label) => sheet.locator("tr", { has: page.locator("th", { hasText: new RegExp(`^${label}$`) }) }).locator("td").first();

  assert.equal(await sheet.locator(".month-sheet-title").textContent(), "Stundennachweis Anna Berg");
  assert.equal(await sheet.locator(".month-sheet-cover caption").textContent(), "Deckblatt Anna Berg");
  // The sheet is saved or printed from where it is read.
  await countPrintRequests(page);
  await page.locator("#monthPaneSheet").getByRole("button", { name: "Drucken" }).click();
  await page.waitForFunction(() => globalThis.printRequests === 1);
  assert.deepEqual(await printTitles(page), { during: "Monatsnachweis_2026-10_Berg", after: "Arvelo" });
  assert.match(await page.textContent("#printView"), /Stundennachweis Anna Berg/);
  assert.match(await sheet.locator(".month-sheet-header").textContent(), /Anna Berg[\s\S]*wechselnd[\s\S]*AB[\s\S]*Oktober[\s\S]*2026/);
  assert.equal(await cell("Ist-Stunden").textContent(), await hours(month.actualHours));
  assert.equal(await cell("Soll-Stunden").textContent(), await hours(month.contractTargetHours));
  assert.equal(await cell("Stundensaldo").textContent(), await hours(month.monthSaldo));
  assert.equal(await cell("Summe Ist").textContent(), await hours(month.actualHours));
  assert.equal(await cell("Schulassistenz mit Planzeit").textContent(), await hours(month.planHours));
  assert.equal(await cell("Fortbildung").textContent(), await hours(month.byAssignment.Fortbildung));
  assert.equal(await cell("Soll-Arbeitstage").textContent(), String(month.accountingDates.length));
  assert.match(await cell("Krank").first().textContent(), /^1 Tag /);
  // Every day is a block of six rows; the first row is the plan.
  const block = sheet.locator('tbody[data-sheet-day="2026-10-06"]');
  assert.equal(await block.locator("tr").count(), 6);
  assert.match(await block.locator("tr").nth(1).textContent(), /14:00\s*16:30[\s\S]*2,50 h[\s\S]*Fortbildung/);
  assert.equal(await sheet.locator('tbody[data-sheet-day="2026-10-04"] tr').count(), 6);
  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await screenshot(page, "month-sheet.png");
  await page.close();
});

test("closing and reopening months: order, errors, frozen figures, the chain lock", async () => {
  const seven = ["01", "02", "03", "04", "07", "08", "09"].map((d) => entry(`2026-09-${d}`, "DB"));
  const page = await newPageWithState(shared, PASSWORD, record({ entries: { september: seven } }), {
    at: new Date("2026-08-31T12:00:00"),
  });
  await openMonth(page, "august");
  await page.click("#monthClosed");
  assert.equal(await alertText(page), "Monat kann noch nicht gesperrt werden: August 2026 endet erst am 31.8.2026.");
  await closeAlert(page);
  await expectStatus(page, "Monat kann noch nicht gesperrt werden: August 2026 endet erst am 31.8.2026.");

  await page.clock.setFixedTime(new Date("2026-09-01T09:00:00"));
  await page.click("#monthClosed");
  await page.waitForSelector("#monthClosed[aria-pressed=true]");
  assert.equal(await page.textContent("#monthClosed"), "Monat entsperren");
  assert.equal(
    await page.textContent("#monthContent .closure-note"),
    "Monat abgeschlossen · 1.9.2026, 09:00:00. Berechnungswerte und Planungsgrundlagen sind eingefroren.",
  );
  assert.equal(await page.isDisabled("#paidPlusHours"), true);

  await page.clock.setFixedTime(new Date("2026-11-02T09:00:00"));
  await page.selectOption("#monthSelect", "oktober");
  await page.click("#monthClosed");
  assert.equal(await alertText(page), "Monat kann noch nicht gesperrt werden. Zuerst die vorherigen Monate abschließen: September 2026.");
  await closeAlert(page);

  // Seven blocking errors: five listed, then "…".
  await page.selectOption("#monthSelect", "september");
  await page.click("#monthClosed");
  const lines = (await alertText(page)).split("\n");
  assert.equal(lines[0], "Monat kann nicht gesperrt werden: 7 Fehler müssen zuerst korrigiert werden.");
  assert.equal(lines[1], "");
  assert.equal(lines.length, 8);
  assert.ok(lines.slice(2, 7).every((line) => line.includes("benötigt eine vollständige gültige Von/Bis-Zeit")));
  assert.equal(lines[7], "…");
  await closeAlert(page);
  await expectStatus(page, "Monat kann nicht gesperrt werden: 7 Fehler müssen zuerst korrigiert werden.");
  for (let i = 0; i < 7; i++) await page.locator("#monthContent .entry-remove").first().click();
  await page.click("#monthClosed");
  await page.waitForSelector("#monthClosed[aria-pressed=true]");

  // October and November closed: October cannot be reopened before November.
  await page.clock.setFixedTime(new Date("2026-12-02T09:00:00"));
  for (const key of ["oktober", "november"]) {
    await page.selectOption("#monthSelect", key);
    await page.click("#monthClosed");
    await page.waitForSelector("#monthClosed[aria-pressed=true]");
  }
  // Closed September keeps its figures, plan column and sheet header when the timetable and name change.
  const look = async () => ({
    summary: await page.locator("#monthContent .month-summary").textContent(),
    plan: await page.locator("#monthContent .plan-cell").allTextContents(),
    classes: await page.locator("#monthContent tbody.day-block tr:first-child").evaluateAll((r) => r.map((x) => x.className)),
  });
  await page.selectOption("#monthSelect", "september");
  const frozen = await look();
  await page.click(".nav-button[data-view=schedule]");
  await page.getByLabel("Mo gerade Woche bis").fill("10:00");
  await page.getByLabel("Mo gerade Woche bis").press("Tab");
  await page.getByLabel("Mo ungerade Woche bis").evaluate((input) => input.closest("details").setAttribute("open", ""));
  await page.getByLabel("Mo ungerade Woche bis").fill("10:00");
  await page.getByLabel("Mo ungerade Woche bis").press("Tab");
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").fill("Berta");
  await page.click(".nav-button[data-view=month]");
  assert.deepEqual(await look(), frozen);
  await page.getByRole("tab", { name: "Monatsblatt" }).click();
  assert.match(await page.locator(".month-sheet .month-sheet-header").textContent(), /Anna Berg/);
  await page.getByRole("tab", { name: "Bearbeiten" }).click();

  await page.selectOption("#monthSelect", "oktober");
  await page.click("#monthClosed");
  assert.equal(
    await alertText(page),
    "Monat kann nicht entsperrt werden, solange spätere Monate abgeschlossen sind: November 2026. Zuerst die späteren Monate rückwärts entsperren.",
  );
  await closeAlert(page);

  // Reopening asks first; afterwards the month follows the current timetable (Mondays now 2 hours).
  await page.selectOption("#monthSelect", "november");
  const monday = () => day(page, "2026-11-02").locator(".plan-cell").textContent();
  assert.equal(await monday(), "5,00 h");
  await page.click("#monthClosed");
  const question = page.locator("dialog.confirm-dialog:not(.alert-dialog)");
  assert.match(await question.textContent(), /Monat wirklich entsperren\?/);
  await page.keyboard.press("Escape");
  assert.equal(await page.textContent("#monthClosed"), "Monat entsperren");
  await page.click("#monthClosed");
  await question.getByRole("button", { name: "OK" }).click();
  await page.waitForSelector("#monthClosed[aria-pressed=false]");
  assert.equal(await monday(), "2,00 h");
  const state = await storedStateOf(page, PASSWORD);
  assert.equal(state.monthSettings.november.closed, false);
  assert.equal(state.monthSettings.november.closedSnapshot, undefined);
  assert.equal(state.monthSettings.oktober.closed, true);
  await page.close();
});

test("a month before a closed one is read-only and says why", async () => {
  const page = await newPageWithState(
    shared,
    PASSWORD,
    record({ contracts: [{ validFrom: "2026-09-01", validTo: "", hoursPerWeek: 27, workWeekdays: [1, 2, 3, 4, 5] }] }),
    { at: new Date("2026-10-01T09:00:00") },
  );
  await openMonth(page, "september");
  await page.click("#monthClosed");
  await page.waitForSelector("#monthClosed[aria-pressed=true]");
  await page.selectOption("#monthSelect", "august");
  assert.equal(
    await page.textContent("#monthContent .closure-note"),
    "Monat ist vorübergehend schreibgeschützt, weil ein späterer Monat bereits abgeschlossen ist. Zum Ändern zuerst die späteren Monate rückwärts entsperren.",
  );
  assert.equal(await page.textContent("#monthClosed"), "Monat sperren");
  for (const selector of ["#paidPlusHours", "#applyBvVacationMonth", "#generateSchoolAssistance", "#generateSuggestions"]) {
    assert.equal(await page.isDisabled(selector), true, selector);
    // Disabled looks disabled: muted, and no pointer.
    const look = await page.locator(selector).evaluate((element) => [getComputedStyle(element).cursor, Number(getComputedStyle(element).opacity)]);
    assert.equal(look[0], "not-allowed", selector);
    assert.ok(look[1] < 0.7, selector);
  }
  assert.equal(await day(page, "2026-08-17").getByRole("button", { name: "+ Assistenz" }).isDisabled(), true);
  assert.equal(await page.isEnabled("#monthCompactMode"), true);
  await page.close();
});
