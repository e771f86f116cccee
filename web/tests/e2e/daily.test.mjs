// The working day in the month view, as a user lives it: today's month and row at once, a time typed over,
// keys that work, messages that stay, and an undo for every removal and fill-in.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerDialog, expectStatus, newPageWithState, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { settledRecords, storedStateOf } from "./nodecrypto.mjs";
import { entry, record } from "./fixtures.mjs";
import { DAILY_CLOCK, DAILY_PASSWORD, TODAY, lockedPageWithProposedYear, runDailyTask } from "./daily-task.mjs";

const PASSWORD = DAILY_PASSWORD;
const shared = useServerAndBrowser({ before, after }, { locale: "en-US" });

const day = (page, date) => page.locator(`#monthContent [data-day="${date}"]`);
const storedText = async (page) => JSON.stringify(await storedStateOf(page, PASSWORD));

async function unlockAgain(page) {
  await page.reload();
  await page.waitForFunction(() => document.activeElement?.id === "authPassword");
  await page.keyboard.type(PASSWORD);
  await page.keyboard.press("Enter");
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
}

function inViewport(page, selector) {
  return page.evaluate((sel) => {
    const box = document.querySelector(sel).getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;
  }, selector);
}

test("the daily task: two clicks besides typing, no scrolling, and the entry stored as typed", async () => {
  const page = await lockedPageWithProposedYear(shared);
  const { actions, stored } = await runDailyTask(page);
  assert.deepEqual(actions, { clicks: 2, keys: PASSWORD.length + 6, wheel: 0 });
  assert.equal(stored.length, 1);
  assert.deepEqual([stored[0].assignment, stored[0].from, stored[0].to], ["Schulassistenz", "08:00", "14:30"]);
  // A time typed over is no longer the timetable's.
  assert.equal(stored[0].scheduleDerived, undefined);
  await page.close();
});

test("unlocking in December opens on December: the balance up to it, today marked and in view", async () => {
  const page = await lockedPageWithProposedYear(shared);
  await unlockAgain(page);
  assert.equal(await page.inputValue("#monthSelect"), "dezember");
  // The overview's balance is the running balance of December's row.
  const december = page.locator("#overviewTable tbody tr", { has: page.locator("th", { hasText: /^Dezember/ }) });
  const columns = await page.locator("#overviewTable thead th").allTextContents();
  const running = await december.locator("th, td").nth(columns.indexOf("Saldo gesamt")).textContent();
  assert.equal(await page.locator("#metricTotalSaldo strong").textContent(), running);
  assert.deepEqual(await seriousAxeViolations(page, "#dashboardView"), []);

  await page.click(".nav-button[data-view=month]");
  const today = `#monthContent tbody[data-day="${TODAY}"]`;
  assert.equal(await page.locator(`${today}.day-today th[aria-current=date] .today-mark`).textContent(), "Heute");
  assert.equal(await page.locator("#monthContent .day-today").count(), 1);
  assert.equal(await inViewport(page, today), true);
  // A plain school day of the proposed year, with its note from the timetable, stays short.
  const plain = await page.locator('#monthContent tbody[data-day="2026-12-16"]').evaluate((block) => block.getBoundingClientRect().height);
  assert.ok(plain <= 72, `a plain day takes ${plain} px`);
  // The headings and the month's figures stay in sight when the table scrolls.
  await page.mouse.wheel(0, 1500);
  await page.waitForFunction(() => scrollY > 1000);
  for (const selector of [".day-table thead th", ".month-summary"]) {
    const top = await page.locator(selector).first().evaluate((element) => element.getBoundingClientRect().top);
    assert.ok(top >= 0 && top < 200, `${selector} sticks (top ${top})`);
  }
  await page.keyboard.press("Alt+Home");
  await page.waitForFunction((sel) => {
    const box = document.querySelector(sel).getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;
  }, today);
  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await screenshot(page, "month-today.png");
  await page.setViewportSize({ width: 1080, height: 720 });
  await page.click("#monthToday");
  // In the narrower window the notes wrap into more lines, and still nothing is cut off.
  await page.waitForFunction(() =>
    [...document.querySelectorAll("#monthContent textarea.entry-note")].every((area) => area.scrollHeight <= area.clientHeight + 2));
  await screenshot(page, "month-today-1080.png");
  await page.check("#monthCompactMode");
  await page.click("#monthToday");
  // Compact is one line a day in the smaller window too.
  const card = '#monthContent td.day-card[data-day="2026-12-16"]';
  const [cardHeight, headHeight] = await page.evaluate((sel) =>
    [sel, `${sel} .card-head`].map((one) => document.querySelector(one).getBoundingClientRect().height), card);
  assert.ok(cardHeight <= headHeight + 14, `one line at 1080 px (${cardHeight} px)`);
  await screenshot(page, "month-today-compact-1080.png");
  await page.setViewportSize({ width: 1280, height: 860 });
  await screenshot(page, "month-today-compact.png");
  await page.close();
});

