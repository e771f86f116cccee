// Numbers, dates and times as German users type them, in a Chromium whose language is English: every case
// of the shared table is checked in the decrypted storage; a refused one leaves the stored records as they
// were, byte for byte, and the field marked with its message. The window tests run the same table.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { newPageWithState, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { decryptStoredState, settledRecords as settled } from "./nodecrypto.mjs";

const table = JSON.parse(readFileSync(new URL("../shared/typed-input.json", import.meta.url), "utf8"));
const shared = useServerAndBrowser({ before, after }, { locale: "en-US" });

// The stored records once the save pipeline is done: the same text for half a second (a slot is read only
// when the focus leaves its row).
const settledRecords = (page) => settled(page, { quietReads: 2 });

function storedState(records) {
  return decryptStoredState(JSON.parse(records.auth), JSON.parse(records.payload), table.password);
}

const at = (value, path) => path.reduce((inner, key) => inner?.[key], value);

async function openView(page, view) {
  await page.click(`.nav-button[data-view=${view}]`);
  await page.waitForSelector(`#${view === "selfReflection" ? "selfReflection" : view}View:not([hidden])`);
}

// Types into the field as a user does (select, type, Tab) and returns what it then shows.
async function typeInto(page, id, text) {
  const field = page.locator(`[id="${id}"]`);
  await field.click();
  await field.press("Control+a");
  if (text) await field.pressSequentially(text);
  else await field.press("Delete");
  await field.press("Tab");
  return field;
}

test("every typed value of the table is stored as typed, or refused with the field marked", async () => {
  const page = await newPageWithState(shared, table.password, table.record);
  assert.equal(await page.evaluate(() => navigator.language), "en-US");
  let view = "";
  const failures = [];
  for (const entry of table.cases) {
    const field = table.fields[entry.field];
    if (field.view !== view) {
      await openView(page, field.view);
      view = field.view;
    }
    // The month view opens on today's month; the table's fields live in the month it names.
    if (field.month && (await page.inputValue("#monthSelect")) !== field.month) await page.selectOption("#monthSelect", field.month);
    await page.locator(`[id="${field.id}"]`).waitFor();
    const before = await settledRecords(page);
    const input = await typeInto(page, field.id, entry.typed);
    const after = await settledRecords(page);
    const label = `${entry.field} ← ${JSON.stringify(entry.typed)}`;
    const invalid = await input.getAttribute("aria-invalid");
    if (entry.refused !== undefined) {
      if (after.payload !== before.payload) failures.push(`${label}: the stored records changed`);
      if (invalid !== "true") failures.push(`${label}: the field is not marked`);
      const message = page.locator(`[id="${await input.getAttribute("aria-describedby")}"]`);
      if (!(await message.isVisible()) || (await message.textContent()) !== entry.refused) {
        failures.push(`${label}: the message reads ${JSON.stringify(await message.textContent())}`);
      }
      if ((await input.inputValue()).trim() !== entry.typed.trim()) failures.push(`${label}: the typed text is gone`);
    } else {
      const stored = at(storedState(after), field.path);
      if (JSON.stringify(stored) !== JSON.stringify(entry.stored)) failures.push(`${label}: stored ${JSON.stringify(stored)}`);
      if (invalid !== null) failures.push(`${label}: the field is marked`);
      if ((await input.inputValue()) !== entry.shown) failures.push(`${label}: shows ${JSON.stringify(await input.inputValue())}`);
    }
  }
  assert.deepEqual(failures, []);
  await page.close();
});

test("marked fields are seen and read: settings, month and timetable with their messages", async () => {
  const page = await newPageWithState(shared, table.password, table.record);
  await page.setViewportSize({ width: 1080, height: 720 });
  await openView(page, "settings");
  await typeInto(page, "contractHours", "195");
  await typeInto(page, "contract-c1-validFrom", "09/01/2026");
  assert.equal(await page.getByRole("button", { name: "Ferien-iCal importieren" }).count(), 1);
  await page.locator("#contractHours").scrollIntoViewIfNeeded();
  await screenshot(page, "typed-settings-marked-1080.png");
  assert.deepEqual(await seriousAxeViolations(page, "#settingsView"), []);

  await openView(page, "month");
  await page.selectOption("#monthSelect", "august");
  await typeInto(page, "to-00000000-0000-4000-8000-0000000000e1", "8:5");
  await typeInto(page, "paidPlusHours", "1.000");
  await page.locator('[data-day="2026-08-17"]').scrollIntoViewIfNeeded();
  await screenshot(page, "typed-month-marked-1080.png");
  assert.deepEqual(await seriousAxeViolations(page, "#monthView"), []);
  await page.setViewportSize({ width: 1280, height: 860 });
  await screenshot(page, "typed-month-marked-1280.png");
  await page.close();
});

test("the timetable reads 8 and 13.40, and shows a slot it could not store instead of leaving it out", async () => {
  const page = await newPageWithState(shared, table.password, table.record);
  await openView(page, "schedule");
  const week = page.locator(".week-block").first();
  const row = (day) => week.locator(".slot-row", { has: page.locator(".slot-day", { hasText: day }) });
  const slot = (day, side) => `slot-p1-k1-evenWeek-${day}-${side}`;

  await typeInto(page, slot("Di", "from"), "8");
  await typeInto(page, slot("Di", "to"), "13.40");
  let state = storedState(await settledRecords(page));
  assert.deepEqual(state.schedulePeriods[0].children[0].evenWeek.Di, { from: "08:00", to: "13:40", pauseMinutes: 0 });
  assert.equal(await page.inputValue(`#${slot("Di", "from")}`), "08:00");
  const total = await week.locator("summary").textContent();
  assert.match(total, /Gerade Woche · 10,67 h$/);

  const before = await settledRecords(page);
  await typeInto(page, slot("Mi", "from"), "8");
  await typeInto(page, slot("Mi", "to"), "13:5");
  assert.equal((await settledRecords(page)).payload, before.payload);
  assert.match(await row("Mi").getAttribute("class"), /unsaved/);
  assert.match(await row("Mi").textContent(), /Eingabe nicht gespeichert/);
  assert.equal(await page.getAttribute(`#${slot("Mi", "to")}`, "aria-invalid"), "true");
  assert.equal(await page.getAttribute(`#${slot("Mi", "from")}`, "aria-invalid"), null);
  assert.equal(await week.locator("summary").textContent(), "Gerade Woche · 10,67 h · ohne nicht gespeicherte Zeiten");
  await row("Mi").scrollIntoViewIfNeeded();
  await screenshot(page, "typed-schedule-unsaved.png");
  assert.deepEqual(await seriousAxeViolations(page, "#scheduleView"), []);

  // Corrected, the slot counts and the marks are gone.
  await typeInto(page, slot("Mi", "to"), "13.05");
  state = storedState(await settledRecords(page));
  assert.deepEqual(state.schedulePeriods[0].children[0].evenWeek.Mi, { from: "08:00", to: "13:05", pauseMinutes: 0 });
  assert.doesNotMatch(await row("Mi").getAttribute("class"), /unsaved/);
  assert.equal(await page.getAttribute(`#${slot("Mi", "to")}`, "aria-invalid"), null);
  assert.equal(await week.locator("summary").textContent(), "Gerade Woche · 15,75 h");
  await page.close();
});
