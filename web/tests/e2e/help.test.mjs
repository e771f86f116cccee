// Help, info and the licence list as a user reads them: topics, the search, the printed
// "Berechnungsgrundlage", the terms of use, and the real licence report of this build.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { countPrintRequests, newPageWithState, printTitles, printedText, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { record } from "./fixtures.mjs";

const PASSWORD = "Hilfetext2026";
const shared = useServerAndBrowser({ before, after });

async function search(page, text) {
  await page.fill("#helpSearch", text);
  await page.waitForFunction((wanted) => document.querySelector(".chapter-heading h3")?.textContent === `Suche: ${wanted}`, text);
}

test("help: topics, case cards, the search and the printed Berechnungsgrundlage", async () => {
  const page = await newPageWithState(shared, PASSWORD, record());
  await countPrintRequests(page);
  await page.click(".nav-button[data-view=help]");
  await page.waitForSelector("#helpSearch");
  assert.equal(await page.getAttribute("#helpSearch", "placeholder"), "z. B. Krank, SbA, Urlaub, Passwort, iCal");
  assert.equal(await page.textContent(".topic-tab.selected strong"), "Erste Einrichtung");
  assert.deepEqual(await seriousAxeViolations(page, "#helpView"), []);

  // The cases topic opens its cards.
  await page.getByRole("tab", { name: /^Typische Fälle/ }).click();
  const cards = page.locator(".case-card");
  assert.equal(await cards.count(), 13);
  assert.equal(await page.locator(".case-card[open]").count(), 13);
  assert.equal(await cards.nth(4).locator("summary").textContent(), "Eigenes Kind krank");
  assert.deepEqual(await seriousAxeViolations(page, "#helpView"), []);
  await screenshot(page, "help-cases.png");

  // A word from the body of one card finds that card.
  const body = await cards.nth(8).locator("dd").nth(1).textContent();
  const word = body.split(/[^A-Za-zÄÖÜäöüß]+/).sort((a, b) => b.length - a.length)[0];
  await search(page, word);
  const found = await page.locator(".case-card summary").allTextContents();
  assert.ok(found.includes("Klassenfahrt"), `searching "${word}" found ${found.join(", ")}`);
  assert.equal(await page.locator(".case-card:not([open])").count(), 0);

  // "passwort" keeps only the matching steps of "Schnellstart".
  await search(page, "passwort");
  const quickStart = page.locator(".help-section").filter({ has: page.locator("h4", { hasText: /^Schnellstart$/ }) });
  const steps = await quickStart.locator("li").allTextContents();
  assert.ok(steps.length >= 1 && steps.length < 10, steps.join(" | "));
  for (const step of steps) assert.match(step.toLowerCase(), /passwort/);

  await search(page, "xyzzy");
  assert.equal(await page.textContent(".chapter-heading p"), "0 passende Bereiche gefunden.");
  assert.match(await page.textContent("#helpContent"), /Keine Treffer\. Probiere einen anderen Begriff, zum Beispiel Krank, Urlaub, SbA, Passwort, iCal oder Klassenfahrt\./);
  // Choosing a topic empties the search.
  await page.getByRole("tab", { name: /^Berechnung/ }).click();
  assert.equal(await page.inputValue("#helpSearch"), "");
  assert.equal(await page.textContent(".chapter-heading h3"), "Berechnung");

  await page.click(".nav-button[data-view=export]");
  await page.locator('[data-export="help"]').getByRole("button", { name: "Drucken" }).click();
  await page.waitForFunction(() => globalThis.printRequests > 0);
  assert.deepEqual(await printTitles(page), { during: "Berechnungsgrundlage_2026-2027", after: "Arvelo" });
  const text = await printedText(page, "help");
  for (const expected of ["Anleitung und Berechnungsgrundlage", "Schuljahr 2026/2027", "Berechnungsgrundlage",
    "Fachliche Quellen, Rechenlogik und dokumentierte Unterschiede zur Excel.", "Zweck der App", "Pausenberechnung",
    "Zeugnistage und Schulkalender", "Wissenschaftliche Einordnung", "Bewusste Unterschiede zur Excel"]) {
    assert.ok(text.includes(expected), `the printout lacks "${expected}"`);
  }
  assert.ok(!text.includes("Schnellstart"), "the printout holds a workflow section");
  await page.close();
});