test("a plain school day is short, compact is one line a day, notes grow instead of being cut", async () => {
  const longNote = "Nach der Pause Gespräch mit der Klassenleitung über den Wochenplan und die nächsten Schritte";
  const page = await newPageWithState(shared, PASSWORD, record({
    entries: {
      oktober: [
        { ...entry("2026-10-05", "Schulassistenz", "08:00", "13:00"), note: longNote },
        entry("2026-10-06", "Schulassistenz", "08:00", "13:00"),
        entry("2026-10-07", "Schulassistenz", "08:00", "15:30"),
      ],
    },
  }), { at: new Date("2026-10-20T10:00:00") });
  await page.click(".nav-button[data-view=month]");
  await page.selectOption("#monthSelect", "oktober");
  const height = (selector) => page.locator(selector).first().evaluate((element) => element.getBoundingClientRect().height);

  // Without a pause the pause cell says one line, its explanation is the tooltip; with one it explains.
  const plain = day(page, "2026-10-06");
  assert.ok((await height('#monthContent [data-day="2026-10-06"]')) <= 70);
  assert.deepEqual(await plain.locator(".pause-cell .cell-line").allTextContents(), ["keine Pflichtpause"]);
  assert.equal(await plain.locator(".pause-cell").getAttribute("title"), "bis 6:00 h Arbeitszeit");
  const long = await day(page, "2026-10-07").locator(".pause-cell .cell-line").allTextContents();
  assert.equal(long.length, 3);
  assert.match(long[0], /Pflichtpause/);

  const note = day(page, "2026-10-05").getByLabel("Notiz am 5.10.2026");
  assert.equal(await note.inputValue(), longNote);
  const fits = await note.evaluate((area) => area.scrollHeight <= area.clientHeight + 2);
  assert.equal(fits, true, "the whole note is visible");

  const fullHeight = await height("#monthContent .day-table");
  await page.check("#monthCompactMode");
  const lineHeight = await height('#monthContent td.day-card[data-day="2026-10-06"] .card-head');
  assert.ok((await height('#monthContent td.day-card[data-day="2026-10-06"]')) <= lineHeight + 14, "one line");
  assert.ok((await height("#monthContent .day-cards")) < fullHeight, "compact is shorter than the full table");
  // The compact day's one menu adds any kind of entry.
  await day(page, "2026-10-08").getByRole("button", { name: "+ Eintrag" }).click();
  await day(page, "2026-10-08").getByRole("menuitem", { name: "Krank", exact: true }).click();
  await page.waitForFunction(() => globalThis.arvelo.store().current.entries.oktober.some((e) => e.date === "2026-10-08" && e.assignment === "Krank"));
  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await page.close();
});

