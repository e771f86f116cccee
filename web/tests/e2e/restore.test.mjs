// Stored data that cannot be opened, and the way back from the lock screen: every damage says in German what
// is wrong and offers the backup import, and a restore fits whenever the backup itself fits, also for a large
// record. Storage is checked with Node's crypto alone.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { pbkdf2Sync, randomBytes } from "node:crypto";
import { mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { acceptImportSummary, answerDialog, fillStorage, freeStorage, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { decryptStoredState, encrypt, versionTwoStorage } from "./nodecrypto.mjs";
import { entry, record } from "./fixtures.mjs";

const PASSWORD = "Alt-Passwort-2026";
const BACKUP_PASSWORD = "Backup-Passwort-2026";
const AUTH = "stundenwacht-auth-v1";
const STATE = "stundenwacht-encrypted-state-v1";
const UNREADABLE = "stundenwacht-unreadable-state-v1";
const DAMAGED = "Die gespeicherten Daten sind beschädigt und können nicht geöffnet werden. Sie bleiben unverändert erhalten. Zum Weiterarbeiten ein Backup importieren.";
const shared = useServerAndBrowser({ before, after });

// One Base64 character in the middle replaced by another one.
function flip(text) {
  const at = Math.floor(text.length / 2);
  return text.slice(0, at) + (text[at] === "A" ? "B" : "A") + text.slice(at + 1);
}

async function pageWithStorage(auth, state) {
  const page = await shared.browser.context.newPage();
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.evaluate(([a, s, authText, stateText]) => {
    localStorage.clear();
    localStorage.setItem(a, authText);
    localStorage.setItem(s, stateText);
  }, [AUTH, STATE, auth, state]);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  return page;
}

const storedPair = (page) => page.evaluate(([a, s]) => [localStorage.getItem(a), localStorage.getItem(s)], [AUTH, STATE]);

async function backupFile(state, name) {
  const { auth, payload } = versionTwoStorage(BACKUP_PASSWORD, state, 600000);
  const file = join(await mkdtemp(join(tmpdir(), "arvelo-restore-")), name);
  await writeFile(file, JSON.stringify({ type: "stundenwacht-encrypted-backup-v1", createdAt: new Date().toISOString(), auth, payload }, null, 2));
  return file;
}

// Through the page's own button and the file chooser it opens.
async function chooseOnLockScreen(page, file) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#authImportBackupButton")]);
  await chooser.setFiles(file);
}

const RESTORED = /^Backup vom \d+\.\d+\.\d{4} wiederhergestellt\. Bitte mit dem Passwort dieses Backups entsperren\.$/;

async function importOnLockScreen(page, file) {
  await chooseOnLockScreen(page, file);
  await page.locator("dialog.password-dialog").waitFor();
  await page.keyboard.type(BACKUP_PASSWORD);
  await page.keyboard.press("Enter");
  await Promise.all([page.waitForEvent("load"), acceptImportSummary(page)]);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
}

async function unlock(page, password) {
  await page.fill("#authPassword", password);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 30000 });
}

test("damaged stored data is named in German and a backup brings the work back", async () => {
  const intact = versionTwoStorage(PASSWORD, record({ profile: { firstName: "Vorher" } }), 600000);
  const auth = JSON.stringify(intact.auth);
  const state = JSON.stringify(intact.payload);
  const cases = [
    ["one character of the ciphertext", auth, JSON.stringify({ ...intact.payload, data: flip(intact.payload.data) })],
    ["one character of the IV", auth, JSON.stringify({ ...intact.payload, iv: flip(intact.payload.iv) })],
    ["a broken JSON character", auth, `${state.slice(0, -1)}]`],
    ["the wrapped data key", JSON.stringify({ ...intact.auth, dataKey: { ...intact.auth.dataKey, data: flip(intact.auth.dataKey.data) } }), state],
  ];
  let page;
  for (const [name, storedAuth, storedState] of cases) {
    await page?.close();
    page = await pageWithStorage(storedAuth, storedState);
    assert.equal(await page.isVisible("#authImportBackupButton"), false, name);
    await page.fill("#authPassword", PASSWORD);
    await page.click("#authSubmit");
    await page.waitForFunction((text) => document.getElementById("authStatus").textContent === text, DAMAGED, { timeout: 20000 });
    assert.equal(await page.isVisible("#authImportBackupButton"), true, name);
    assert.deepEqual(await storedPair(page), [storedAuth, storedState], name);
  }
  assert.deepEqual(await seriousAxeViolations(page, "#authOverlay"), []);
  await screenshot(page, "restore-damaged-state.png");
  // A wrong password stays a wrong password.
  await page.fill("#authPassword", "Falsches-Passwort");
  await page.click("#authSubmit");
  await page.waitForFunction(() => document.getElementById("authStatus").textContent === "Passwort ist falsch", null, { timeout: 20000 });

  const damagedState = (await storedPair(page))[1];
  await page.fill("#authPassword", PASSWORD);
  await page.click("#authSubmit");
  await page.waitForFunction((text) => document.getElementById("authStatus").textContent === text, DAMAGED, { timeout: 20000 });
  await importOnLockScreen(page, await backupFile(record({ profile: { firstName: "Aus dem Backup" } }), "backup.json"));
  assert.match(await page.textContent("#authStatus"), RESTORED);
  const kept = await page.evaluate((key) => JSON.parse(localStorage.getItem(key)), UNREADABLE);
  assert.deepEqual(kept.map((copy) => copy.state), [damagedState]);
  await unlock(page, BACKUP_PASSWORD);
  assert.equal(await page.evaluate(() => arvelo.store().current.profile.firstName), "Aus dem Backup");
  await page.close();
});