test("info: the terms of use and the licence list of this build", async () => {
  const page = await newPageWithState(shared, PASSWORD, record());
  await page.click(".nav-button[data-view=info]");
  await page.waitForSelector("#infoContent .topic-tabs");
  assert.match(await page.textContent("#infoContent .help-body"), /Arvelo · Version: 0\.1\.29/);
  assert.deepEqual(await seriousAxeViolations(page, "#infoView"), []);
  await page.getByRole("tab", { name: /^Nutzungsbedingungen/ }).click();
  assert.match(await page.textContent(".terms-section > p"), /^Stand: 29\.08\.2026\. Dies ist die vollständige in der App lesbare Fassung/);
  assert.equal(await page.locator(".terms-section h5").count(), 9);
  await screenshot(page, "info-terms.png");

  await page.getByRole("tab", { name: /^Open-Source-Lizenzen/ }).click();
  await page.waitForFunction(() => ![...document.querySelectorAll(".licence-figure strong")].some((figure) => figure.textContent === "wird geladen"));
  const report = await page.evaluate(async () => (await fetch("/third-party-licenses.json")).json());
  const total = report.packages.length;
  assert.ok(total > 20, `only ${total} components in the report`);
  await page.getByRole("button", { name: "Drittanbieter-Lizenzen anzeigen" }).click();
  await page.waitForSelector(".licence-list");
  const pages = Math.ceil(total / 25);
  assert.equal(await page.textContent(".pager span"), `Seite 1 von ${pages}`);
  assert.equal(await page.textContent(".licence-count"), `${total} Treffer`);
  assert.equal(await page.locator(".licence-entry").count(), 25);
  assert.deepEqual(await seriousAxeViolations(page, "#infoView"), []);

  // Case-blind search.
  await page.fill("#licenceSearch", "MiT");
  const matching = report.packages.filter((entry) =>
    [entry.name, entry.version, entry.license, entry.releaseRole].some((text) => (text ?? "").toLowerCase().includes("mit")));
  assert.ok(matching.length > 0);
  assert.equal(await page.textContent(".licence-count"), `${matching.length} Treffer`);
  assert.equal(await page.locator(".licence-entry strong").first().textContent(), matching[0].name);

  // One entry's details and texts at a time.
  const entries = page.locator(".licence-entry");
  await entries.nth(0).getByRole("button", { name: /^Details/ }).click();
  await entries.nth(1).getByRole("button", { name: /^Details/ }).click();
  assert.equal(await page.locator(".licence-details").count(), 1);
  assert.equal(await entries.nth(1).locator(".licence-details").count(), 1);
  await entries.nth(0).getByRole("button", { name: /^Details/ }).click();
  // The first "mit" entry is a package with its licence file.
  assert.ok(matching[0].licenseFiles.length >= 1, matching[0].name);
  await entries.nth(0).getByRole("button", { name: "Lizenztexte anzeigen" }).click();
  assert.equal(await entries.nth(0).locator(".licence-text").count(), matching[0].licenseFiles.length);
  await entries.nth(0).getByRole("button", { name: "Lizenztexte ausblenden" }).click();
  assert.equal(await entries.nth(0).locator(".licence-text").count(), 0);
  await entries.nth(0).getByRole("button", { name: "Lizenztexte anzeigen" }).click();
  await screenshot(page, "licences.png");

  await page.fill("#licenceSearch", "xyzzy");
  assert.equal(await page.textContent(".licence-count"), "0 Treffer");
  assert.equal(await page.textContent(".pager span"), "Seite 1 von 1");
  assert.equal(await page.getByRole("button", { name: "Zurück", exact: true }).isDisabled(), true);
  assert.equal(await page.getByRole("button", { name: "Weiter", exact: true }).isDisabled(), true);
  assert.match(await page.textContent("#infoContent"), /Keine Komponenten gefunden\./);
  await page.getByRole("button", { name: "← Zurück zu Info & Rechtliches" }).click();
  await page.waitForSelector(".open-source-section");
  await page.close();
});
