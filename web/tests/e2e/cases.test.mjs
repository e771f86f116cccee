// The help's "Typische Fälle", followed literally in the month view on a school year proposed from the
// timetable: each card ends in the entries it describes, with no error and no warning it does not name.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerDialog, newPageWithState, useServerAndBrowser } from "./harness.mjs";
import { storedStateOf } from "./nodecrypto.mjs";
import { record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });
const day = (page, date) => page.locator(`#monthContent [data-day="${date}"]`);
const row = (page, date, index) => day(page, date).locator("tr[data-entry]").nth(index);

async function menu(page, date, name, item) {
  await day(page, date).getByRole("button", { name }).click();
  await day(page, date).getByRole("menuitem", { name: item, exact: true }).click();
}
const absence = (date, item) => (page) => menu(page, date, "+ Abwesenheit", item);
const further = (date, item) => (page) => menu(page, date, "+ Weitere Tätigkeit", item);
const assign = (date, index, item) => (page) => row(page, date, index).locator("select.entry-assignment").selectOption(item);
const times = (date, index, from, to) => async (page) => {
  for (const [field, text] of [["input.entry-from", from], ["input.entry-to", to]]) {
    await row(page, date, index).locator(field).fill(text);
    await row(page, date, index).locator(field).press("Tab");
  }
};
const text = (date, index, field, value) => (page) => row(page, date, index).locator(`textarea.entry-${field}`).fill(value);
const remove = (date, index) => (page) => row(page, date, index).locator(".entry-remove").click();
const click = (selector) => (page) => page.click(selector);

// Card → the steps the card says, on days of its own → what each day holds afterwards, and the warnings
// (texts, or patterns) the card names. Every other warning of those days fails the card.
const CARDS = [
  ["Schüler krank oder SbA ganzer Tag", "november", [absence("2026-11-02", "Schüler krank"), absence("2026-11-03", "SbA")],
    { "2026-11-02": [["Schüler krank", "", ""]], "2026-11-03": [["SbA", "", ""]] }, []],
  ["Schüler wird während des Tages krank", "november", [assign("2026-11-04", 0, "Abw. Schul-Schülerbedingt"), times("2026-11-04", 0, "08:00", "11:00")],
    { "2026-11-04": [["Abw. Schul-Schülerbedingt", "08:00", "11:00"]] }, []],
  ["Abweichung durch Mitarbeiter", "november", [assign("2026-11-05", 0, "Abweichung IA-bedingt"), times("2026-11-05", 0, "09:30", "13:00")],
    { "2026-11-05": [["Abweichung IA-bedingt", "09:30", "13:00"]] }, []],
  ["Krank während Schulzeit", "november", [absence("2026-11-06", "Krank")], { "2026-11-06": [["Krank", "", ""]] }, []],
  ["Eigenes Kind krank", "november", [absence("2026-11-09", "eigenes Kind krank")], { "2026-11-09": [["eigenes Kind krank", "", ""]] }, []],
  ["Vorgegebener Urlaub", "oktober", [click("#applyBvVacationMonth")],
    { "2026-10-12": [["Urlaub", "", ""]], "2026-10-16": [["Urlaub", "", ""]], "2026-10-19": [] }, []],
  ["Krank in Ferien oder Urlaub", "oktober", [assign("2026-10-13", 0, "Krank")],
    { "2026-10-13": [["Krank", "", ""]], "2026-10-19": [] }, [/^Herbstferien: nach Betriebsvereinbarung erwartet 19\.10\.2026\.$/]],
  ["Flexibler Urlaub, Sonderurlaub, Regeneration", "november",
    [absence("2026-11-10", "Urlaub flexibel"), absence("2026-11-11", "Sonderurlaub"), absence("2026-11-12", "Regenerationstag")],
    { "2026-11-10": [["Urlaub flexibel", "", ""]], "2026-11-11": [["Sonderurlaub", "", ""]], "2026-11-12": [["Regenerationstag", "", ""]] }, []],
  ["Klassenfahrt", "november",
    [further("2026-11-16", "Klassenfahrt"), further("2026-11-17", "Übernachtung"), further("2026-11-18", "Klassenfahrt Abreise"),
      times("2026-11-18", 0, "08:00", "15:30")],
    { "2026-11-16": [["Klassenfahrt", "", ""]], "2026-11-17": [["Übernachtung", "", ""]], "2026-11-18": [["Klassenfahrt Abreise", "08:00", "15:30"]] },
    [/^BV: 1[678]\.11\.2026: Klassenfahrt-Plusstunden ggf\. im Folgemonat auszahlen\.$/]],
  ["Schulveranstaltung während Schulzeit", "november", [further("2026-11-19", "Abw. Schul-Schülerbedingt"), times("2026-11-19", 1, "13:00", "15:00")],
    { "2026-11-19": [["Schulassistenz", "08:00", "13:00"], ["Abw. Schul-Schülerbedingt", "13:00", "15:00"]] }, []],
  ["Schulveranstaltung außerhalb Schulzeit", "november",
    [further("2026-11-20", "Schulveranstaltung"), times("2026-11-20", 1, "17:00", "18:30"), text("2026-11-20", 1, "activity", "Elternabend")],
    { "2026-11-20": [["Schulassistenz", "08:00", "13:00"], ["Schulveranstaltung", "17:00", "18:30"]] }, []],
  ["Fortbildung", "november",
    [further("2026-11-23", "Fortbildung"), times("2026-11-23", 1, "14:00", "16:00"),
      further("2026-11-24", "Fortbildung"), times("2026-11-24", 1, "08:30", "12:00"), remove("2026-11-24", 0),
      assign("2026-11-27", 0, "Fortbildung"), times("2026-11-27", 0, "08:30", "12:00")],
    { "2026-11-23": [["Schulassistenz", "08:00", "13:00"], ["Fortbildung", "14:00", "16:00"]], "2026-11-24": [["Fortbildung", "08:30", "12:00"]],
      "2026-11-27": [["Fortbildung", "08:30", "12:00"]] }, []],
  ["DB, HPG, Fahrzeit, Sonstiges", "november",
    [further("2026-11-25", "DB"), times("2026-11-25", 1, "13:30", "14:30"),
      further("2026-11-26", "Fahrzeiten"), times("2026-11-26", 1, "13:00", "13:30"), text("2026-11-26", 1, "note", "Fahrt zur Außenstelle")],
    { "2026-11-25": [["Schulassistenz", "08:00", "13:00"], ["DB", "13:30", "14:30"]],
      "2026-11-26": [["Schulassistenz", "08:00", "13:00"], ["Fahrzeiten", "13:00", "13:30"]] }, []],
];

