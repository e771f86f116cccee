// The observation workspace as a user works in it: T1, T2 and T3 forms, saving with its refusals, editing,
// removing, the unsaved-draft question, a child who left master data, and the printed history.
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

const PASSWORD = "Beobachtung26";
const shared = useServerAndBrowser({ before, after });

// Two children; Lena has left master data but keeps an observation of this school year.
function withObservations() {
  const state = record({ profile: { students: [{ id: "s1", name: "AB" }, { id: "s2", name: "CD" }] } });
  state.observations = {
    version: 1,
    activeStudentId: "s1",
    entries: [
      { id: "lena-1", type: "t3", studentId: "gone", studentNameSnapshot: "Lena", date: "2026-11-05", schoolYearStart: 2026,
        period: "", questionnaireVersion: 1, answers: { t3a1: { effect: "0", note: "" } },
        createdAt: "2026-11-05T09:00:00.000Z", updatedAt: "2026-11-05T09:00:00.000Z" },
    ],
  };
  return state;
}

const item = (page, id) => page.locator(`li.item[data-item="${id}"]`);
const answer = (page, id, label) => item(page, id).getByRole("button", { name: label, exact: true });
const stored = (page) => page.evaluate(() => globalThis.arvelo.store().current.observations.entries);

test("a T1 observation: refused, saved, reopened, changed and removed", async () => {
  const page = await newPageWithState(shared, PASSWORD, withObservations(), { at: new Date("2027-03-10T09:30:00") });
  await recordStatusLine(page);
  await page.click(".nav-button[data-view=observations]");
  await page.waitForSelector(".type-card");
  assert.equal(await page.locator("#monthSelectWrap").isHidden(), true);
  const cards = await page.locator(".type-card h3").allTextContents();
  assert.deepEqual(cards, ["Beobachtungsbogen", "Schülerperspektive", "Umfeldanalyse"]);
  assert.equal(await page.locator(".type-card").first().locator(".muted").textContent(), "15 Beobachtungsfragen");
  assert.deepEqual(await page.locator(".context-bar select option").allTextContents(), ["AB", "CD", "Lena - nicht mehr in Stammdaten"]);
  assert.deepEqual(await seriousAxeViolations(page, "#observationsContent"), []);

  await page.locator(".type-card").first().getByRole("button", { name: "+ Neue Erhebung" }).click();
  await page.waitForSelector("#observationDate");
  assert.equal(await page.inputValue("#observationDate"), "10.03.2027");
  assert.equal(await page.inputValue("#observationPeriod"), "maerz");
  assert.equal(await page.locator("#observationPeriod option:checked").textContent(), "März 2027");
  assert.equal(await page.textContent("#observationDraftStatus"), "Noch nicht gespeichert");
  assert.deepEqual(await seriousAxeViolations(page, "#observationsContent"), []);

  // Nothing answered: refused with the general text.
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, "Beobachtung nicht gespeichert: Kind, Datum und mindestens ein Wert müssen gesetzt sein.");

  // A second click keeps the choice; only "Auswahl löschen" empties it.
  await answer(page, "a1", "stabil").click();
  await answer(page, "a1", "stabil").click();
  assert.equal(await answer(page, "a1", "stabil").getAttribute("aria-pressed"), "true");
  await expectStatus(page, "Ungespeicherte Beobachtungsänderungen");
  assert.equal(await page.textContent("#observationDraftStatus"), "Ungespeicherte Änderungen");
  await item(page, "a1").getByRole("button", { name: "Auswahl löschen" }).click();
  assert.equal(await answer(page, "a1", "stabil").getAttribute("aria-pressed"), "false");
  await answer(page, "a1", "wechselhaft").click();
  await item(page, "a1").getByLabel("Unterstützung (optional)").selectOption({ label: "Erinnerung" });
  await item(page, "a1").getByLabel("Notiz").fill("  ruhig gearbeitet ");
  await screenshot(page, "observations-t1-form.png");

  // An empty date is refused, the draft stays.
  await page.fill("#observationDate", "");
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, "Beobachtung nicht gespeichert: Das gewählte Datum liegt nicht im ausgewählten Schuljahr.");
  assert.equal(await answer(page, "a1", "wechselhaft").getAttribute("aria-pressed"), "true");
  assert.equal(await page.inputValue("#observationPeriod"), "maerz");
  await page.fill("#observationDate", "9.3.2027");

  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Beobachtung gespeichert \d\d:\d\d$/);
  await page.waitForSelector(".entry-row");
  const [saved] = (await stored(page)).filter((entry) => entry.type === "t1");
  assert.equal(saved.period, "maerz");
  assert.equal(saved.studentNameSnapshot, "AB");
  assert.deepEqual(saved.answers, { a1: { score: "1", support: "erinn", note: "ruhig gearbeitet" } });
  const row = page.locator(".entry-row").filter({ hasText: "Beobachtungsbogen" });
  assert.equal(await row.locator("p").first().textContent(), "März 2027 · 9.3.2027 · 1/15 ausgefüllt");
  assert.equal(await page.locator(".type-card").first().locator(".type-card-latest").textContent(),
    "Letzte Erhebung: 9.3.2027 · 1/15 ausgefüllt");

  // Reopened and changed: same id and creation time, a new save time.
  await row.getByRole("button", { name: /öffnen$/ }).click();
  await page.waitForSelector("#observationDate");
  assert.equal(await page.textContent("#observationDraftStatus"), "Gespeichert");
  assert.equal(await page.locator(".observation-fields strong").textContent(), "AB");
  await answer(page, "b2", "eingeschränkt").click();
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Beobachtung gespeichert \d\d:\d\d$/);
  const [changed] = (await stored(page)).filter((entry) => entry.type === "t1");
  assert.equal(changed.id, saved.id);
  assert.equal(changed.createdAt, saved.createdAt);
  assert.equal(changed.answers.b2.score, "0");
  assert.equal((await stored(page)).length, 2);

  await page.getByRole("tab", { name: "Verlauf" }).click();
  await page.waitForSelector(".result-card");
  assert.deepEqual(await seriousAxeViolations(page, "#observationsContent"), []);
  await page.locator(".result-card").first().locator("summary").click();
  await screenshot(page, "observations-results.png");
  await page.getByRole("tab", { name: "Erhebungen" }).click();

  // Removing asks first.
  await page.locator(".entry-row").filter({ hasText: "Beobachtungsbogen" }).getByRole("button", { name: /entfernen$/ }).click();
  await answerDialog(page, "Beobachtungsbogen vom 9.3.2027 wirklich entfernen?", "OK");
  await page.waitForSelector(".muted:text('Für dieses Schuljahr liegen noch keine Beobachtungen vor.')");
  assert.equal((await stored(page)).length, 1);
  await page.close();
});

