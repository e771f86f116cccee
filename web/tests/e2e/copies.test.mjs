// Two copies of the page on one storage (two tabs of the same address, or a window on another session bus):
// a second copy takes over or stays locked, a copy that is out of date writes nothing over the other's data,
// and an import elsewhere ends the session. Every outcome is checked in the decrypted storage.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { answerDialog, newPageWithState, screenshot, useServerAndBrowser } from "./harness.mjs";
import { decrypt, decryptStoredState, encrypt, passwordKey, storedStateOf, versionTwoStorage } from "./nodecrypto.mjs";
import { record } from "./fixtures.mjs";

const PASSWORD = "Zwei-Fenster-2026";
const AUTH = "stundenwacht-auth-v1";
const STATE = "stundenwacht-encrypted-state-v1";
const CONFLICT = "Die Daten wurden in einem anderen Fenster geändert. Bitte neu laden.";
const TAKE_OVER =
  "Arvelo ist bereits in einem anderen Fenster entsperrt. Hier weiterarbeiten? Das andere Fenster speichert dann und wird gesperrt.";
const shared = useServerAndBrowser({ before, after });

async function openSecondCopy(first) {
  const page = await shared.browser.context.newPage();
  await page.goto(first.url());
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  return page;
}

async function typeName(page, id, text) {
  await page.click(".nav-button[data-view=settings]");
  await page.fill(`#${id}`, text);
}

const storedRecords = (page) => page.evaluate(([auth, state]) => ({ auth: localStorage.getItem(auth), state: localStorage.getItem(state) }), [AUTH, STATE]);

// What another copy does to the storage behind this page's back: the state written again with a change.
async function writeAsAnotherCopy(page, change) {
  const { auth, state } = await storedRecords(page);
  const meta = JSON.parse(auth);
  const dataKey = Buffer.from(decrypt(passwordKey(PASSWORD, meta.salt, meta.iterations), meta.dataKey), "base64");
  const changed = change(JSON.parse(decrypt(dataKey, JSON.parse(state))));
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [STATE, JSON.stringify(encrypt(dataKey, JSON.stringify(changed)))]);
}

test("a second tab asks to take over; the first stores its edit and locks, both edits are kept", async () => {
  const first = await newPageWithState(shared, PASSWORD, record());
  await typeName(first, "firstName", "Kim");
  const second = await openSecondCopy(first);
  await second.fill("#authPassword", PASSWORD);
  await second.click("#authSubmit");
  await answerDialog(second, TAKE_OVER, "Hier weiterarbeiten");
  await second.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
  await first.waitForFunction(() => document.body.classList.contains("locked") && !!document.getElementById("authStatus").textContent);
  assert.equal(await first.textContent("#authStatus"), "Arvelo wurde in einem anderen Fenster entsperrt; dieses Fenster wurde gesperrt.");
  await typeName(second, "lastName", "Neu");
  const state = await storedStateOf(second, PASSWORD);
  assert.deepEqual([state.profile.firstName, state.profile.lastName], ["Kim", "Neu"]);

  // A third copy that declines stays locked, and the second one goes on.
  const third = await openSecondCopy(first);
  await third.fill("#authPassword", PASSWORD);
  await third.click("#authSubmit");
  await answerDialog(third, TAKE_OVER, "Abbrechen");
  await third.waitForFunction(() => document.getElementById("authStatus").textContent.startsWith("Nicht entsperrt"));
  assert.equal(await third.textContent("#authStatus"), "Nicht entsperrt: Arvelo bleibt im anderen Fenster geöffnet.");
  assert.equal(await third.isVisible("#appShell"), false);
  await typeName(second, "firstName", "Kim-Lea");
  assert.equal((await storedStateOf(second, PASSWORD)).profile.firstName, "Kim-Lea");
  for (const page of [first, second, third]) await page.close();
});

test("a copy that is out of date is refused with its message and never writes over the other's data", async () => {
  const page = await newPageWithState(shared, PASSWORD, record());
  await typeName(page, "firstName", "Kim");
  await storedStateOf(page, PASSWORD);
  await writeAsAnotherCopy(page, (state) => ({ ...state, profile: { ...state.profile, lastName: "Anders" } }));
  const before = await storedRecords(page);

  await typeName(page, "firstName", "Kim-Lea");
  await page.waitForSelector("#saveFailure:not([hidden])");
  assert.equal(await page.textContent("#saveFailure"), CONFLICT);
  assert.deepEqual(await storedRecords(page), before);
  // The unsaved edit stays on screen to be copied; later edits are not written either.
  assert.equal(await page.inputValue("#firstName"), "Kim-Lea");
  await page.fill("#lastName", "Berg");
  await page.waitForTimeout(600);
  assert.deepEqual(await storedRecords(page), before);
  await screenshot(page, "copies-conflict.png");

  // Locking asks before the unsaved edit goes; the other copy's data stays as it wrote it.
  await page.click("#lockApp");
  await answerDialog(
    page,
    "Die Daten wurden in einem anderen Fenster geändert. Änderungen dieses Fensters, die danach gemacht wurden, können nicht gespeichert werden. Trotzdem sperren?",
    "Sperren",
  );
  await page.waitForSelector("#appShell", { state: "hidden" });
  const state = decryptStoredState(JSON.parse(before.auth), JSON.parse(before.state), PASSWORD);
  assert.deepEqual([state.profile.firstName, state.profile.lastName], ["Kim", "Anders"]);
  await page.close();
});

test("a backup imported elsewhere under another password: this copy neither writes nor changes the password", async () => {
  const page = await newPageWithState(shared, PASSWORD, record());
  const imported = versionTwoStorage("Anderes-Passwort-1", record({ profile: { firstName: "Import" } }), 600000);
  await page.evaluate(([auth, state, records]) => {
    localStorage.setItem(auth, records.auth);
    localStorage.setItem(state, records.state);
  }, [AUTH, STATE, { auth: JSON.stringify(imported.auth), state: JSON.stringify(imported.payload) }]);
  const before = await storedRecords(page);

  await typeName(page, "firstName", "Nach dem Import");
  await page.waitForSelector("#saveFailure:not([hidden])");
  assert.equal(await page.textContent("#saveFailure"), CONFLICT);
  // The security panel's password change is refused the same way.
  await page.click("#securitySection button:has-text('Passwort ändern')");
  await page.fill("#currentPassword", PASSWORD);
  await page.fill("#newPassword", "Drittes-Passwort-3");
  await page.fill("#newPasswordConfirm", "Drittes-Passwort-3");
  await page.click("#securitySection button:has-text('Passwort speichern')");
  await page.waitForFunction((text) => document.getElementById("securityStatus")?.textContent === text, CONFLICT);
  assert.deepEqual(await storedRecords(page), before);
  const state = decryptStoredState(JSON.parse(before.auth), JSON.parse(before.state), "Anderes-Passwort-1");
  assert.equal(state.profile.firstName, "Import");
  await page.close();
});

test("an import in another copy ends this copy's session", async () => {
  const page = await newPageWithState(shared, PASSWORD, record());
  const other = await openSecondCopy(page);
  await other.evaluate(() => new BroadcastChannel("arvelo-session").postMessage({ type: "ended" }));
  await page.waitForFunction(() => document.body.classList.contains("locked") && !!document.getElementById("authStatus").textContent);
  assert.equal(await page.textContent("#authStatus"),
    "Die Daten wurden in einem anderen Fenster ersetzt oder neu verschlüsselt; bitte erneut entsperren.");
  await page.close();
  await other.close();
});
