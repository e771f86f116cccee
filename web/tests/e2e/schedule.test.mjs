// The timetable editor as a user works with it, in Debian's Chromium: two children whose Tuesday times
// overlap, an inherited slot, lead and lag, the half-filled refusal, periods and the certificate time.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { expectStatus, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { storedStateOf } from "./nodecrypto.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

async function unlockedWithTwoChildren() {
  const page = await newUnlockedPage(shared, PASSWORD);
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Bezeichnung / Pseudonym für Kind 1").fill("AB");
  await page.click("#addStudent");
  await page.getByLabel("Bezeichnung / Pseudonym für Kind 2").fill("CD");
  await page.click(".nav-button[data-view=schedule]");
  await page.waitForSelector("#addSchedulePeriod");
  return page;
}

const storedState = (page) => storedStateOf(page, PASSWORD);

const child = (page, name) => page.locator(".child-block", { has: page.locator("summary strong", { hasText: name }) });
const slotRow = (page, name, week, day) =>
  child(page, name).locator(".week-block").nth(week === "gerade" ? 0 : 1).locator(".slot-row", { hasText: day });

async function enterSlot(page, name, week, day, from, to) {
  const label = `${day} ${week} Woche`;
  const block = child(page, name);
  if (week === "ungerade") await block.locator(".week-block").nth(1).evaluate((details) => (details.open = true));
  await block.getByLabel(`${label} von`).fill(from);
  await block.getByLabel(`${label} bis`).fill(to);
  await block.getByLabel(`${label} bis`).press("Tab");
}

test("two children, an overlap, an inherited slot, lead and lag, and what is stored", async () => {
  const page = await unlockedWithTwoChildren();

  // An even-week Monday is inherited by the odd week, with its times as placeholders.
  await enterSlot(page, "AB", "gerade", "Mo", "08:00", "13:00");
  const odd = slotRow(page, "AB", "ungerade", "Mo");
  await child(page, "AB").locator(".week-block").nth(1).evaluate((details) => (details.open = true));
  assert.equal(await odd.getByLabel("Mo ungerade Woche von").getAttribute("placeholder"), "08:00");
  assert.equal(await odd.getByLabel("Mo ungerade Woche von").inputValue(), "");
  assert.match(await odd.textContent(), /wie andere Woche/);
  assert.match(await child(page, "AB").locator("summary").first().textContent(), /gerade 5,00 h\s+ungerade 5,00 h/);

  // Tuesday of the odd week: AB 08:00–12:00 and CD 11:00–13:00 overlap from 11:00 to 12:00.
  await enterSlot(page, "AB", "ungerade", "Di", "8:00", "12:00");
  await enterSlot(page, "CD", "ungerade", "Di", "11:00", "13:00");
  assert.match(await slotRow(page, "AB", "ungerade", "Di").textContent(), /11:00-12:00 mit CD/);
  assert.match(await slotRow(page, "CD", "ungerade", "Di").textContent(), /11:00-12:00 mit AB/);
  for (const name of ["AB", "CD"]) {
    assert.equal(await child(page, name).locator("summary .conflict-mark").first().textContent(), "Konflikt");
  }

  // Lead and lag are clamped to 15 and widen the hours, not the pause note.
  await child(page, "AB").getByLabel("Vorlauf").fill("20");
  await child(page, "AB").getByLabel("Vorlauf").press("Tab");
  assert.equal(await child(page, "AB").getByLabel("Vorlauf").inputValue(), "15");
  await child(page, "AB").getByLabel("Nachlauf").fill("2.6");
  await child(page, "AB").getByLabel("Nachlauf").press("Tab");
  assert.equal(await child(page, "AB").getByLabel("Nachlauf").inputValue(), "3");

  // A half-filled pair is refused and keeps the stored slot.
  await child(page, "CD").getByLabel("Di ungerade Woche bis").fill("");
  await child(page, "CD").getByLabel("Di ungerade Woche bis").press("Tab");
  await expectStatus(page, "Stundenplanzeit nicht gespeichert: Von und Bis müssen beide ausgefüllt oder beide leer sein.");

  assert.deepEqual(await seriousAxeViolations(page, "#scheduleView"), []);
  await slotRow(page, "AB", "ungerade", "Di").scrollIntoViewIfNeeded();
  await screenshot(page, "schedule-conflict.png");

  const state = await storedState(page);
  const [ab, cd] = state.schedulePeriods[0].children;
  assert.deepEqual([ab.name, cd.name], ["AB", "CD"]);
  assert.deepEqual(ab.evenWeek.Mo, { from: "08:00", to: "13:00", pauseMinutes: 0 });
  assert.deepEqual(ab.oddWeek.Di, { from: "08:00", to: "12:00", pauseMinutes: 0 });
  assert.deepEqual(cd.oddWeek.Di, { from: "11:00", to: "13:00", pauseMinutes: 0 });
  assert.equal(ab.preLeadMinutes, 15);
  assert.equal(ab.postLeadMinutes, 3);
  assert.deepEqual(state.schedulePeriods[0].evenWeek, ab.evenWeek, "the period's weeks follow its first child");

  // Clearing both times removes the slot.
  await enterSlot(page, "CD", "ungerade", "Di", "", "");
  await expectStatus(page, "Stundenplanzeit gelöscht");
  assert.equal((await storedState(page)).schedulePeriods[0].children[1].oddWeek.Di, undefined);
  await page.close();
});

test("periods, their removal, and the certificate time", async () => {
  const page = await unlockedWithTwoChildren();
  // The only period runs to the end of the school year: a new one gets no dates and a message.
  await page.click("#addSchedulePeriod");
  assert.equal(await page.locator(".schedule-period").count(), 2);
  await expectStatus(page, /^Neuer Stundenplan angelegt: Gültigkeitszeitraum bitte festlegen/);
  const first = page.locator(".schedule-period").first();
  assert.equal(await first.getByLabel("Bezeichnung").inputValue(), "Stundenplan 2");
  assert.match(await first.textContent(), /Warnung: Gültig-von-Datum fehlt; Stundenplanzeitraum bitte prüfen\./);
  await first.getByRole("button", { name: "Entfernen" }).click();
  assert.equal(await page.textContent("dialog .confirm-question"), "Stundenplan 2 wirklich entfernen?");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelectorAll(".schedule-period").length === 1);
  assert.equal(await page.locator(".schedule-period button:has-text('Entfernen')").count(), 0);

  await page.click("#copyPreviousSchedule");
  await expectStatus(page, "Kein Stundenplan aus dem Vorjahr gespeichert");

  await page.fill("#certificateEndTime", "11:15");
  await page.press("#certificateEndTime", "Tab");
  await page.waitForFunction(() => document.querySelector(".certificate-list").textContent.includes("11:15"));
  assert.match(await page.textContent(".certificate-list"), /Zeugnisausgabe Halbjahr\s*29\.1\.2027\s*11:15\s*berechnet/);
  assert.equal((await storedState(page)).certificateEndTime, "11:15");
  await page.close();
});
