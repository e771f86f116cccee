// Light and dark: every view, the lock screen, a dialog and the student view in both colour schemes, checked by
// axe-core (contrast included) and kept as screenshots; the user's own choice in the master data; printing
// always light.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { lockPage, newPageWithState, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { entry, octoberSample, record } from "./fixtures.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

const VIEWS = ["dashboard", "month", "warnings", "schedule", "settings", "observations", "selfReflection", "export", "help", "info"];
const LIGHT = "rgb(244, 245, 242)";
const DARK = "rgb(18, 24, 23)";

function filledRecord() {
  const state = record({ entries: { oktober: [...octoberSample(), entry("2026-10-07", "Schulassistenz", "08:00", "15:40")] } });
  state.observations = {
    version: 1,
    activeStudentId: "s1",
    entries: [{ id: "o-1", type: "t3", studentId: "s1", studentNameSnapshot: "AB", date: "2026-10-05", schoolYearStart: 2026, period: "",
      questionnaireVersion: 1, answers: { t3a1: { effect: "0", note: "" } }, createdAt: "2026-10-05T09:00:00.000Z", updatedAt: "2026-10-05T09:00:00.000Z" }],
  };
  return state;
}

const pageBackground = (page) => page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);

for (const scheme of ["light", "dark"]) {
  test(`every view in the ${scheme} scheme: no serious accessibility finding, contrast included`, async () => {
    const page = await newPageWithState(shared, PASSWORD, filledRecord(), { at: new Date("2026-10-20T10:00:00"), colorScheme: scheme });
    assert.equal(await pageBackground(page), scheme === "dark" ? DARK : LIGHT);
    const findings = [];
    for (const view of VIEWS) {
      await page.click(`.nav-button[data-view=${view}]`);
      await page.waitForSelector(`#${view}View:not([hidden])`);
      if (view === "month") {
        await page.getByRole("tab", { name: "Monatsblatt" }).click();
        findings.push(...(await seriousAxeViolations(page, "#monthView")).map((line) => `month sheet: ${line}`));
        await screenshot(page, `theme-${scheme}-month-sheet.png`);
        await page.getByRole("tab", { name: "Bearbeiten" }).click();
      }
      findings.push(...(await seriousAxeViolations(page, "#appShell")).map((line) => `${view}: ${line}`));
      await screenshot(page, `theme-${scheme}-${view}.png`);
    }
    // A question dialog over the page.
    await page.click(".nav-button[data-view=settings]");
    await page.locator("#resetUserData").click();
    await page.waitForSelector("dialog[open]");
    findings.push(...(await seriousAxeViolations(page, "dialog[open]")).map((line) => `dialog: ${line}`));
    await screenshot(page, `theme-${scheme}-dialog.png`);
    await page.keyboard.press("Escape");
    await page.waitForSelector("dialog[open]", { state: "detached" });
    // The lock screen, then back in.
    await lockPage(page);
    findings.push(...(await seriousAxeViolations(page, "#authOverlay")).map((line) => `lock: ${line}`));
    await screenshot(page, `theme-${scheme}-lock.png`);
    await page.fill("#authPassword", PASSWORD);
    await page.click("#authSubmit");
    await page.waitForSelector("#appShell:not([hidden])");
    // The student view, for a child (it ends only with the password, so it comes last).
    await page.click(".nav-button[data-view=observations]");
    await page.locator(".type-card").nth(1).getByRole("button", { name: "+ Neue Erhebung" }).click();
    await page.locator("#studentViewStart").click();
    await page.waitForSelector(".student-view");
    findings.push(...(await seriousAxeViolations(page, "#studentViewHost")).map((line) => `student view: ${line}`));
    await screenshot(page, `theme-${scheme}-student-view.png`);
    assert.deepEqual(findings, []);
    await page.close();
  });
}

test("the master data's choice holds over the desktop's, reaches the lock screen, and printing stays light", async () => {
  const page = await newPageWithState(shared, PASSWORD, filledRecord(), { at: new Date("2026-10-20T10:00:00"), colorScheme: "light" });
  await page.click(".nav-button[data-view=settings]");
  const choice = page.getByLabel("Darstellung");
  assert.equal(await choice.inputValue(), "system");
  assert.deepEqual(await choice.locator("option").allTextContents(), ["System", "Hell", "Dunkel"]);
  await choice.focus();
  await choice.selectOption("dark");
  assert.equal(await pageBackground(page), DARK);
  assert.equal(await page.evaluate(() => globalThis.arvelo.store().current.profile.appearance), "dark");

  // Printed from the dark page: the paper is white and the ink black.
  await page.emulateMedia({ colorScheme: "light", media: "print" });
  assert.equal(await pageBackground(page), "rgb(255, 255, 255)");
  await page.emulateMedia({ media: "screen" });

  // The lock screen keeps the choice, also after a reload, before anything is unlocked.
  await lockPage(page);
  assert.equal(await pageBackground(page), DARK);
  // Dark from the first frame: with the page's modules held back, the look is already the chosen one.
  const bundle = "**/js/main.bundle.js*";
  await page.route(bundle, (route) => route.abort());
  await page.reload();
  assert.equal(await page.evaluate(() => document.documentElement.dataset.engine ?? "not started"), "not started");
  assert.equal(await pageBackground(page), DARK);
  await page.unroute(bundle);
  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  assert.equal(await pageBackground(page), DARK);

  // "Hell" holds on a dark desktop; "System" follows it.
  await page.emulateMedia({ colorScheme: "dark" });
  await page.fill("#authPassword", PASSWORD);
  await page.click("#authSubmit");
  await page.waitForSelector("#appShell:not([hidden])");
  await page.click(".nav-button[data-view=settings]");
  await page.getByLabel("Darstellung").selectOption("light");
  assert.equal(await pageBackground(page), LIGHT);
  await page.getByLabel("Darstellung").selectOption("system");
  assert.equal(await pageBackground(page), DARK);
  await page.close();
});
