// Set-up, unlocking, locking and the notice gate, as a user does them, in Debian's Chromium.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { lockPage, screenshot, useServerAndBrowser } from "./harness.mjs";
import { decryptStoredState, versionOneStorage, versionTwoStorage, passwordKey, decrypt } from "./nodecrypto.mjs";

const AUTH = "stundenwacht-auth-v1";
const STATE = "stundenwacht-encrypted-state-v1";
const LEGACY = "stundenwacht-state-v1";
const NOTICES = "stundenwacht-system-notices-v1";
const PASSWORD = "Sommerferien26";

const shared = useServerAndBrowser({ before, after });

// A fresh origin per test keeps each test's storage apart: the port differs, the browser profile is shared.
async function freshPage(storage = {}) {
  const page = await shared.browser.context.newPage();
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  return page;
}

async function storageOf(page) {
  return page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
}

async function submitPassword(page, password, confirmation) {
  await page.fill("#authPassword", password);
  if (confirmation !== undefined) await page.fill("#authPasswordConfirm", confirmation);
  await page.click("#authSubmit");
}

async function waitUnlocked(page) {
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
}

async function confirmAllNotices(page) {
  for (let i = 0; i < 3; i++) await page.click("#warningsContent button:has-text('Gesehen')");
}

function warningTitles(page) {
  return page.$$eval("#warningsContent .warning-card h3", (nodes) => nodes.map((n) => n.textContent));
}