// One page for all cards, made by the first: the school year proposed through the view's own command, each
// card on its own days.
let opened = null;
function proposedYear() {
  opened ??= (async () => {
    const page = await newPageWithState(shared, PASSWORD, record(), { at: new Date("2026-12-17T15:00:00") });
    await page.click(".nav-button[data-view=month]");
    await page.click("#generateSchoolAssistance");
    await answerDialog(page, await page.locator("dialog.confirm-dialog .confirm-question").textContent(), "Ergänzen");
    return page;
  })();
  return opened;
}

for (const [card, month, steps, days, named] of CARDS) {
  test(`case card "${card}", followed literally`, async () => {
    const page = await proposedYear();
    await page.selectOption("#monthSelect", month);
    for (const step of steps) await step(page);
    const state = await storedStateOf(page, PASSWORD);
    const held = Object.fromEntries(Object.keys(days).map((date) => [date,
      state.entries[month].filter((e) => e.date === date).map((e) => [e.assignment, e.from, e.to])]));
    assert.deepEqual(held, days);
    // The engine's warnings of the card's days: only those the card names.
    const warnings = await page.evaluate(({ month, dates }) => {
      const figures = globalThis.arvelo.store().call("monthViewFigures", [month]);
      const texts = dates.map((date) => figures.days.find((d) => d.date === date).dateText);
      return figures.warnings.map((w) => w.text).filter((t) => texts.some((d) => t.includes(d)));
    }, { month, dates: Object.keys(days) });
    assert.deepEqual(warnings.filter((t) => !named.some((n) => n.test(t))), [], "warnings the card does not name");
    for (const pattern of named) assert.ok(warnings.some((t) => pattern.test(t)), `the card's warning ${pattern}`);
  });
}
