// The recovery ways, the password change and the reset of all user data, as a user goes through them in
// Debian's Chromium: every lock reloads the page and every way back in goes through the lock overlay.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { expectStatus, lockPage, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";

const FIRST = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

async function openSecurity(page) {
  await page.click(".nav-button[data-view=settings]");
  await page.waitForSelector("#securitySettings");
}

async function unlockWith(page, password) {
  await page.fill("#authPassword", password);
  await page.click("#authSubmit");
}

const unlocked = (page) => page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
const overlayStatus = (page, text) =>
  page.waitForFunction((t) => document.getElementById("authStatus").textContent === t, text, { timeout: 20000 });

async function recover(page, mode, secrets, password) {
  await page.click(mode === "key" ? "#showRecoveryKeyAuth" : "#showRecoveryQuestionsAuth");
  if (mode === "key") await page.fill("#authRecoveryKey", secrets);
  else for (const [index, answer] of secrets.entries()) await page.fill(`#authRecoveryAnswer${index + 1}`, answer);
  await page.fill("#authNewPassword", password);
  await page.fill("#authNewPasswordConfirm", password);
  await page.click("#authSubmit");
}

const derivations = (page) => page.evaluate(() => globalThis.arvelo.keyDerivations());

// Runs `action` and answers how many keys the page derived meanwhile.
async function countingDerivations(page, action) {
  const before = await derivations(page);
  await action();
  return (await derivations(page)) - before;
}

async function createKey(page) {
  await page.click("#createRecoveryKey");
  const phrase = await page.textContent("#recoveryKeyPhrase", { timeout: 20000 });
  assert.match(phrase, /^[0-9a-f]{4}(-[0-9a-f]{4}){7}$/);
  return phrase;
}

test("the recovery key: recover, the old password fails, the key keeps working, a new key replaces it", async () => {
  const page = await newUnlockedPage(shared, FIRST);
  await openSecurity(page);
  assert.equal(await page.textContent("#createRecoveryKey"), "erzeugen");
  let phrase;
  assert.equal(await countingDerivations(page, async () => (phrase = await createKey(page))), 1, "a new recovery key");
  assert.deepEqual(await seriousAxeViolations(page, "#settingsView"), []);
  await page.locator("#securityEditor").scrollIntoViewIfNeeded();
  await screenshot(page, "security-key.png");
  await page.getByRole("button", { name: "Ich habe den Schlüssel gesichert" }).click();
  assert.equal(await page.textContent("#createRecoveryKey"), "neu erzeugen");

  // Typed in upper case with blanks around it; a too short new password is refused first.
  await lockPage(page);
  await page.click("#showRecoveryKeyAuth");
  await page.fill("#authRecoveryKey", phrase);
  await page.fill("#authNewPassword", "kurz");
  await page.fill("#authNewPasswordConfirm", "kurz");
  await page.click("#authSubmit");
  await overlayStatus(page, "Das Passwort braucht mindestens 8 Zeichen");
  await screenshot(page, "lock-recovery-key.png");
  await page.click("#backToPasswordAuth");
  // The recovery opens the key wrapper and wraps the data key for the new password: two derivations.
  assert.equal(
    await countingDerivations(page, async () => {
      await recover(page, "key", `  ${phrase.toUpperCase()}  `, "Herbstlaub2026");
      await unlocked(page);
    }),
    2,
  );

  await lockPage(page);
  await unlockWith(page, FIRST);
  await overlayStatus(page, "Passwort ist falsch");
  await unlockWith(page, "Herbstlaub2026");
  await unlocked(page);

  // Without hyphens the key is another text; with them it still works.
  await lockPage(page);
  await recover(page, "key", phrase.replaceAll("-", ""), "Winterzeit2026");
  await overlayStatus(page, "Wiederherstellung fehlgeschlagen");
  await page.click("#backToPasswordAuth");
  await recover(page, "key", phrase, "Winterzeit2026");
  await unlocked(page);

  // Changing the password keeps the key; a new key makes the old one useless.
  await openSecurity(page);
  await page.click("#changePassword");
  await page.fill("#currentPassword", "falsch-falsch");
  await page.fill("#newPassword", "Fruehling2027");
  await page.fill("#newPasswordConfirm", "Fruehling2027");
  await page.click("#saveNewPassword");
  await page.waitForFunction(() => document.getElementById("securityStatus")?.textContent === "Aktuelles Passwort ist falsch", null, { timeout: 20000 });
  await page.fill("#currentPassword", "Winterzeit2026");
  assert.equal(
    await countingDerivations(page, async () => {
      await page.click("#saveNewPassword");
      await page.waitForSelector("#securityEditor .form-status.ok", { timeout: 20000 });
    }),
    2,
    "the check and the new wrapper",
  );
  assert.equal(await page.textContent("#securityEditor .form-status.ok"), "Passwort geändert");
  await lockPage(page);
  await unlockWith(page, "Fruehling2027");
  await unlocked(page);
  await lockPage(page);
  await recover(page, "key", phrase, "Sommerzeit2027");
  await unlocked(page);

  await openSecurity(page);
  const replacement = await createKey(page);
  assert.notEqual(replacement, phrase);
  await lockPage(page);
  await recover(page, "key", phrase, "Sommerzeit2028");
  await overlayStatus(page, "Wiederherstellung fehlgeschlagen");
  await page.click("#backToPasswordAuth");
  await recover(page, "key", replacement, "Sommerzeit2028");
  await unlocked(page);
  await page.close();
});