test("every removal and fill-in can be undone, and the stored record is exactly the one before", async () => {
  const state = record({
    contracts: [
      { id: "c1", label: "Vertrag bis Oktober", validFrom: "2026-08-01", validTo: "2026-10-31", hoursPerWeek: 27, workWeekdays: [1, 2, 3, 4, 5] },
      { id: "c2", label: "Vertrag ab November", validFrom: "2026-11-01", validTo: "", hoursPerWeek: 19.5, workWeekdays: [1, 2, 3, 4, 5] },
    ],
    profile: { students: [{ id: "s1", name: "AB" }, { id: "s2", name: "CD" }] },
    entries: { dezember: [entry("2026-12-14", "Schulassistenz", "08:00", "13:00"), entry("2026-12-15", "DB", "14:00", "15:00")] },
  });
  state.schedulePeriods.push({ ...state.schedulePeriods[0], id: "p2", label: "Stundenplan 2", validFrom: "2027-09-01", validTo: "" });
  const page = await newPageWithState(shared, PASSWORD, state, { at: DAILY_CLOCK });
  const view = (name) => page.click(`.nav-button[data-view=${name}]`);
  const cases = [
    ["removing an entry (button)", async () => {
      await view("month");
      await day(page, "2026-12-15").getByRole("button", { name: "Eintrag am 15.12.2026 entfernen" }).click();
      await expectStatus(page, "DB am 15.12.2026 entfernt");
    }, "button", () => day(page, "2026-12-15").locator("tr[data-entry]").count().then((n) => assert.equal(n, 1))],
    ["removing an entry (Strg+Z)", async () => {
      await view("month");
      await day(page, "2026-12-14").getByRole("button", { name: "Eintrag am 14.12.2026 entfernen" }).click();
      await expectStatus(page, "Schulassistenz am 14.12.2026 entfernt");
    }, "key", () => day(page, "2026-12-14").locator("tr[data-entry]").count().then((n) => assert.equal(n, 1))],
    ["Schulassistenz vorschlagen", async () => {
      await view("month");
      await page.click("#generateSchoolAssistance");
      const question = await page.locator("dialog.confirm-dialog .confirm-question").textContent();
      assert.match(question, /^\d+ Schulassistenz-Einträge im ganzen Schuljahr ergänzen\?$/);
      await answerDialog(page, question, "Ergänzen");
      await expectStatus(page, /^\d+ Schulassistenz-Einträge ergänzt$/);
    }, "button"],
    ["Alles ergänzen", async () => {
      await view("month");
      await page.click("#generateSuggestions");
      await answerDialog(page, await page.locator("dialog.confirm-dialog .confirm-question").textContent(), "Ergänzen");
      await expectStatus(page, /^\d+ Einträge ergänzt$/);
    }, "key"],
    ["Urlaub nach Betriebsvereinbarung eintragen", async () => {
      await view("month");
      await page.click("#applyBvVacationMonth");
      await expectStatus(page, /^\d+ Urlaubstage nach Betriebsvereinbarung eingetragen$/);
    }, "button"],
    ["fehlende Tage eintragen (overview)", async () => {
      await view("dashboard");
      await page.locator("#dashboardBvPanel").evaluate((panel) => (panel.open = true));
      await page.locator("#bvStatus").getByRole("button", { name: /eintragen$/ }).click();
      await expectStatus(page, /^\d+ Urlaubstage nach Betriebsvereinbarung eingetragen$/);
    }, "button"],
    ["removing a child", async () => {
      await view("settings");
      await page.locator(".row-list .row .danger-link").first().click();
      await answerDialog(page, "AB wirklich entfernen? Zugehörige Stundenplanzeiten werden entfernt. Beobachtungen bleiben erhalten.", "Entfernen");
      await expectStatus(page, "AB entfernt");
    }, "button"],
    ["removing a contract period", async () => {
      await view("settings");
      await page.locator(".contract-row .danger-link").first().click();
      await answerDialog(page, "Vertrag bis Oktober wirklich entfernen?", "Entfernen");
      await expectStatus(page, "Vertrag bis Oktober entfernt");
    }, "key"],
    ["removing a timetable period", async () => {
      await view("schedule");
      await page.locator('#scheduleContent .schedule-period[aria-label="Stundenplan 2"] .danger-link').click();
      await answerDialog(page, "Stundenplan 2 wirklich entfernen?", "Entfernen");
      await expectStatus(page, "Stundenplan 2 entfernt");
    }, "button"],
  ];
  for (const [name, act, how, viewBack] of cases) {
    const before = await storedText(page);
    await act();
    assert.notEqual(await storedText(page), before, `${name} changed the record`);
    assert.equal(await page.isVisible("#statusAction"), true, name);
    assert.equal(await page.textContent("#statusAction"), "Rückgängig");
    if (how === "key") await page.keyboard.press("Control+z");
    else await page.click("#statusAction");
    await expectStatus(page, "Rückgängig gemacht");
    assert.equal(await storedText(page), before, `${name} undone byte for byte`);
    assert.equal(await page.isVisible("#statusAction"), false);
    // The view too: the month the fill-in jumped away from.
    assert.equal(await page.inputValue("#monthSelect"), "dezember", name);
    if (viewBack) await viewBack();
  }

  // A later change ends the offer: Strg+Z then takes back nothing, and the later work stays.
  await view("month");
  await day(page, "2026-12-15").getByRole("button", { name: "Eintrag am 15.12.2026 entfernen" }).click();
  await expectStatus(page, "DB am 15.12.2026 entfernt");
  await day(page, "2026-12-16").getByRole("button", { name: "+ Assistenz" }).click();
  assert.equal(await page.isVisible("#statusAction"), false);
  await page.keyboard.press("Control+z");
  const after = await storedStateOf(page, PASSWORD);
  assert.deepEqual(after.entries.dezember.map((e) => e.date), ["2026-12-14", "2026-12-16"]);
  await page.close();
});

