// The self-reflection workspace as a user works in it: new reflections, answers taken back, refusals, the
// summary bars, editing, deleting, the unsaved-draft question, an entry this version cannot edit, the print.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  countPrintRequests,
  printTitles,
  printedText,
  answerDialog,
  expectStatus,
  newPageWithState,
  recordStatusLine,
  screenshot,
  seriousAxeViolations,
  useServerAndBrowser,
} from "./harness.mjs";
import { record } from "./fixtures.mjs";

const PASSWORD = "Reflexion2026";
const shared = useServerAndBrowser({ before, after });

// The toolbar's school year is 2027/2028; a reflection made now is still dated today. One stored reflection
// of a questionnaire this version does not know.
function withReflections() {
  const state = record();
  state.enabledSchoolYears = [2026, 2027];
  state.schoolYearStart = 2027;
  state.selfReflection = {
    version: 1,
    activeType: "fachkraefte",
    entries: [{ id: "alt", type: "tagebuch", date: "2026-11-02", questionnaireVersion: 1, answers: { frei: { text: "x" } }, note: "",
      createdAt: "2026-11-02T08:00:00.000Z", updatedAt: "2026-11-02T08:00:00.000Z" }],
  };
  return state;
}

const item = (page, id) => page.locator(`li.item[data-item="${id}"]`);
const group = (page, id, field) => item(page, id).locator(`.answer-buttons[data-field=${field}]`);
const entries = (page) => page.evaluate(() => globalThis.arvelo.store().current.selfReflection.entries);

