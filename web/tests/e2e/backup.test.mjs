// Backups as a user makes and restores them in Debian's Chromium: the download checked with Node's crypto
// alone, the import into a fresh profile, and broken files through the real file field.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, writeFile, truncate } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { answerDialog, expectStatus, lockPage, newPageWithState, newUnlockedPage, screenshot, useServerAndBrowser } from "./harness.mjs";
import { decryptStoredState, versionTwoStorage } from "./nodecrypto.mjs";
import { octoberSample, record } from "./fixtures.mjs";

const BACKUP_PASSWORD = "Backup-Passwort1";
const OTHER_PASSWORD = "Anderes-Passwort2";
const shared = useServerAndBrowser({ before, after });

const storage = (page) => page.evaluate(() => JSON.stringify(Object.entries(localStorage).sort()));

async function exportedBackup() {
  const page = await newUnlockedPage(shared, BACKUP_PASSWORD);
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").fill("Kim");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#exportJson")]);
  // Named by its moment, so a second export keeps the first; the message line names the file.
  assert.match(download.suggestedFilename(), /^arvelo-backup_\d{4}-\d\d-\d\d_\d{4}\.json$/);
  await expectStatus(page, `Backup exportiert: ${download.suggestedFilename()}`);
  const file = join(await mkdtemp(join(tmpdir(), "arvelo-backup-")), download.suggestedFilename());
  await download.saveAs(file);
  const stored = await page.evaluate(() => ({ auth: localStorage.getItem("stundenwacht-auth-v1"), payload: localStorage.getItem("stundenwacht-encrypted-state-v1") }));
  await page.close();
  return { file, stored };
}

async function chooseFile(page, file) {
  await page.setInputFiles("#importJson", file);
}

test("export, then import into a fresh profile: the backup's password and data come back", async () => {
  const { file, stored } = await exportedBackup();
  const text = await readFile(file, "utf8");
  const backup = JSON.parse(text);
  assert.equal(text, JSON.stringify(backup, null, 2));
  assert.equal(backup.type, "stundenwacht-encrypted-backup-v1");
  assert.match(backup.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.deepEqual(backup.auth, JSON.parse(stored.auth));
  assert.deepEqual(backup.payload, JSON.parse(stored.payload));
  assert.equal(decryptStoredState(backup.auth, backup.payload, BACKUP_PASSWORD).profile.firstName, "Kim");

  const page = await newUnlockedPage(shared, OTHER_PASSWORD);
  await chooseFile(page, file);
  const dialog = page.locator("dialog.password-dialog");
  await dialog.waitFor();
  assert.equal(await page.evaluate(() => document.activeElement.id), "passwordDialogField");
  await screenshot(page, "backup-password-dialog.png");
  await page.keyboard.type(BACKUP_PASSWORD);
  await page.keyboard.press("Enter");
  await page.locator("dialog.confirm-dialog").waitFor();
  assert.match(await page.textContent("dialog .confirm-question"), /^Dieses Backup importieren\?/);
  await Promise.all([page.waitForEvent("load"), page.locator("dialog.confirm-dialog").getByRole("button", { name: "Importieren" }).click()]);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  assert.match(await page.textContent("#authStatus"), /^Backup vom \d+\.\d+\.\d{4} wiederhergestellt\. Bitte mit dem Passwort dieses Backups entsperren\.$/);
  assert.equal(await page.evaluate(() => localStorage.getItem("stundenwacht-auth-v1")), stored.auth);
  assert.equal(await page.evaluate(() => localStorage.getItem("stundenwacht-encrypted-state-v1")), stored.payload);
  await page.fill("#authPassword", OTHER_PASSWORD);
  await page.click("#authSubmit");
  await page.waitForFunction(() => document.getElementById("authStatus").textContent === "Passwort ist falsch", null, { timeout: 20000 });
  await page.fill("#authPassword", BACKUP_PASSWORD);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.profile.firstName), "Kim");
  await page.close();
});