// About 1.8 million characters stored, as five years of daily entries with notes take.
function heavyRecord(firstName, repeat = 46) {
  const note = "Begleitung im Unterricht, Pause auf dem Hof, Absprache mit der Klassenlehrkraft. ".repeat(repeat);
  const entries = {};
  const months = ["august", "september", "oktober", "november", "dezember", "januar", "februar", "maerz", "april", "mai", "juni", "juli"];
  months.forEach((key, index) => {
    const month = ((index + 7) % 12) + 1;
    const year = month >= 8 ? 2026 : 2027;
    entries[key] = Array.from({ length: 28 }, (_, day) => ({
      ...entry(`${year}-${String(month).padStart(2, "0")}-${String(day + 1).padStart(2, "0")}`, "Schulassistenz", "08:00", "13:00"),
      note: `${day + 1}. ${note}`,
    }));
  });
  return record({ entries, profile: { firstName } });
}

test("a large record restores from the lock screen, keeping the unreadable copy once or, without room, after asking", async () => {
  // An older backup, a little smaller than what is stored now: with a full storage it fits only in place of it.
  const file = await backupFile(heavyRecord("Aus dem großen Backup", 44), "gross.json");
  const original = versionTwoStorage(PASSWORD, heavyRecord("Vorher"), 600000);
  const cut = JSON.stringify(original.auth).slice(0, -1);
  const state = JSON.stringify(original.payload);
  assert.ok(state.length > 1700000, `the stored record has ${state.length} characters`);

  for (const full of [false, true]) {
    const page = await pageWithStorage(cut, state);
    assert.equal(await page.isVisible("#authImportBackupButton"), true);
    if (full) await fillStorage(page);
    await chooseOnLockScreen(page, file);
    await page.locator("dialog.password-dialog").waitFor();
    await page.keyboard.type(BACKUP_PASSWORD);
    const loaded = page.waitForEvent("load", { timeout: 60000 });
    await page.keyboard.press("Enter");
    await acceptImportSummary(page);
    if (full) {
      await answerDialog(page,
        "Die bisherigen, nicht lesbaren Daten passen nicht zusätzlich zum Backup in den Speicher. Die nicht lesbaren Daten verwerfen und das Backup importieren?",
        "Verwerfen und importieren");
    }
    // A refusal shows on the lock screen instead of a reload: say which.
    const refused = page.waitForFunction(() => document.getElementById("authStatus").textContent !== "", null, { timeout: 60000 })
      .then(async () => assert.fail(`not imported: ${await page.textContent("#authStatus")}`), () => undefined);
    await Promise.race([loaded, refused]);
    await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
    const kept = await page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? "[]"), UNREADABLE);
    assert.deepEqual(kept.map((copy) => copy.state), full ? [] : [state], `full storage: ${full}`);
    const [auth, payload] = await storedPair(page);
    assert.equal(decryptStoredState(JSON.parse(auth), JSON.parse(payload), BACKUP_PASSWORD).profile.firstName, "Aus dem großen Backup");
    await freeStorage(page);
    await page.close();
  }
});

test("a backup's recovery wrapper that could never open its key is named and not taken over", async () => {
  const { auth, payload, dataKey } = versionTwoStorage(BACKUP_PASSWORD, record({ profile: { firstName: "Mit Wiederherstellung" } }), 600000);
  const wrapper = (secret) => {
    const salt = randomBytes(16);
    return { salt: salt.toString("base64"), iterations: 600000, dataKey: encrypt(pbkdf2Sync(secret, salt, 600000, 32, "sha256"), dataKey.toString("base64")) };
  };
  const questions = { ...wrapper("antwort1|antwort2|antwort3"), questions: ["Eins?", "Zwei?", "Drei?"] };
  // Cut short: a tag and part of the key are missing.
  const broken = wrapper("1234-abcd");
  broken.dataKey.data = broken.dataKey.data.slice(0, 40);
  const file = join(await mkdtemp(join(tmpdir(), "arvelo-wrapper-")), "backup.json");
  await writeFile(file, JSON.stringify({ type: "stundenwacht-encrypted-backup-v1", createdAt: new Date().toISOString(),
    auth: { ...auth, recoveryKey: broken, recoveryQuestions: questions }, payload }));

  const page = await newUnlockedPage(shared, PASSWORD);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#importJsonButton")]);
  await chooser.setFiles(file);
  await page.locator("dialog.password-dialog").waitFor();
  await page.keyboard.type(BACKUP_PASSWORD);
  await page.keyboard.press("Enter");
  await Promise.all([page.waitForEvent("load", { timeout: 30000 }), acceptImportSummary(page)]);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  assert.match(await page.textContent("#authStatus"),
    /^Backup vom [\d.]+ wiederhergestellt\. Bitte mit dem Passwort dieses Backups entsperren\. Beschädigt und nicht übernommen: Wiederherstellungsschlüssel; bitte nach dem Entsperren neu einrichten\.$/);
  const stored = JSON.parse((await storedPair(page))[0]);
  assert.equal(stored.recoveryKey, undefined);
  assert.deepEqual(stored.recoveryQuestions, questions);
  await unlock(page, BACKUP_PASSWORD);
  assert.equal(await page.evaluate(() => arvelo.store().current.profile.firstName), "Mit Wiederherstellung");
  await page.close();
});