test("security questions: answers in another case and spacing recover, short answers are refused", async () => {
  const page = await newUnlockedPage(shared, FIRST);
  await openSecurity(page);
  await page.click("#editRecoveryQuestions");
  const questions = ["Name des ersten Haustiers?", "Lieblingsfarbe als Kind?", "Erste Schule?"];
  const answers = ["Struppi der Hund", "dunkles Blau", "Grundschule Am Bach"];
  for (let n = 1; n <= 3; n++) {
    await page.fill(`#recoveryQuestion${n}`, questions[n - 1]);
    await page.fill(`#recoveryAnswer${n}`, n === 2 ? "  Blau  " : answers[n - 1]);
  }
  await page.getByRole("button", { name: "Sicherheitsfragen speichern" }).click();
  assert.equal(await page.textContent("#securityStatus"), "Bitte drei Antworten mit mindestens 6 Zeichen eintragen");
  await page.fill("#recoveryAnswer2", answers[1]);
  assert.equal(
    await countingDerivations(page, async () => {
      await page.getByRole("button", { name: "Sicherheitsfragen speichern" }).click();
      await page.waitForSelector("#securityEditor .form-status.ok", { timeout: 20000 });
    }),
    1,
  );
  assert.equal(await page.textContent("#securityEditor .form-status.ok"), "Sicherheitsfragen gespeichert");
  assert.equal(await page.isVisible("#disableRecoveryQuestions"), true);
  await screenshot(page, "security-panel.png");

  await lockPage(page);
  await page.click("#showRecoveryQuestionsAuth");
  assert.deepEqual(await page.locator("#authRecoveryFields label span").allTextContents(), [...questions, "Neues Passwort", "Neues Passwort wiederholen"]);
  await screenshot(page, "lock-recovery-questions.png");
  await page.click("#backToPasswordAuth");
  await recover(page, "questions", ["  STRUPPI   der hund ", "Dunkles   BLAU", "grundschule am bach"], "Neujahr2027!");
  await unlocked(page);

  // Disabled after a confirmation: the way is gone from the panel and from the lock overlay.
  await openSecurity(page);
  await page.click("#disableRecoveryQuestions");
  await page.locator("dialog.confirm-dialog").getByRole("button", { name: "OK" }).click();
  assert.match(await page.textContent("#securitySettings"), /Sicherheitsfragen\s*nicht eingerichtet/);
  await lockPage(page);
  assert.equal(await page.isHidden("#showRecoveryQuestionsAuth"), true);
  await page.close();
});

test("resetting all user data asks twice and keeps the school years", async () => {
  const page = await newUnlockedPage(shared, FIRST);
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").fill("Kim");
  const years = await page.evaluate(() => JSON.stringify(globalThis.arvelo.store().current.enabledSchoolYears));
  await page.click("#resetUserData");
  await page.locator("dialog.confirm-dialog").getByRole("button", { name: "OK" }).click();
  await page.locator("dialog.prompt-dialog input").fill("Löschen");
  await page.keyboard.press("Enter");
  await expectStatus(page, "Löschen abgebrochen");
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.profile.firstName), "Kim");

  await page.click("#resetUserData");
  await page.locator("dialog.confirm-dialog").getByRole("button", { name: "OK" }).click();
  await page.locator("dialog.prompt-dialog input").fill("  loeschen ");
  await page.keyboard.press("Enter");
  await expectStatus(page, "Alle Nutzerdaten gelöscht");
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.profile.firstName ?? ""), "");
  assert.equal(await page.evaluate(() => JSON.stringify(globalThis.arvelo.store().current.enabledSchoolYears)), years);
  assert.equal(await page.isVisible("#settingsView"), true);
  assert.equal(await page.inputValue("#monthSelect"), "august");
  await page.close();
});
