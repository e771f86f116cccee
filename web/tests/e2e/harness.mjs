// Starts the real `arvelo --serve` and Debian's Chromium for the end-to-end tests.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdtemp, rm, mkdir, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";
import { AxeBuilder } from "@axe-core/playwright";
import { versionTwoStorage } from "./nodecrypto.mjs";

export const ARVELO_BIN = process.env.ARVELO_BIN ?? "build/arvelo";
export const OUTPUT_DIR = process.env.ARVELO_TEST_OUTPUT ?? join(tmpdir(), "arvelo-test-output");

export async function startServe() {
  const child = spawn(ARVELO_BIN, ["--serve", "--port", "0"], { stdio: ["ignore", "pipe", "pipe"] });
  const lines = createInterface({ input: child.stdout });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("arvelo --serve printed no address")), 10000);
    lines.once("line", (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
    child.once("exit", (code) => reject(new Error(`arvelo --serve ended early (${code})`)));
  });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
  return {
    address,
    child,
    exited,
    async stop(signal = "SIGTERM") {
      child.kill(signal);
      return exited;
    },
  };
}

// `locale` is the browser's language, German unless a test asks for another one.
export async function launchBrowser({ locale = "de-DE" } = {}) {
  const profile = await mkdtemp(join(tmpdir(), "arvelo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    viewport: { width: 1280, height: 860 },
    locale,
    args: [
      `--lang=${locale}`,
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

export async function screenshot(page, name) {
  await mkdir(OUTPUT_DIR, { recursive: true });
  await page.screenshot({ path: join(OUTPUT_DIR, name), fullPage: false });
}

// Headless Chromium has no print dialog to answer: the page's call of it is counted instead, with the
// document's title at that moment (the name a browser proposes for "Save as PDF").
export async function countPrintRequests(page) {
  await page.evaluate(() => {
    globalThis.printRequests = 0;
    globalThis.printTitles = [];
    window.print = () => {
      globalThis.printRequests += 1;
      globalThis.printTitles.push(document.title);
    };
  });
}

// The title the page had while it last printed, and the one it has now.
export function printTitles(page) {
  return page.evaluate(() => ({ during: globalThis.printTitles.at(-1), after: document.title }));
}

// The page printed to PDF by Chromium (kept as `print-${name}.pdf`) and read back as text, white space folded.
export async function printedText(page, name) {
  await mkdir(OUTPUT_DIR, { recursive: true });
  const file = join(OUTPUT_DIR, `print-${name}.pdf`);
  await writeFile(file, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
  return execFileSync("pdftotext", [file, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
}

// One server and one browser for a test file, started before its tests and stopped after them.
export function useServerAndBrowser(hooks, browserOptions = {}) {
  const shared = {};
  hooks.before(async () => {
    shared.server = await startServe();
    shared.browser = await launchBrowser(browserOptions);
  });
  hooks.after(async () => {
    await shared.browser?.close();
    await shared.server?.stop();
  });
  return shared;
}

// A fresh profile set up with `password`, its three notices confirmed: the page as a new user has it.
export async function newUnlockedPage(shared, password) {
  const page = await shared.browser.context.newPage();
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.evaluate(() => localStorage.clear());
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  await page.fill("#authPassword", password);
  await page.fill("#authPasswordConfirm", password);
  await page.click("#authSubmit");
  return enteredApplication(page);
}

// A page that unlocks while an earlier page of the same test is still unlocked takes over from it, as a user
// who opens the program again would.
async function unlockedTakingOver(page) {
  await page.waitForFunction(() => !document.getElementById("appShell").hidden || !!document.querySelector("dialog.confirm-dialog[open]"),
    null, { timeout: 20000 });
  const takeOver = page.locator("dialog.confirm-dialog[open]").getByRole("button", { name: "Hier weiterarbeiten" });
  if (await takeOver.count()) await takeOver.click();
  await page.waitForSelector("#appShell:not([hidden])", { timeout: 20000 });
}

// After the first unlock of a profile: the three notices confirmed, the status line recorded.
async function enteredApplication(page) {
  await unlockedTakingOver(page);
  for (let i = 0; i < 3; i++) await page.click("#warningsContent button:has-text('Gesehen')");
  await recordStatusLine(page);
  return page;
}

// A page whose storage holds `state` encrypted under `password`, unlocked, its notices confirmed: a user
// who has worked with the product for a while. `at` sets the page's clock (a Date) before it starts,
// `colorScheme` the desktop's light or dark preference.
export async function newPageWithState(shared, password, state, { at, colorScheme } = {}) {
  const page = await shared.browser.context.newPage();
  if (at) await page.clock.setFixedTime(at);
  if (colorScheme) await page.emulateMedia({ colorScheme });
  await openWithStored(page, shared.server, versionTwoStorage(password, state, 250000));
  await page.fill("#authPassword", password);
  await page.click("#authSubmit");
  return enteredApplication(page);
}

// Locks with the toolbar's button and waits for the reloaded page's own start: its markup is locked from the
// first byte, so the lock class alone says nothing.
export async function lockPage(page) {
  await Promise.all([page.waitForEvent("load"), page.click("#lockApp")]);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
}

// The page opened on storage that holds `stored` (auth and payload of versionTwoStorage), locked and ready.
export async function openWithStored(page, server, stored) {
  await page.goto(new URL("/index.html", server.address).href);
  await page.evaluate(({ auth, payload }) => {
    localStorage.clear();
    localStorage.setItem("stundenwacht-auth-v1", auth);
    localStorage.setItem("stundenwacht-encrypted-state-v1", payload);
  }, { auth: JSON.stringify(stored.auth), payload: JSON.stringify(stored.payload) });
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
}

// The serious and critical accessibility findings of axe-core inside `selector`, one line each.
export async function seriousAxeViolations(page, selector) {
  const results = await new AxeBuilder({ page }).include(selector).analyze();
  return results.violations
    .filter((violation) => ["serious", "critical"].includes(violation.impact))
    .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(" ")}`);
}

// Every text the message line shows from now on: a message counts as shown even when a later one
// replaces it.
export async function recordStatusLine(page) {
  await page.evaluate(() => {
    const line = document.getElementById("statusMessage");
    globalThis.statusLog = [];
    new MutationObserver(() => globalThis.statusLog.push(line.textContent)).observe(line, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
}

// Waits until the message line has shown `expected` (a text, or a pattern), then forgets what it showed.
export async function expectStatus(page, expected) {
  const wanted = expected instanceof RegExp ? { pattern: expected.source } : { text: expected };
  try {
    await page.waitForFunction(
      ({ pattern, text }) => globalThis.statusLog.some((shown) => (pattern ? new RegExp(pattern).test(shown) : shown === text)),
      wanted,
      { timeout: 10000 },
    );
  } catch {
    const shown = await page.evaluate(() => globalThis.statusLog);
    throw new Error(`status line never showed ${expected}; it showed ${JSON.stringify(shown)}`);
  }
  await page.evaluate(() => (globalThis.statusLog = []));
}

// Answers the page's own question dialog: checks its text, presses the named button, waits until it is gone.
export async function answerDialog(page, question, button) {
  const dialog = page.locator("dialog.confirm-dialog");
  await dialog.waitFor();
  assert.equal(await dialog.locator(".confirm-question").textContent(), question);
  await dialog.getByRole("button", { name: button }).click();
  await dialog.waitFor({ state: "detached" });
}

// An encrypted backup's import shows what the file holds before it replaces anything: accepted here.
export async function acceptImportSummary(page) {
  const dialog = page.locator("dialog.confirm-dialog");
  await dialog.waitFor({ timeout: 30000 });
  assert.match(await dialog.locator(".confirm-question").textContent(), /^Dieses Backup importieren\?/);
  await dialog.getByRole("button", { name: "Importieren" }).click();
}

// Fills the page's storage until not even one more character fits; answers how many filler keys it took.
export function fillStorage(page) {
  return page.evaluate(() => {
    let chunk = "x".repeat(1 << 20);
    let count = 0;
    while (chunk.length > 0) {
      try {
        localStorage.setItem(`filler-${count}`, chunk);
        count += 1;
      } catch {
        chunk = chunk.slice(0, chunk.length >> 1);
      }
    }
    return count;
  });
}

export function freeStorage(page) {
  return page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith("filler-")) localStorage.removeItem(key);
  });
}
