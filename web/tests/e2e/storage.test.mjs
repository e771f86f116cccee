// Nothing is lost when storage fails: a full storage, a tab closed right after a change, and a damaged
// sign-in record, in Debian's Chromium with its real local storage quota.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtemp, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { acceptImportSummary, expectStatus, fillStorage, freeStorage, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { decryptStoredState, versionOneStorage, versionTwoStorage } from "./nodecrypto.mjs";

const PASSWORD = "Speicher-Passwort1";
const AUTH = "stundenwacht-auth-v1";
const STATE = "stundenwacht-encrypted-state-v1";
const SAVE_FAILED = "Speichern fehlgeschlagen – Daten nur im Arbeitsspeicher. Bitte Backup exportieren oder Platz schaffen.";
const shared = useServerAndBrowser({ before, after });

const stored = (page) => page.evaluate(([auth, state]) => ({ auth: localStorage.getItem(auth), state: localStorage.getItem(state) }), [AUTH, STATE]);
const failureLine = (page) => page.evaluate(() => {
  const line = document.getElementById("saveFailure");
  return line.hidden ? null : line.textContent;
});

async function openSettings(page) {
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Vorname").waitFor();
}

async function unlock(page, password = PASSWORD) {
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  await page.fill("#authPassword", password);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
}

async function download(page, selector) {
  const [file] = await Promise.all([page.waitForEvent("download"), page.click(selector)]);
  const path = join(await mkdtemp(join(tmpdir(), "arvelo-storage-")), file.suggestedFilename());
  await file.saveAs(path);
  return JSON.parse(await readFile(path, "utf8"));
}

test("a write refused by a full storage is reported, blocks locking, reaches the backup and is retried", async () => {
  const page = await newUnlockedPage(shared, PASSWORD);
  await openSettings(page);
  const before = await stored(page);
  assert.ok((await fillStorage(page)) > 0);

  const longName = "Kim".repeat(7000);
  await page.getByLabel("Vorname").fill(longName);
  await page.waitForFunction(() => !document.getElementById("saveFailure").hidden, null, { timeout: 10000 });
  assert.equal(await failureLine(page), SAVE_FAILED);
  assert.deepEqual(await stored(page), before, "the stored state is the one before the change");
  await screenshot(page, "storage-full.png");
  assert.deepEqual(await seriousAxeViolations(page, ".toolbar"), []);

  // Later messages do not hide the failure.
  await page.getByLabel("Nachname").fill("Muster");
  await page.waitForTimeout(400);
  assert.equal(await failureLine(page), SAVE_FAILED);

  // The backup holds what is in memory, not the older stored state.
  const backup = await download(page, "#exportJson");
  const inBackup = decryptStoredState(backup.auth, backup.payload, PASSWORD).profile;
  assert.equal(inBackup.firstName, longName);
  assert.equal(inBackup.lastName, "Muster");

  await page.click("#lockApp");
  await expectStatus(
    page,
    "Nicht gesperrt: Die letzten Änderungen konnten nicht gespeichert werden. Bitte Backup exportieren oder Platz schaffen und erneut sperren.",
  );
  assert.equal(await page.isVisible("#appShell"), true, "still unlocked");
  assert.equal(await page.getByLabel("Vorname").inputValue(), longName);

  // Room again: the held change is written without a further edit and the failure goes away.
  await freeStorage(page);
  await page.waitForFunction(() => document.getElementById("saveFailure").hidden, null, { timeout: 10000 });
  assert.match(await page.textContent("#saveState"), /^Gespeichert \d\d:\d\d$/);
  // The refusal stays readable beside the save that landed after it.
  assert.equal(
    await page.textContent("#statusMessage"),
    "Nicht gesperrt: Die letzten Änderungen konnten nicht gespeichert werden. Bitte Backup exportieren oder Platz schaffen und erneut sperren.",
  );

  await Promise.all([page.waitForEvent("load"), page.click("#lockApp")]);
  await unlock(page);
  await openSettings(page);
  assert.equal(await page.getByLabel("Vorname").inputValue(), longName);
  assert.equal(await page.getByLabel("Nachname").inputValue(), "Muster");
  await page.close();
});

test("a tab closed right after a change keeps the change", async () => {
  const page = await newUnlockedPage(shared, PASSWORD);
  await openSettings(page);
  const asked = [];
  page.on("dialog", (dialog) => {
    asked.push(dialog.type());
    void dialog.dismiss();
  });
  await page.getByLabel("Vorname").click();
  await page.keyboard.type("Robin");
  // Well inside the save delay: the leaving page writes at once and has the browser ask, so it can finish.
  const question = page.waitForEvent("dialog", { timeout: 5000 });
  await page.close({ runBeforeUnload: true });
  await question;
  assert.deepEqual(asked, ["beforeunload"]);
  await page.waitForFunction(() => /^Gespeichert/.test(document.getElementById("saveState").textContent), null, { timeout: 10000 });
  const closed = page.waitForEvent("close");
  await page.close({ runBeforeUnload: true });
  await closed;
  assert.deepEqual(asked, ["beforeunload"], "nothing left to write: no second question");

  const again = await shared.browser.context.newPage();
  await again.goto(new URL("/index.html", shared.server.address).href);
  await unlock(again);
  assert.equal(await again.evaluate(() => arvelo.store().current.profile.firstName), "Robin");
  await again.close();
});