test("T2 and T3: periods, the unsaved-draft question, a child who left, and the printed history", async () => {
  const page = await newPageWithState(shared, PASSWORD, withObservations(), { at: new Date("2027-01-15T09:30:00") });
  await recordStatusLine(page);
  await countPrintRequests(page);
  await page.click(".nav-button[data-view=observations]");
  // The card opens its form with the keyboard.
  await page.locator(".type-card").nth(1).focus();
  await page.keyboard.press("Enter");
  await page.waitForSelector("#observationDate");
  assert.equal(await page.inputValue("#observationPeriod"), "halbjahr-1");
  // An empty period follows the date; a chosen half-year stays.
  await page.selectOption("#observationPeriod", "");
  await page.fill("#observationDate", "10.2.2027");
  await page.press("#observationDate", "Tab");
  assert.equal(await page.inputValue("#observationPeriod"), "halbjahr-2");
  await page.selectOption("#observationPeriod", "halbjahr-1");
  await page.fill("#observationDate", "1.3.27");
  await page.press("#observationDate", "Tab");
  assert.equal(await page.inputValue("#observationPeriod"), "halbjahr-1");
  await answer(page, "t2-1", "am wichtigsten").click();
  assert.deepEqual(await seriousAxeViolations(page, "#observationsContent"), []);

  // Leaving with a changed draft asks; refusing keeps the form and its answers.
  await page.click(".nav-button[data-view=dashboard]");
  await answerDialog(page, "Es gibt ungespeicherte Änderungen. Änderungen verwerfen?", "Abbrechen");
  assert.equal(await page.locator("#observationsView").isVisible(), true);
  assert.equal(await answer(page, "t2-1", "am wichtigsten").getAttribute("aria-pressed"), "true");
  await answer(page, "t2-1", "klappt gut").click();
  await page.getByRole("button", { name: "Speichern", exact: true }).click();
  await expectStatus(page, /^Beobachtung gespeichert \d\d:\d\d$/);

  // T3 for the child who left master data, with its dimension accents.
  await page.selectOption(".context-bar select", { label: "Lena - nicht mehr in Stammdaten" });
  assert.equal(await page.locator(".entry-row").first().locator("strong").textContent(), "Umfeldanalyse");
  await page.locator(".type-card").nth(2).getByRole("button", { name: "+ Neue Erhebung" }).click();
  await page.waitForSelector(".item-group");
  assert.equal(await page.locator(".item-group header h4").first().textContent(), "A. Struktur & Organisation");
  assert.equal(await page.inputValue("#observationPeriod"), "");
  assert.deepEqual(await seriousAxeViolations(page, "#observationsContent"), []);
  await answer(page, "t3a1", "eher hemmend").click();
  await answer(page, "t3b2", "keine Rolle").click();
  await screenshot(page, "observations-t3-form.png");
  await page.getByRole("button", { name: "← Zur Erhebungsübersicht" }).click();
  await answerDialog(page, "Es gibt ungespeicherte Änderungen. Änderungen verwerfen?", "OK");
  await page.waitForSelector(".type-card");
  await screenshot(page, "observations-overview.png");

  // The printed history of the child who left.
  await page.click(".nav-button[data-view=export]");
  const card = page.locator('[data-export="observations"]');
  await card.getByLabel("Person").selectOption({ label: "Lena - nicht mehr in Stammdaten" });
  assert.match(await card.locator(".export-context").textContent(), /^Pädagogische Erhebungen · Schuljahr: 2026\/2027 · Person: Lena - nicht mehr in Stammdaten$/);
  await card.getByRole("button", { name: "Drucken" }).click();
  await page.waitForFunction(() => globalThis.printRequests > 0);
  assert.deepEqual(await printTitles(page), { during: "Verlaufsdokumentation_2026-2027_Lena-nicht-mehr-in-Stammdaten", after: "Arvelo" });
  const text = await printedText(page, "observations");
  for (const expected of [
    "Verlaufsdokumentation pädagogischer Erhebungen",
    "2026/2027 · Lena - nicht mehr in Stammdaten",
    "Einordnung",
    "sie ist keine Diagnostik, keine Normwerte und keine automatische pädagogische Bewertung.",
    "Umfeldanalyse",
    "anlassbezogen · 5.11.2026 · Fragebogenversion 1",
    "1/23 ausgefüllt",
    "Verteilung",
    "Einzelwerte",
    "Die schulischen Abläufe sind für das Kind: förderlich",
  ]) {
    assert.ok(text.includes(expected), `the printout lacks "${expected}"`);
  }

  // With a changed draft, closing the page meets the browser's own leave-page question.
  await page.click(".nav-button[data-view=observations]");
  await page.locator(".type-card").first().getByRole("button", { name: "+ Neue Erhebung" }).click();
  await answer(page, "a1", "stabil").click();
  const question = new Promise((resolve) => page.once("dialog", (dialog) => {
    resolve(dialog.type());
    void dialog.accept();
  }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await question, "beforeunload");
});

const START_ERROR =
  "Die Schüleransicht konnte nicht im Vollbild gestartet werden. Sie wurde deshalb nicht geöffnet. Bitte erneut versuchen.";

// Presses Tab until the focus is on an element matching `selector`; the focus never leaves the student view.
async function tabTo(page, selector) {
  for (let presses = 0; presses < 60; presses++) {
    const state = await page.evaluate((wanted) => {
      const active = document.activeElement;
      return { inside: Boolean(active?.closest(".student-view")), found: Boolean(active?.matches(wanted)), where: active?.outerHTML.slice(0, 80) };
    }, selector);
    assert.ok(state.inside, `the focus left the student view: ${state.where}`);
    if (state.found) return;
    await page.keyboard.press("Tab");
  }
  throw new Error(`Tab never reached ${selector}`);
}

test("the student view: every question with the keyboard alone, in the document's full screen", async () => {
  // The page's real clock: the refused start below needs a timer that fires after real time has passed.
  const page = await newPageWithState(shared, PASSWORD, withObservations());
  await recordStatusLine(page);
  await page.click(".nav-button[data-view=observations]");
  await page.locator(".type-card").nth(1).getByRole("button", { name: "+ Neue Erhebung" }).click();
  await page.waitForSelector("#studentViewStart");

  // Without a recent user gesture the browser refuses full screen: a click from a timer after the gesture has
  // expired (five seconds in Chromium) leaves the view closed with the start error.
  await page.evaluate(() => setTimeout(() => document.getElementById("studentViewStart").click(), 6000));
  await page.waitForFunction(() => document.querySelector(".student-entry .warning-text"), null, { timeout: 15000, polling: 250 });
  assert.equal(await page.textContent(".student-entry .warning-text"), START_ERROR);
  assert.equal(await page.locator(".student-view").count(), 0);
  assert.equal(await page.evaluate(() => document.querySelector(".app-shell").inert), false);

  await page.focus("#studentViewStart");
  await page.keyboard.press("Enter");
  await page.waitForSelector(".student-view");
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  assert.equal(await page.evaluate(() => document.querySelector(".app-shell").inert), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains("student-view-active")), true);
  assert.deepEqual(await seriousAxeViolations(page, "#studentViewHost"), []);
  await screenshot(page, "student-view.png");

  const importance = ["w1", "w2", "w3", "w4"];
  const ability = ["k1", "k2", "k3", "k4"];
  for (let question = 0; question < 14; question++) {
    assert.equal(await page.textContent(".student-question-count"), `Frage ${question + 1} von 14`);
    await tabTo(page, `.answer-buttons[data-field=importance] [data-value=${importance[question % 4]}]`);
    await page.keyboard.press("Enter");
    await tabTo(page, `.answer-buttons[data-field=ability] [data-value=${ability[question % 4]}]`);
    await page.keyboard.press("Enter");
    if (question === 13) {
      assert.equal(await page.textContent(".student-save"), "Fertig speichern");
      assert.equal(await page.textContent(".student-next"), "Fertig");
      await tabTo(page, ".student-next");
    } else {
      assert.equal(await page.textContent(".student-next"), "Nächste Frage");
      await tabTo(page, ".student-next");
    }
    await page.keyboard.press("Enter");
  }
  assert.match(await page.textContent(".student-progress p"), /^14 von 14 Fragen vollständig · Alle Grundfragen sind beantwortet\.$/);
  assert.equal(await page.evaluate(() => document.querySelector("progress.student-bar").value), 100);
  assert.equal(await page.locator(".student-step.current").count(), 0);
  assert.equal(await page.locator(".student-step.done").count(), 14);
  assert.equal(await page.textContent(".student-closing h3"), "Schülerperspektive abschließen");
  assert.equal(await page.isEnabled(".student-back"), true);

  // Tab from the last element goes to the first; Escape asks for the password, and going back keeps the view.
  await tabTo(page, ".student-save");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Schüleransicht beenden");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#studentEndPassword");
  assert.match(await page.textContent("#studentEndTitle"), /^Es gibt ungespeicherte Antworten\. Schüleransicht trotzdem beenden\?/);
  await page.keyboard.press("Escape");
  await page.waitForSelector("#studentEndPassword", { state: "detached" });
  assert.equal(await page.locator(".student-view").count(), 1);
  await page.waitForFunction(() => document.activeElement?.closest(".student-view"), null, { polling: 100 });

  // Saving keeps the answers; the workspace comes back once the password is given.
  await tabTo(page, ".student-save");
  assert.equal(await page.textContent(".student-save"), "Speichern und beenden");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.activeElement?.id === "studentEndPassword");
  await page.keyboard.type(PASSWORD);
  await page.keyboard.press("Enter");
  await expectStatus(page, /^Beobachtung gespeichert \d\d:\d\d$/);
  await page.waitForSelector(".student-view", { state: "detached" });
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await page.evaluate(() => document.querySelector(".app-shell").inert), false);
  const [saved] = (await stored(page)).filter((entry) => entry.type === "t2");
  assert.equal(Object.keys(saved.answers).length, 14);
  assert.deepEqual(saved.answers["t2-6"], { importance: "w2", ability: "k2", note: "" });
  assert.equal(saved.period, "halbjahr-1");
  await page.close();
});
