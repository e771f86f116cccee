// Whole-day absences on days the timetable already filled: the planned rows make way, the user's own rows
// only when the user says so, and every replacement can be taken back.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerDialog, expectStatus, newPageWithState, useServerAndBrowser } from "./harness.mjs";
import { storedStateOf } from "./nodecrypto.mjs";
import { entry, planned, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });
const day = (page, date) => page.locator(`#monthContent [data-day="${date}"]`);
const onDay = (state, date) => state.entries.dezember.filter((e) => e.date === date).map((e) => e.assignment);
const monthWarnings = (page) =>
  page.evaluate(() => globalThis.arvelo.store().call("monthViewFigures", ["dezember"]).warnings.map((warning) => warning.text));

async function chooseAbsence(page, date, item) {
  await day(page, date).getByRole("button", { name: "+ Abwesenheit" }).click();
  await day(page, date).getByRole("menuitem", { name: item, exact: true }).click();
}

test("a whole-day absence replaces the untouched timetable row, asks for changed rows, and can be undone", async () => {
  const typed = { ...planned("2026-12-15"), activity: "Mathe" };
  const page = await newPageWithState(shared, PASSWORD, record({
    entries: { dezember: [planned("2026-12-14"), typed, planned("2026-12-16"), entry("2026-12-16", "DB", "14:00", "15:00"), planned("2026-12-17")] },
  }), { at: new Date("2026-12-18T09:00:00") });
  await page.click(".nav-button[data-view=month]");
  const before = JSON.stringify(await storedStateOf(page, PASSWORD));

  // Untouched: replaced in one step, said so, and undone byte for byte.
  await chooseAbsence(page, "2026-12-14", "Krank");
  await expectStatus(page, "Krank am 14.12.2026 eingetragen; 1 Eintrag des Tages ersetzt");
  assert.equal(await page.locator("dialog.confirm-dialog").count(), 0, "no question");
  let state = await storedStateOf(page, PASSWORD);
  assert.deepEqual(onDay(state, "2026-12-14"), ["Krank"]);
  assert.deepEqual((await monthWarnings(page)).filter((text) => text.includes("14.12.2026")), [], "no warning on the day");
  await page.click("#statusAction");
  await expectStatus(page, "Rückgängig gemacht");
  assert.equal(JSON.stringify(await storedStateOf(page, PASSWORD)), before);
  assert.equal(await day(page, "2026-12-14").locator("tr[data-entry]").count(), 1);

  // Changed or typed rows: the question, and each answer.
  const cases = [
    ["2026-12-15", "Urlaub", "Behalten", ["Schulassistenz", "Urlaub"]],
    ["2026-12-16", "Schüler krank", "Ersetzen", ["Schüler krank"]],
  ];
  for (const [date, absence, answer, left] of cases) {
    await chooseAbsence(page, date, absence);
    await answerDialog(page, "Die Einträge des Tages ersetzen?", answer);
    await page.waitForFunction(({ date, absence }) =>
      globalThis.arvelo.store().current.entries.dezember.some((e) => e.date === date && e.assignment === absence), { date, absence });
    state = await storedStateOf(page, PASSWORD);
    assert.deepEqual(onDay(state, date), left, `${date}: ${answer}`);
  }
  await expectStatus(page, "Schüler krank am 16.12.2026 eingetragen; 2 Einträge des Tages ersetzt");
  // The rest of the month is as it was.
  assert.deepEqual(onDay(state, "2026-12-17"), ["Schulassistenz"]);
  await page.close();
});