test("a damaged sign-in record never offers a set-up over the data and takes a backup instead", async () => {
  const page = await newUnlockedPage(shared, PASSWORD);
  await openSettings(page);
  await page.getByLabel("Vorname").fill("Alex");
  const backup = await download(page, "#exportJson");
  const backupFile = join(await mkdtemp(join(tmpdir(), "arvelo-storage-")), "backup.json");
  await writeFile(backupFile, JSON.stringify(backup));
  await Promise.all([page.waitForEvent("load"), page.click("#lockApp")]);
  const intact = await stored(page);

  const damages = [
    ["last character cut off", (auth) => auth.slice(0, -1)],
    ["no longer there", () => null],
    ["without its password part", (auth) => JSON.stringify({ ...JSON.parse(auth), salt: undefined })],
  ];
  for (const [name, damage] of damages) {
    const damaged = damage(intact.auth);
    await page.evaluate(([key, value, original]) => {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
      localStorage.setItem("stundenwacht-encrypted-state-v1", original);
    }, [AUTH, damaged, intact.state]);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
    const shown = await page.evaluate(() => ({
      intro: document.getElementById("authIntro").textContent,
      notice: !document.getElementById("authDamaged").hidden,
      password: !document.getElementById("authPasswordLabel").hidden,
      confirm: !document.getElementById("authConfirmLabel").hidden,
      submit: !document.getElementById("authSubmit").hidden,
      importOffered: !document.getElementById("authImportWrap").hidden,
    }));
    assert.deepEqual(
      shown,
      { intro: "Anmeldedaten beschädigt", notice: true, password: false, confirm: false, submit: false, importOffered: true },
      name,
    );
    // Submitting the form sets nothing up.
    await page.evaluate(() => document.getElementById("authForm").requestSubmit());
    await page.waitForTimeout(300);
    assert.deepEqual(await stored(page), { auth: damaged, state: intact.state }, name);
  }
  assert.deepEqual(await seriousAxeViolations(page, "#authOverlay"), []);
  await screenshot(page, "storage-damaged-sign-in.png");

  // The record as it was before the import (cut off) and the state that could not be opened stay aside.
  const cut = intact.auth.slice(0, -1);
  await page.evaluate(([key, value]) => localStorage.setItem(key, value), [AUTH, cut]);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  await page.setInputFiles("#authImportBackup", backupFile);
  await page.locator("dialog.password-dialog").waitFor();
  await page.keyboard.type(PASSWORD);
  await page.keyboard.press("Enter");
  await Promise.all([page.waitForEvent("load"), acceptImportSummary(page)]);
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem("stundenwacht-unreadable-state-v1")));
  assert.equal(kept.length, 1);
  assert.equal(kept[0].auth, cut);
  assert.equal(kept[0].state, intact.state);
  await unlock(page);
  assert.equal(await page.evaluate(() => arvelo.store().current.profile.firstName), "Alex");
  await page.close();
});

test("unlocking with a full storage says what happened", async () => {
  const cases = [
    {
      name: "current record: the data opens and works in memory",
      storage: () => versionTwoStorage(PASSWORD, {}, 600000),
      opens: true,
    },
    {
      name: "first-version record: its upgrade needs room, nothing is changed",
      storage: () => versionOneStorage(PASSWORD, {}),
      opens: false,
    },
  ];
  for (const { name, storage, opens } of cases) {
    const page = await shared.browser.context.newPage();
    await page.goto(new URL("/index.html", shared.server.address).href);
    const { auth, payload } = storage();
    await page.evaluate(([a, s, authText, stateText]) => {
      localStorage.clear();
      localStorage.setItem(a, authText);
      localStorage.setItem(s, stateText);
    }, [AUTH, STATE, JSON.stringify(auth), JSON.stringify(payload)]);
    await page.reload();
    await fillStorage(page);
    const before = await stored(page);
    await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
    await page.fill("#authPassword", PASSWORD);
    await page.click("#authSubmit");
    if (opens) {
      await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
      assert.equal(await failureLine(page), SAVE_FAILED, name);
    } else {
      await page.waitForFunction(
        () => document.getElementById("authStatus").textContent.startsWith("Der lokale Speicher ist voll"),
        null,
        { timeout: 20000 },
      );
      assert.equal(
        await page.textContent("#authStatus"),
        "Der lokale Speicher ist voll: Die Daten konnten nicht geschrieben werden. Bitte Platz schaffen und erneut versuchen.",
        name,
      );
      assert.equal(await page.isVisible("#appShell"), false, name);
      // Nothing half-written: the first-version pair is back, and with room the upgrade goes through.
      assert.deepEqual(await stored(page), before, name);
      await freeStorage(page);
      await page.click("#authSubmit");
      await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
      assert.equal(JSON.parse((await stored(page)).auth).version, 2, name);
    }
    await freeStorage(page);
    await page.close();
  }
});
