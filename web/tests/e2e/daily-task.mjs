// The daily task as a user does it, on a realistic record: a school year proposed from the timetable, today
// 17.12.2026. From the lock screen to today's "Bis" changed to 14:30 and stored. Every click is made at a
// point the user sees (no scrolling by the test driver), and every action is counted.
import assert from "node:assert/strict";
import { performance } from "node:perf_hooks";
import { answerDialog, newPageWithState } from "./harness.mjs";
import { settledRecords, storedStateOf } from "./nodecrypto.mjs";
import { record } from "./fixtures.mjs";

export const DAILY_PASSWORD = "Sommerferien26";
export const TODAY = "2026-12-17";
export const DAILY_CLOCK = new Date(`${TODAY}T15:10:00`);

// A page whose storage holds the proposed school year, back on the lock screen.
export async function lockedPageWithProposedYear(shared) {
  const page = await newPageWithState(shared, DAILY_PASSWORD, record(), { at: DAILY_CLOCK });
  await page.click(".nav-button[data-view=month]");
  await page.click("#generateSchoolAssistance");
  const question = await page.locator("dialog.confirm-dialog .confirm-question").textContent();
  await answerDialog(page, question, "Ergänzen");
  await page.waitForFunction(() => (globalThis.arvelo.store().current.entries.dezember ?? []).length > 0);
  await settledRecords(page);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  return page;
}

// Clicks the middle of what `selector` names, as a mouse would: it must be in the viewport and not covered.
async function clickWhereSeen(page, selector) {
  const seen = await page.evaluate((sel) => {
    const element = document.querySelector(sel);
    if (!element) return { found: false };
    const box = element.getBoundingClientRect();
    const x = box.left + box.width / 2;
    const y = box.top + box.height / 2;
    const inside = box.top >= 0 && box.bottom <= innerHeight && box.left >= 0 && box.right <= innerWidth;
    const hit = document.elementFromPoint(x, y);
    return { found: true, inside, uncovered: hit === element || element.contains(hit), x, y };
  }, selector);
  assert.ok(seen.found, `${selector} is on the page`);
  assert.ok(seen.inside && seen.uncovered, `${selector} is in view without scrolling`);
  await page.mouse.click(seen.x, seen.y);
}

// Runs the task on a locked page, typing `until` as "1430" is typed; answers the counted actions, the time
// from the page's start (the reload of the lock screen) to the stored entry, and today's stored entries.
export async function runDailyTask(page, until = "14:30") {
  const actions = { clicks: 0, keys: 0, wheel: 0 };
  const started = performance.now();
  await page.reload();
  // Typing right after the start reaches the password field.
  await page.waitForFunction(() => document.activeElement?.id === "authPassword");
  await page.keyboard.type(DAILY_PASSWORD);
  actions.keys += DAILY_PASSWORD.length;
  await page.keyboard.press("Enter");
  actions.keys += 1;
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });

  await clickWhereSeen(page, ".nav-button[data-view=month]");
  actions.clicks += 1;
  const id = await page.evaluate(
    (today) => document.querySelector(`#monthContent tbody[data-day="${today}"] input.entry-to`)?.id ?? "",
    TODAY,
  );
  assert.ok(id, "today has a row with a Bis field");
  const payloadBefore = await page.evaluate(() => localStorage.getItem("stundenwacht-encrypted-state-v1"));
  await clickWhereSeen(page, `#${id}`);
  actions.clicks += 1;
  const typed = until.replace(":", "");
  await page.keyboard.type(typed);
  actions.keys += typed.length;
  await page.keyboard.press("Tab");
  actions.keys += 1;

  // Stored: the encrypted record in the page's storage is a new one.
  await page.waitForFunction((before) => localStorage.getItem("stundenwacht-encrypted-state-v1") !== before, payloadBefore,
    { polling: 10 });
  const milliseconds = performance.now() - started;
  const state = await storedStateOf(page, DAILY_PASSWORD);
  const stored = state.entries.dezember.filter((entry) => entry.date === TODAY);
  return { actions, milliseconds, stored };
}