test("broken files are refused with their messages and leave storage as it was", async () => {
  const { file } = await exportedBackup();
  const backup = JSON.parse(await readFile(file, "utf8"));
  const dir = await mkdtemp(join(tmpdir(), "arvelo-broken-"));
  const write = async (name, content) => {
    const path = join(dir, name);
    await writeFile(path, content);
    return path;
  };
  const page = await newUnlockedPage(shared, OTHER_PASSWORD);
  const before = await storage(page);

  const refusals = [
    [await write("liste.json", "[1, 2]"), "Datei enthält kein gültiges Backup"],
    [await write("kaputt.json", "{ nicht json"), "Datei enthält kein gültiges Backup: Sie ist kein lesbares JSON."],
    // Any object with a school year is no state record: it would replace everything.
    [await write("nur-jahr.json", JSON.stringify({ schoolYearStart: 2026 })), "Datei enthält kein gültiges Backup"],
    [await write("iterationen.json", JSON.stringify({ ...backup, auth: { ...backup.auth, iterations: 1200001 } })),
      "Das Backup enthält nicht unterstützte Sicherheitsparameter und kann mit dieser Programmversion nicht importiert werden."],
    [await write("altes-jahr.json", JSON.stringify({ schoolYearStart: 2025 })),
      "Schuljahr 2025/2026 wird noch nicht unterstützt. Unterstützt sind 2026/2027."],
  ];
  for (const [path, message] of refusals) {
    await chooseFile(page, path);
    await expectStatus(page, message);
    assert.equal(await storage(page), before, String(message));
  }

  // The password question: cancelled, then answered wrongly.
  await chooseFile(page, file);
  await page.locator("dialog.password-dialog").getByRole("button", { name: "Abbrechen" }).click();
  await expectStatus(page, "Backup-Import abgebrochen");
  await chooseFile(page, file);
  await page.locator("#passwordDialogField").fill("falsch");
  await page.locator("dialog.password-dialog").getByRole("button", { name: "Import prüfen" }).click();
  await expectStatus(page, "Backup-Passwort ist falsch");
  assert.equal(await storage(page), before);

  // One byte over 50 MB is refused before it is read.
  const large = await write("gross.json", "");
  await truncate(large, 52428801);
  await chooseFile(page, large);
  await expectStatus(page, "Die ausgewählte Backup-Datei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert. Maximalgröße: 50 MB.");
  assert.equal(await storage(page), before);

  // A record of an earlier version, unencrypted, becomes the current data once the user has seen what it brings.
  const old = await write("alt.json", JSON.stringify({
    schoolYearStart: 2026,
    profile: { firstName: "Alt", students: [{ id: "s1", name: "AB" }, { id: "s2", name: "CD" }] },
    entries: { august: [{ id: "e1", date: "2026-08-17", assignment: "Krank" }] },
  }));
  const question = [
    "Unverschlüsseltes Backup importieren?",
    "",
    "Es enthält: Schuljahr 2026/2027, Alt, 2 Kinder, 1 Zeiteintrag, 0 Erhebungen, 0 Selbstreflexionen.",
    "",
    "Es ersetzt alle aktuellen Daten. Passwort und Wiederherstellung bleiben unverändert.",
  ].join("\n");
  await chooseFile(page, old);
  await answerDialog(page, question, "Abbrechen");
  await expectStatus(page, "Backup-Import abgebrochen");
  assert.equal(await storage(page), before);
  await chooseFile(page, old);
  await answerDialog(page, question, "Importieren");
  await expectStatus(page, "Backup importiert");
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.profile.firstName), "Alt");
  await page.close();
});