test("first start: password rules, the notice gate and the way to the dashboard", async () => {
  const page = await freshPage();
  await submitPassword(page, "kurz123", "kurz123");
  await page.waitForFunction(() => document.getElementById("authStatus").textContent !== "Einen Moment …");
  assert.equal(await page.textContent("#authStatus"), "Das Passwort braucht mindestens 8 Zeichen");
  await submitPassword(page, PASSWORD, PASSWORD + "x");
  await page.waitForFunction(() => document.getElementById("authStatus").textContent !== "Einen Moment …");
  assert.equal(await page.textContent("#authStatus"), "Die Passwörter stimmen nicht überein");

  await submitPassword(page, PASSWORD, PASSWORD);
  await waitUnlocked(page);
  assert.equal(await page.isVisible("#warningsView"), true);
  assert.deepEqual(await warningTitles(page), [
    "Private Anwendung",
    "Keine Klarnamen verwenden",
    "Keine offizielle Arbeitszeiterfassung",
  ]);
  await screenshot(page, "warnings-notices.png");

  // Locked buttons stay clickable (only marked for assistive technology); the click is refused.
  await page.click(".nav-button[data-view=settings]", { force: true });
  assert.equal(await page.isVisible("#warningsView"), true);
  assert.equal(await page.isHidden("#settingsView"), true);
  assert.equal(await page.textContent("#statusMessage"), "Bitte bestätigen Sie zuerst die noch offenen wichtigen Hinweise.");
  assert.equal(await page.getAttribute(".nav-button[data-view=settings]", "aria-disabled"), "true");

  await confirmAllNotices(page);
  assert.match(await page.textContent(".completion-banner"), /Alle wichtigen Anwendungshinweise wurden als gesehen markiert\./);
  await page.click(".completion-banner button:has-text('Zur Übersicht')");
  assert.equal(await page.isVisible("#dashboardView"), true);
  assert.equal(await page.$$eval(".nav-button.locked", (nodes) => nodes.length), 0);
  await page.click(".nav-button[data-view=settings]");
  assert.equal(await page.isVisible("#settingsView"), true);

  const seen = JSON.parse((await storageOf(page))[NOTICES]);
  assert.deepEqual(Object.keys(seen).sort(), ["no-clear-names-v1", "personal-control-v1", "private-app-v1"]);
  assert.match(seen["private-app-v1"], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  await page.close();
});

test("set-up stores a version-2 record and a state that decrypts independently", async () => {
  const page = await freshPage();
  await submitPassword(page, PASSWORD, PASSWORD);
  await waitUnlocked(page);
  const stored = await storageOf(page);
  const auth = JSON.parse(stored[AUTH]);
  assert.equal(auth.version, 2);
  assert.equal(auth.iterations, 600000);
  assert.equal(auth.kdf, "PBKDF2-SHA-256");
  const state = decryptStoredState(auth, JSON.parse(stored[STATE]), PASSWORD);
  assert.equal(state.schoolYearStart, 2026);
  assert.equal(state.holidays.length, 12);
  assert.equal(state.schedulePeriods[0].label, "Stundenplan 1");
  await page.close();
});

test("earlier unencrypted data is taken over, survives locking and a wrong password changes nothing", async () => {
  const legacy = { profile: { firstName: "Alex" }, schoolYearStart: 2026, enabledSchoolYears: [2026, 2027] };
  const page = await freshPage({ [LEGACY]: JSON.stringify(legacy), [NOTICES]: "kein json" });
  await submitPassword(page, PASSWORD, PASSWORD);
  await waitUnlocked(page);
  let stored = await storageOf(page);
  assert.equal(stored[LEGACY], undefined);
  assert.equal(decryptStoredState(JSON.parse(stored[AUTH]), JSON.parse(stored[STATE]), PASSWORD).profile.firstName, "Alex");
  // A seen record that is no JSON opens all three notices.
  assert.equal((await warningTitles(page)).length, 3);
  await confirmAllNotices(page);
  await page.click(".completion-banner button");

  assert.deepEqual(await page.$$eval("#schoolYear option", (o) => o.map((x) => x.textContent)), ["2026/2027", "2027/2028"]);
  const ivBefore = JSON.parse(stored[STATE]).iv;
  await page.selectOption("#schoolYear", "2027");
  await page.waitForFunction(() => /^Gespeichert \d\d:\d\d$/.test(document.getElementById("saveState").textContent));
  stored = await storageOf(page);
  assert.notEqual(JSON.parse(stored[STATE]).iv, ivBefore);
  const months = await page.$$eval("#monthSelect option", (o) => o.map((x) => x.textContent));
  assert.equal(months.length, 13);
  assert.equal(months[0], "August 2027");
  assert.equal(months[12], "August 2028");

  await page.click(".nav-button[data-view=selfReflection]");
  assert.deepEqual([await page.isHidden("#schoolYearWrap"), await page.isHidden("#monthSelectWrap")], [true, true]);
  await page.click(".nav-button[data-view=observations]");
  assert.deepEqual([await page.isVisible("#schoolYearWrap"), await page.isHidden("#monthSelectWrap")], [true, true]);

  await lockPage(page);
  assert.equal(await page.textContent("#authIntro"), "Willkommen zurück");
  assert.equal(await page.textContent("#authSubmit"), "Entsperren");
  assert.equal(await page.isHidden("#authConfirmLabel"), true);
  const lockedStorage = await storageOf(page);
  await submitPassword(page, "falschesPasswort");
  await page.waitForFunction(() => document.getElementById("authStatus").textContent === "Passwort ist falsch");
  assert.deepEqual(await storageOf(page), lockedStorage);

  await submitPassword(page, PASSWORD);
  await waitUnlocked(page);
  assert.equal(await page.inputValue("#schoolYear"), "2027");
  assert.equal(await page.isVisible("#dashboardView"), true);
  await page.close();
});

test("a version-1 record is upgraded to a random data key", async () => {
  const old = versionOneStorage(PASSWORD, { schoolYearStart: 2026, profile: { lastName: "Berger" } });
  const page = await freshPage({ [AUTH]: JSON.stringify(old.auth), [STATE]: JSON.stringify(old.payload) });
  assert.equal(await page.textContent("#authSubmit"), "Entsperren");
  await submitPassword(page, PASSWORD);
  await waitUnlocked(page);
  const stored = await storageOf(page);
  const auth = JSON.parse(stored[AUTH]);
  assert.equal(auth.version, 2);
  assert.equal(auth.iterations, 600000);
  assert.ok(auth.dataKey);
  assert.equal(decryptStoredState(auth, JSON.parse(stored[STATE]), PASSWORD).profile.lastName, "Berger");
  assert.equal(stored["stundenwacht-auth-migration-v1"], undefined);
  await page.close();
});

test("an upgrade interrupted after the new record was written still unlocks with the data", async () => {
  const old = versionOneStorage(PASSWORD, { schoolYearStart: 2026, profile: { lastName: "Berger" } });
  // The new record is stored, the state is still the old one: as if the machine stopped in between.
  const half = versionTwoStorage(PASSWORD, {}, 600000);
  const page = await freshPage({
    [AUTH]: JSON.stringify(half.auth),
    [STATE]: JSON.stringify(old.payload),
    "stundenwacht-auth-migration-v1": JSON.stringify({ auth: old.auth, state: JSON.stringify(old.payload) }),
  });
  await submitPassword(page, PASSWORD);
  await waitUnlocked(page);
  const stored = await storageOf(page);
  assert.equal(decryptStoredState(JSON.parse(stored[AUTH]), JSON.parse(stored[STATE]), PASSWORD).profile.lastName, "Berger");
  assert.equal(stored["stundenwacht-auth-migration-v1"], undefined);
  await page.close();
});

test("a version-2 record below 600000 iterations is raised and keeps its recovery wrappers", async () => {
  const wrapper = { salt: "c2FsdA==", iterations: 600000, dataKey: { iv: "aXY=", data: "ZGF0YQ==" }, dataKeyFingerprint: "alt" };
  const old = versionTwoStorage(PASSWORD, { schoolYearStart: 2026, profile: { firstName: "Kim" } }, 250000, {
    recoveryKey: wrapper,
  });
  const page = await freshPage({ [AUTH]: JSON.stringify(old.auth), [STATE]: JSON.stringify(old.payload) });
  assert.equal(await page.isVisible("#showRecoveryKeyAuth"), true);
  assert.equal(await page.isHidden("#showRecoveryQuestionsAuth"), true);
  await submitPassword(page, PASSWORD);
  await waitUnlocked(page);
  const stored = await storageOf(page);
  const auth = JSON.parse(stored[AUTH]);
  assert.equal(auth.iterations, 600000);
  assert.notEqual(auth.salt, old.auth.salt);
  // Same data key: the wrapper keeps its own salt and now names the key's fingerprint.
  const dataKey = Buffer.from(decrypt(passwordKey(PASSWORD, auth.salt, 600000), auth.dataKey), "base64");
  assert.deepEqual(dataKey, old.dataKey);
  assert.equal(auth.recoveryKey.salt, wrapper.salt);
  assert.equal(auth.recoveryKey.dataKeyFingerprint, auth.dataKeyFingerprint);
  assert.equal(decryptStoredState(auth, JSON.parse(stored[STATE]), PASSWORD).profile.firstName, "Kim");
  await page.close();
});

// The engine's WebAssembly module is held back until the test lets it through.
async function pageWithHeldEngine(storage) {
  const page = await freshPage(storage);
  let release;
  const gate = new Promise((resolve) => (release = resolve));
  await page.route("**/engine.wasm", async (route) => {
    await gate;
    await route.continue();
  });
  // The page's load event waits for the held module, so only its parsing is awaited.
  await page.reload({ waitUntil: "domcontentloaded" });
  await page.waitForSelector("#authSubmit");
  return { page, release };
}

async function expectWaiting(page) {
  assert.equal(await page.getAttribute("html", "data-engine"), null);
  assert.equal(await page.textContent("#authStatus"), "Einen Moment …");
  assert.equal(await page.getAttribute("#authStatus", "class"), "auth-status pending");
}

test("a password submitted while the engine loads is kept and carried out once it is ready", async () => {
  // Set-up, by the button.
  const setup = await pageWithHeldEngine();
  await expectWaiting(setup.page);
  await setup.page.fill("#authPassword", PASSWORD);
  await setup.page.fill("#authPasswordConfirm", PASSWORD);
  await setup.page.click("#authSubmit");
  assert.equal(await setup.page.isDisabled("#authSubmit"), true);
  await expectWaiting(setup.page);
  assert.deepEqual(await storageOf(setup.page), {});
  setup.release();
  await waitUnlocked(setup.page);
  const stored = await storageOf(setup.page);
  assert.ok(stored[AUTH] && stored[STATE]);
  await setup.page.close();

  // Unlocking the stored profile, by Enter in the password field.
  const unlock = await pageWithHeldEngine(stored);
  await expectWaiting(unlock.page);
  await unlock.page.fill("#authPassword", PASSWORD);
  await unlock.page.press("#authPassword", "Enter");
  await expectWaiting(unlock.page);
  unlock.release();
  await waitUnlocked(unlock.page);
  assert.equal(await unlock.page.textContent("#authStatus"), "");
  await unlock.page.close();
});

test("an engine that cannot load says so and leaves the stored data alone", async () => {
  const setup = await freshPage();
  await submitPassword(setup, PASSWORD, PASSWORD);
  await waitUnlocked(setup);
  const stored = await storageOf(setup);
  await setup.close();

  const page = await freshPage(stored);
  await page.route("**/engine.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  await page.reload({ waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => document.documentElement.dataset.engine === "failed");
  assert.equal(await page.textContent("#authStatus"),
    "Die Rechenkomponente konnte nicht geladen werden. Bitte Arvelo neu starten.");
  assert.equal(await page.getAttribute("#authStatus", "class"), "auth-status");
  await page.fill("#authPassword", PASSWORD);
  await page.press("#authPassword", "Enter");
  await page.waitForTimeout(300);
  assert.equal(await page.isVisible("#authOverlay"), true);
  assert.equal(await page.textContent("#authStatus"),
    "Die Rechenkomponente konnte nicht geladen werden. Bitte Arvelo neu starten.");
  assert.deepEqual(await storageOf(page), stored);
  await page.close();
});
