// Privacy beyond the lock screen: the child's view ends only with the assistant's password, and an unattended
// page locks itself without losing an unsaved draft.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  expectStatus,
  fillStorage,
  freeStorage,
  newPageWithState,
  recordStatusLine,
  screenshot,
  seriousAxeViolations,
  useServerAndBrowser,
} from "./harness.mjs";
import { record } from "./fixtures.mjs";

const PASSWORD = "Schreibtisch26";
const shared = useServerAndBrowser({ before, after });

const withChild = () => record({ profile: { students: [{ id: "s1", name: "AB" }] } });
const inert = (page) => page.evaluate(() => document.querySelector(".app-shell").inert);
const inFullScreen = (page) => page.evaluate(() => document.fullscreenElement === document.documentElement);
const derivations = (page) => page.evaluate(() => globalThis.arvelo.keyDerivations());
const endQuestion = (page) => page.textContent("#studentEndTitle");

async function openStudentView(page) {
  await page.click("#studentViewStart");
  await page.waitForSelector(".student-view");
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
}

test("the student view ends only with the assistant's password, whichever way the end is asked for", async () => {
  const page = await newPageWithState(shared, PASSWORD, withChild());
  await page.click(".nav-button[data-view=observations]");
  await page.locator(".type-card").nth(1).getByRole("button", { name: "+ Neue Erhebung" }).click();
  await openStudentView(page);
  const firstImportance = page.locator(".student-view .answer-buttons[data-field=importance] [data-value=w1]");
  await firstImportance.click();

  // The button asks; a wrong password is refused with one key derivation, and nothing else changes.
  await page.click(".student-end");
  await page.waitForSelector("#studentEndPassword");
  assert.match(await endQuestion(page), /^Es gibt ungespeicherte Antworten\. Schüleransicht trotzdem beenden\?/);
  assert.equal(await page.evaluate(() => document.activeElement?.id), "studentEndPassword");
  assert.deepEqual(await seriousAxeViolations(page, "#studentViewHost"), []);
  const before = await derivations(page);
  await page.fill("#studentEndPassword", "Kinderrate");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("studentEndError")?.textContent === "Passwort ist falsch");
  await screenshot(page, "student-view-password.png");
  assert.equal(await derivations(page), before + 1);
  assert.equal(await page.inputValue("#studentEndPassword"), "");
  assert.equal(await inFullScreen(page), true);
  assert.equal(await inert(page), true);

  // Escape goes back to the question the child was on, and Escape again asks for the password once more.
  await page.keyboard.press("Escape");
  await page.waitForSelector("#studentEndPassword", { state: "detached" });
  assert.equal(await firstImportance.getAttribute("aria-pressed"), "true");
  await page.keyboard.press("Escape");
  await page.waitForSelector("#studentEndPassword");

  // The browser's own way out of full screen brings the question, and the frame stays covered and inert;
  // going back to the questions asks for full screen again.
  await page.click(".student-end-cancel");
  await page.waitForSelector("#studentEndPassword", { state: "detached" });
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForSelector("#studentEndPassword");
  assert.equal(await inert(page), true);
  assert.equal(await page.evaluate(() => document.elementFromPoint(640, 430)?.closest("#studentViewHost") !== null), true);
  await page.click(".student-end-cancel");
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);

  // The right password ends the view; the answer stays in the form's unsaved draft.
  await page.click(".student-end");
  await page.fill("#studentEndPassword", PASSWORD);
  await page.keyboard.press("Enter");
  await page.waitForSelector(".student-view", { state: "detached" });
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await inert(page), false);
  assert.equal(await page.textContent("#observationDraftStatus"), "Ungespeicherte Änderungen");
  assert.equal(await page.locator("li.item .answer-buttons[data-field=importance] [aria-pressed=true]").count(), 1);

  // A save from the view keeps the answers and still asks for the password before the workspace shows.
  await recordStatusLine(page);
  await openStudentView(page);
  await page.click(".student-save");
  await page.waitForSelector("#studentEndPassword");
  assert.match(await page.textContent(".student-end-note"), /^Antworten gespeichert \d\d:\d\d$/);
  assert.equal(await endQuestion(page), "Schüleransicht beenden?");
  const saved = await page.evaluate(() => globalThis.arvelo.store().current.observations.entries.filter((entry) => entry.type === "t2"));
  assert.equal(saved.length, 1);
  assert.equal(await inert(page), true);
  await page.fill("#studentEndPassword", PASSWORD);
  await page.click(".student-end-confirm");
  await expectStatus(page, /^Beobachtung gespeichert \d\d:\d\d$/);
  await page.waitForSelector(".student-view", { state: "detached" });
  await page.waitForSelector(".type-cards");
  await page.close();
});