test("reflections: new, refused, saved, edited, deleted, and the private printout", async () => {
  const page = await newPageWithState(shared, PASSWORD, withReflections(), { at: new Date("2026-12-15T10:00:00") });
  await recordStatusLine(page);
  await countPrintRequests(page);
  await page.click(".nav-button[data-view=selfReflection]");
  await page.waitForSelector(".reflection-card");
  assert.equal(await page.locator("#schoolYearWrap").isHidden(), true);
  assert.equal(await page.locator("#monthSelectWrap").isHidden(), true);
  assert.deepEqual(await page.locator(".reflection-card .muted").allTextContents(), ["18 Aussagen", "20 Aussagen"]);
  assert.deepEqual(await page.locator(".reflection-card .type-card-latest").allTextContents(),
    ["Letzte gültig datierte Reflexion: keine", "Letzte gültig datierte Reflexion: keine"]);
  assert.deepEqual(await seriousAxeViolations(page, "#selfReflectionContent"), []);

  // A new reflection is dated today whatever the toolbar's school year.
  await page.locator(".reflection-card").first().getByRole("button", { name: "Neue Reflexion" }).click();
  await page.waitForSelector("#reflectionDate");
  assert.equal(await page.inputValue("#reflectionDate"), "15.12.2026");
  assert.equal(await page.textContent("#selfReflectionStatus"), "Noch nicht gespeichert");
  // A second click on the chosen value takes it back.
  await group(page, "f-1", "competence").getByRole("button", { name: "trifft zu", exact: true }).click();
  assert.equal(await group(page, "f-1", "competence").getByRole("button", { name: "trifft zu", exact: true }).getAttribute("aria-pressed"), "true");
  await group(page, "f-1", "competence").getByRole("button", { name: "trifft zu", exact: true }).click();
  assert.equal(await group(page, "f-1", "competence").getByRole("button", { name: "trifft zu", exact: true }).getAttribute("aria-pressed"), "false");
  await expectStatus(page, "Ungespeicherte Selbstreflexion");
  assert.equal(await page.textContent("#selfReflectionStatus"), "Ungespeicherte Änderungen");
  for (const [id, competence, importance] of [["f-1", "trifft zu", "mittel"], ["f-2", "trifft zu", null], ["f-3", "trifft nicht zu", "gar nicht"]]) {
    await group(page, id, "competence").getByRole("button", { name: competence, exact: true }).click();
    if (importance) await group(page, id, "importance").getByRole("button", { name: importance, exact: true }).click();
  }
  await item(page, "f-2").getByLabel("Notiz").fill("Team fragen");
  assert.deepEqual(await seriousAxeViolations(page, "#selfReflectionContent"), []);
  await screenshot(page, "self-reflection-form.png");

  // An invalid date is refused; the draft stays.
  await page.fill("#reflectionDate", "31.12.1899");
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, "Selbstreflexion nicht gespeichert: Bitte ein gültiges Datum auswählen.");
  assert.equal(await page.textContent("#selfReflectionContent .warning-text"), "Selbstreflexion nicht gespeichert: Bitte ein gültiges Datum auswählen.");
  assert.equal(await group(page, "f-3", "competence").getByRole("button", { name: "trifft nicht zu", exact: true }).getAttribute("aria-pressed"), "true");

  // Leaving the view with changes asks; refusing keeps the form.
  await page.click(".nav-button[data-view=dashboard]");
  await answerDialog(page, "Es gibt ungespeicherte Selbstreflexionseinträge. Änderungen verwerfen?", "Abbrechen");
  assert.equal(await page.locator("#selfReflectionView").isVisible(), true);
  assert.equal(await item(page, "f-2").getByLabel("Notiz").inputValue(), "Team fragen");

  await page.fill("#reflectionDate", "15.12.2026");
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Selbstreflexion gespeichert \d\d:\d\d$/);
  // Saved: the detail view with its bars.
  await page.waitForSelector(".reflection-title");
  const competence = page.locator(".summary-bar").first();
  assert.equal(await competence.locator(".summary-bar-label").textContent(), "Passt gerade");
  assert.equal(await competence.locator(".summary-bar-total").textContent(), "3 Antworten");
  const widths = await competence.locator("rect").evaluateAll((rects) => rects.map((rect) => rect.getAttribute("width")));
  assert.deepEqual(widths, ["33", "0", "0", "0", "67"]);
  assert.equal(await competence.locator("rect title").first().textContent(), "trifft nicht zu: 1");
  assert.deepEqual(await seriousAxeViolations(page, "#selfReflectionContent"), []);
  const [saved] = (await entries(page)).filter((entry) => entry.type === "fachkraefte");
  assert.equal(saved.date, "2026-12-15");
  assert.deepEqual(saved.answers["f-2"], { competence: "k4", importance: "", note: "Team fragen" });

  // In the history the statement with one answer counts as partial.
  await page.getByRole("button", { name: "Zum Verlauf" }).click();
  const fachkraefte = page.locator(".reflection-result").filter({ hasText: "Fachkräfte-Reflexion" });
  assert.equal(await fachkraefte.locator("header p").textContent(), "15.12.2026 · 2/18 vollständig · 1 teilweise");
  await fachkraefte.getByRole("button", { name: /öffnen$/ }).click();

  // Editing keeps id and creation time.
  await page.getByRole("button", { name: "Bearbeiten" }).click();
  assert.equal(await page.textContent("#selfReflectionStatus"), "Gespeichert");
  await group(page, "f-2", "importance").getByRole("button", { name: "sehr wichtig", exact: true }).click();
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Selbstreflexion gespeichert \d\d:\d\d$/);
  const [edited] = (await entries(page)).filter((entry) => entry.type === "fachkraefte");
  assert.equal(edited.id, saved.id);
  assert.equal(edited.createdAt, saved.createdAt);
  assert.equal(edited.answers["f-2"].importance, "w4");

  // A reflection that is only a general note.
  await page.getByRole("button", { name: "Zum Verlauf" }).click();
  await page.getByRole("tab", { name: "Bögen" }).click();
  await page.locator(".reflection-card").nth(1).getByRole("button", { name: "Neue Reflexion" }).click();
  await page.fill("#reflectionNote", "Heute nur eine Notiz.");
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Selbstreflexion gespeichert \d\d:\d\d$/);
  assert.equal(await page.textContent(".reflection-note"), "Heute nur eine Notiz.");

  // The history: newest first, the partial item counted, the unknown questionnaire read-only.
  await page.getByRole("button", { name: "Zum Verlauf" }).click();
  const lines = await page.locator(".reflection-result header p").allTextContents();
  assert.ok(lines.includes("15.12.2026 · 3/18 vollständig"), lines.join(" | "));
  assert.ok(lines.includes("2.11.2026 · Typ tagebuch · Fragebogenversion 1"), lines.join(" | "));
  assert.deepEqual(await seriousAxeViolations(page, "#selfReflectionContent"), []);
  await screenshot(page, "self-reflection-results.png");
  await page.locator(".reflection-result").filter({ hasText: "Unbekannter Fragebogentyp" }).getByRole("button", { name: /öffnen$/ }).click();
  assert.equal(await page.textContent("#selfReflectionContent .warning-text"),
    "Unbekannter Fragebogentyp. Antworten bleiben gespeichert und können mit dieser Programmversion nicht bearbeitet werden.");
  assert.equal(await page.getByRole("button", { name: "Bearbeiten" }).count(), 0);
  assert.deepEqual(await seriousAxeViolations(page, "#selfReflectionContent"), []);
  await page.getByRole("button", { name: "Zum Verlauf" }).click();

  // Deleting asks.
  const before = (await entries(page)).length;
  await page.locator(".reflection-result").filter({ hasText: "Resilienz" }).getByRole("button", { name: /löschen$/ }).click();
  await answerDialog(page, "Diese Selbstreflexion löschen?", "OK");
  assert.equal((await entries(page)).length, before - 1);

  // The private printout, without the pseudonym line.
  await page.click(".nav-button[data-view=export]");
  const card = page.locator('[data-export="selfReflection"]');
  assert.equal(await card.locator(".export-context").textContent(), "Private Selbstreflexion · alle Bögen · 2 Einträge");
  await card.getByLabel("Auswahl").selectOption({ label: "Fachkräfte-Reflexion" });
  assert.equal(await card.locator(".export-context").textContent(), "Private Selbstreflexion · Fachkräfte-Reflexion · 1 Eintrag");
  await card.getByRole("button", { name: "Drucken" }).click();
  await page.waitForFunction(() => globalThis.printRequests > 0);
  assert.deepEqual(await printTitles(page), { during: "Mitarbeiter-Reflexion_2026-12-15", after: "Arvelo" });
  const text = await printedText(page, "self-reflection");
  for (const expected of ["Mitarbeiter-Reflexion", "Private Selbstreflexion · Fachkräfte-Reflexion", "Einordnung",
    "keine automatische Empfehlung.", "15.12.2026 · Fragebogenversion 1", "Passt gerade", "3 Antworten", "Einzelwerte",
    "1. Ich kann gut mit schwierigen Situationen im Berufsalltag umgehen."]) {
    assert.ok(text.includes(expected), `the printout lacks "${expected}"`);
  }
  assert.ok(!text.includes("Pseudonym"), "the printout names the children");
  await page.close();
});