// A backup made elsewhere: four time entries of October, one observation, two school years, no recovery.
async function knownBackupFile() {
  const state = {
    ...record({ entries: { oktober: octoberSample() } }),
    enabledSchoolYears: [2026, 2027],
    observations: {
      version: 1,
      activeStudentId: "s1",
      entries: [{ id: "o1", type: "t3", studentId: "s1", studentNameSnapshot: "AB", date: "2026-11-05", schoolYearStart: 2026,
        period: "", questionnaireVersion: 1, answers: { t3a1: { effect: "0", note: "" } },
        createdAt: "2026-11-05T09:00:00.000Z", updatedAt: "2026-11-05T09:00:00.000Z" }],
    },
  };
  const { auth, payload } = versionTwoStorage(BACKUP_PASSWORD, state, 250000);
  const file = join(await mkdtemp(join(tmpdir(), "arvelo-known-")), "arvelo-backup_2026-11-02_1030.json");
  await writeFile(file, JSON.stringify({ type: "stundenwacht-encrypted-backup-v1", createdAt: "2026-11-02T09:30:00.000Z", auth, payload }));
  return file;
}

test("a new computer starts from a backup: the first screen shows what it holds, and cancelling changes nothing", async () => {
  const file = await knownBackupFile();
  const page = await shared.browser.context.newPage();
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  assert.equal(await page.textContent("#authSubmit"), "Passwort festlegen");
  assert.equal(await page.isVisible("#authImportBackupButton"), true);
  const before = await storage(page);

  const importFile = async () => {
    await page.setInputFiles("#authImportBackup", file);
    await page.locator("#passwordDialogField").fill(BACKUP_PASSWORD);
    await page.keyboard.press("Enter");
    const summary = page.locator("dialog.confirm-dialog");
    await summary.waitFor();
    return summary;
  };
  const summary = await importFile();
  const lines = (await summary.locator(".confirm-question").textContent()).split("\n");
  assert.equal(lines[0], "Dieses Backup importieren?");
  assert.match(lines[2], /^Erstellt am: 2\.11\.2026, \d\d:30$/);
  assert.deepEqual(lines.slice(3, 6), [
    "Schuljahre: 2026/2027, 2027/2028",
    "Enthält: 4 Zeiteinträge, 1 Erhebung, 0 Selbstreflexionen",
    "Wiederherstellung: nicht eingerichtet",
  ]);
  await screenshot(page, "backup-summary.png");
  await summary.getByRole("button", { name: "Abbrechen" }).click();
  await page.waitForFunction(() => document.getElementById("authStatus").textContent === "Backup-Import abgebrochen");
  assert.equal(await storage(page), before);

  await Promise.all([page.waitForEvent("load"), (await importFile()).getByRole("button", { name: "Importieren" }).click()]);
  await page.waitForFunction(() => document.getElementById("authStatus").textContent.startsWith("Backup vom"));
  assert.equal(await page.textContent("#authStatus"), "Backup vom 2.11.2026 wiederhergestellt. Bitte mit dem Passwort dieses Backups entsperren.");
  assert.equal(await page.textContent("#authSubmit"), "Entsperren");
  await page.fill("#authPassword", BACKUP_PASSWORD);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.entries.oktober.length), 4);
  await page.close();
});

test("in a browser, a month without an export brings a reminder at unlock", async () => {
  const page = await newPageWithState(shared, BACKUP_PASSWORD, record());
  const reminderAfterUnlock = async (lastExport) => {
    await page.evaluate((iso) => {
      if (iso) localStorage.setItem("stundenwacht-last-backup-export-v1", iso);
      else localStorage.removeItem("stundenwacht-last-backup-export-v1");
    }, lastExport);
    await lockPage(page);
    await page.fill("#authPassword", BACKUP_PASSWORD);
    await page.click("#authSubmit");
    await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
    return page.textContent("#statusMessage");
  };
  const daysAgo = (days) => new Date(Date.now() - days * 86_400_000).toISOString();
  assert.equal(await reminderAfterUnlock(null),
    "Es wurde noch kein Backup exportiert. Bitte „Backup exportieren“ wählen und die Datei sicher aufbewahren.");
  assert.equal(await reminderAfterUnlock(daysAgo(40)),
    "Das letzte Backup ist 40 Tage alt. Bitte „Backup exportieren“ wählen und die Datei sicher aufbewahren.");
  assert.doesNotMatch(await reminderAfterUnlock(daysAgo(3)), /Backup/);
  await page.close();
});