test("messages stay: a refusal outlives the save after it, and a message ends with an action after its time", async () => {
  const page = await newPageWithState(shared, PASSWORD, record({
    entries: { dezember: [entry("2026-12-14", "Schulassistenz", "08:00", "13:00"), entry("2026-12-15", "DB", "", "")] },
  }), { at: DAILY_CLOCK });
  await page.click(".nav-button[data-view=month]");
  assert.equal(await page.getAttribute("#statusMessage", "aria-live"), "polite");
  assert.equal(await page.getAttribute("#statusMessage", "role"), "status");
  const payload = () => page.evaluate(() => localStorage.getItem("stundenwacht-encrypted-state-v1"));
  const storedBefore = await payload();

  // A stored time and, inside the save's delay, a reversed pair on another day.
  const from14 = day(page, "2026-12-14").getByLabel("Von am 14.12.2026");
  await from14.fill("0730");
  await from14.press("Tab");
  const db = day(page, "2026-12-15");
  await db.getByLabel("Von am 15.12.2026").fill("15");
  await db.getByLabel("Bis am 15.12.2026").fill("14");
  await db.getByLabel("Bis am 15.12.2026").press("Tab");
  const refusal = "Zeitpaar ist ungültig; Ende muss nach Beginn liegen";
  await page.waitForFunction((before) => localStorage.getItem("stundenwacht-encrypted-state-v1") !== before, storedBefore);
  await settledRecords(page);
  assert.notEqual(await payload(), storedBefore);
  assert.match(await page.textContent("#saveState"), /^Gespeichert \d\d:\d\d$/);
  assert.equal(await page.textContent("#statusMessage"), refusal);
  assert.deepEqual((await page.evaluate(() => globalThis.statusLog)).at(-1), refusal);

  // Within its time an action leaves it; after its time the next action ends it.
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.textContent("#statusMessage"), refusal);
  await page.waitForTimeout(6100);
  assert.equal(await page.textContent("#statusMessage"), refusal, "no action, no end");
  await page.keyboard.press("ArrowDown");
  assert.equal(await page.textContent("#statusMessage"), "");
  await page.close();
});