const MINUTE = 60_000;
// A lock reloads the page: a mark left in it shows that none began. The short real wait gives a lock that
// has begun the time to show.
async function markPage(page) {
  await page.evaluate(() => (globalThis.notReloaded = true));
}
async function stillUnlocked(page) {
  await new Promise((resolve) => setTimeout(resolve, 1000));
  return page.evaluate(() => globalThis.notReloaded === true && !document.body.classList.contains("locked"));
}

async function unlockAgain(page) {
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  await page.fill("#authPassword", PASSWORD);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])");
  await recordStatusLine(page);
}

// A T1 form with one answer that is not saved.
async function openDraft(page) {
  await page.click(".nav-button[data-view=observations]");
  await page.locator(".type-card").first().getByRole("button", { name: "+ Neue Erhebung" }).click();
  await page.locator('li.item[data-item="a1"]').getByRole("button", { name: "stabil", exact: true }).click();
}

test("an unattended page locks itself after the chosen time and keeps the unsaved draft", async () => {
  // From here on the pages of this browser run on its test clock, which moves on by itself.
  await shared.browser.context.clock.install({ time: new Date("2027-03-10T09:30:00") });
  const page = await newPageWithState(shared, PASSWORD, withChild());
  await page.click(".nav-button[data-view=settings]");
  assert.equal(await page.inputValue("#idleLockMinutes"), "10");
  await openDraft(page);

  // Not before ten minutes without input; a key pressed starts the time anew.
  await markPage(page);
  await page.clock.fastForward(9 * MINUTE + 50_000);
  assert.equal(await stillUnlocked(page), true);
  await page.keyboard.press("Shift");
  await page.clock.fastForward(2 * MINUTE);
  assert.equal(await stillUnlocked(page), true);
  await page.clock.fastForward(8 * MINUTE + 1000);
  await page.waitForFunction(() => document.body.classList.contains("locked"));
  // Kept under the data key, not in the clear.
  const kept = await page.evaluate(() => localStorage.getItem("stundenwacht-kept-drafts-v1"));
  assert.ok(kept && !kept.includes("answers"), kept);

  // The draft comes back, unsaved, where it was edited.
  await unlockAgain(page);
  const chosen = page.locator('li.item[data-item="a1"]').getByRole("button", { name: "stabil", exact: true });
  await chosen.waitFor();
  assert.equal(await chosen.getAttribute("aria-pressed"), "true");
  assert.equal(await page.textContent("#observationDraftStatus"), "Ungespeicherte Änderungen");
  assert.equal(await page.evaluate(() => localStorage.getItem("stundenwacht-kept-drafts-v1")), null);
  assert.equal(await page.evaluate(() => document.getElementById("statusMessage").textContent),
    "Der nicht gespeicherte Entwurf von vor der Sperre ist wieder da. Bitte speichern oder verwerfen.");

  // "nie": two hours without input leave the page open.
  await page.click(".nav-button[data-view=settings]");
  await page.locator("dialog.confirm-dialog").getByRole("button", { name: "OK" }).click();
  await page.selectOption("#idleLockMinutes", "0");
  await expectStatus(page, "Arvelo sperrt sich nicht mehr von selbst. Beim Verlassen des Platzes bitte „Sperren“ wählen.");
  await markPage(page);
  await page.clock.fastForward(120 * MINUTE);
  assert.equal(await stillUnlocked(page), true);
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.idleLockMinutes), 0);

  // Five minutes, and a page that cannot store the draft stays open and says so.
  await page.selectOption("#idleLockMinutes", "5");
  await page.clock.fastForward(3000);
  // The form left by the question above is still the open one, now empty: one answer makes a draft again.
  await page.click(".nav-button[data-view=observations]");
  await page.locator('li.item[data-item="a1"]').getByRole("button", { name: "stabil", exact: true }).click();
  await fillStorage(page);
  await recordStatusLine(page);
  await page.clock.fastForward(5 * MINUTE + 1000);
  await expectStatus(page, /^Nicht gesperrt: Die letzten Änderungen konnten nicht gespeichert werden\./);
  assert.equal(await stillUnlocked(page), true);
  await freeStorage(page);
  await page.clock.fastForward(5 * MINUTE + 1000);
  await page.waitForFunction(() => document.body.classList.contains("locked"));
  await page.close();
});