test("keys: months back and forth, today, print the month sheet, lock; each is named in its tooltip and the help", async () => {
  const page = await newPageWithState(shared, PASSWORD, record(), { at: DAILY_CLOCK });
  assert.equal(await page.inputValue("#monthSelect"), "dezember");
  await page.keyboard.press("Alt+ArrowRight");
  assert.equal(await page.inputValue("#monthSelect"), "januar");
  await page.keyboard.press("Alt+ArrowLeft");
  await page.keyboard.press("Alt+ArrowLeft");
  assert.equal(await page.inputValue("#monthSelect"), "november");
  // Today from another view: the month view on today's month, today marked for a moment.
  await page.keyboard.press("Alt+Home");
  assert.equal(await page.isVisible("#monthView"), true);
  assert.equal(await page.inputValue("#monthSelect"), "dezember");
  await page.waitForSelector(`#monthContent [data-day="${TODAY}"].day-highlight`);

  await page.keyboard.press("Control+p");
  await page.waitForSelector("#printView[data-document=month] .month-sheet", { state: "attached" });
  assert.match(await page.locator("#printView .month-sheet-header").textContent(), /Dezember/);

  assert.match(await page.getAttribute("#monthSelect", "title"), /Alt\+← \/ Alt\+→/);
  assert.match(await page.getAttribute("#monthToday", "title"), /Alt\+Pos1/);
  assert.match(await page.getAttribute("#lockApp", "title"), /Strg\+L/);
  await page.click(".nav-button[data-view=help]");
  await page.getByRole("tab", { name: "Monat bearbeiten" }).click();
  const help = await page.locator("#helpContent").textContent();
  for (const keys of ["Alt+← / Alt+→", "Alt+Pos1", "Strg+Z", "Strg+P", "Strg+L", "Strg+W / Strg+Q"]) assert.ok(help.includes(keys), keys);

  await Promise.all([page.waitForEvent("load"), page.keyboard.press("Control+l")]);
  await page.waitForFunction(() => document.body.classList.contains("locked") && document.activeElement?.id === "authPassword");
  assert.equal(await page.isHidden("#appShell"), true);
  await page.close();
});

test("öffnen and zum Tag lead to the day in the edit tab and mark it", async () => {
  const page = await newPageWithState(shared, PASSWORD, record({ entries: { oktober: [entry("2026-10-28", "DB")] } }), {
    at: DAILY_CLOCK,
  });
  await page.selectOption("#monthSelect", "oktober");
  await page.click(".nav-button[data-view=month]");
  await page.getByRole("tab", { name: "Monatsblatt" }).click();
  const row = page.locator("#monthContent .warning-row", { hasText: "28.10.2026" }).first();
  await row.getByRole("button", { name: "zum Tag" }).click();
  assert.equal(await page.getAttribute("#monthTabEdit", "aria-selected"), "true");
  await page.waitForSelector('#monthContent [data-day="2026-10-28"].day-highlight');
  await page.waitForFunction(() => {
    const box = document.querySelector('#monthContent [data-day="2026-10-28"]').getBoundingClientRect();
    return box.top >= 0 && box.bottom <= innerHeight;
  });

  await page.getByRole("tab", { name: "Monatsblatt" }).click();
  await page.selectOption("#monthSelect", "august");
  await page.click("#warningsNav");
  await page.locator("#warningsContent .warning-card", { hasText: "28.10.2026" }).first().getByRole("button", { name: "öffnen" }).click();
  assert.equal(await page.inputValue("#monthSelect"), "oktober");
  assert.equal(await page.getAttribute("#monthTabEdit", "aria-selected"), "true");
  await page.waitForSelector('#monthContent [data-day="2026-10-28"].day-highlight');

  await page.close();
});
