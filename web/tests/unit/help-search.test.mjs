// The help's search and the licence list's figures, pages and filter: pure page logic on small fixtures.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");
const { searchHelp } = await import(pathToFileURL(join(build, "js/app/help-search.js")).href);
const { licensePage, thirdPartyLicenseSummaryValues } = await import(pathToFileURL(join(build, "js/app/licence-report.js")).href);

const card = (title, when) => ({ title, when, entry: "Eintrag", calculation: "Rechnung", note: "Hinweis" });
const SECTIONS = [
  { title: "Schnellstart", kind: "workflow", intro: "Erste Schritte.", steps: ["Passwort festlegen.", "Stammdaten prüfen."] },
  { title: "Typische Fälle", kind: "cases", cards: [card("Krank", "Du bist krank."), card("Urlaub", "Ferienbeginn.")] },
  { title: "Pausenberechnung", kind: "list", items: ["Mehr als 6 Stunden: 30 Minuten.", "Mehr als 9 Stunden: 45 Minuten."] },
  { title: "Nicht in einem Thema", kind: "list", items: ["Passwort steht auch hier."] },
];
const TOPICS = [{ key: "a", title: "A", description: "", sections: ["Schnellstart", "Typische Fälle", "Pausenberechnung"] }];

test("the help search keeps matching parts, or all of a section whose title or intro matched", () => {
  const cases = [
    ["passwort", [["Schnellstart", ["Passwort festlegen."]]]],
    ["  STUNDEN ", [["Pausenberechnung", ["Mehr als 6 Stunden: 30 Minuten.", "Mehr als 9 Stunden: 45 Minuten."]]]],
    ["pausen", [["Pausenberechnung", ["Mehr als 6 Stunden: 30 Minuten.", "Mehr als 9 Stunden: 45 Minuten."]]]],
    ["erste", [["Schnellstart", ["Passwort festlegen.", "Stammdaten prüfen."]]]],
    ["ferien", [["Typische Fälle", ["Urlaub"]]]],
    ["typische", []],
    ["gibt es nicht", []],
    ["   ", []],
  ];
  for (const [query, expected] of cases) {
    const found = searchHelp(SECTIONS, TOPICS, query).map((section) => [
      section.title,
      section.steps ?? section.items ?? section.cards.map((entry) => entry.title),
    ]);
    assert.deepEqual(found, expected, query);
  }
});

test("the licence summary reads the inner record first and falls back to older keys", () => {
  const cases = [
    [{ summary: { runtimeCount: 3, buildCount: 2, devExcludedCount: 9, totalReleaseRelevantCount: 4, withLicenseOrNoticeFile: 4,
      unresolved: 1, unresolvedPackages: ["x"], target: "Linux" }, runtimeCount: 99 },
     { runtime: 3, build: 2, excluded: 9, releaseRelevant: 4, withLicenseOrNotice: 4, unresolved: 1, unresolvedNames: ["x"], target: "Linux" }],
    [{ packageCount: 7, withLicenseFile: 6, unresolvedCount: 1 },
     { runtime: 7, build: 0, excluded: 0, releaseRelevant: 7, withLicenseOrNotice: 6, unresolved: 1, unresolvedNames: [], target: "" }],
    [{ runtimeCount: null, packageCount: 5, unresolved: null }, { runtime: 5, build: 0, excluded: 0, releaseRelevant: 5, withLicenseOrNotice: 0,
      unresolved: 0, unresolvedNames: [], target: "" }],
    [null, { runtime: 0, build: 0, excluded: 0, releaseRelevant: 0, withLicenseOrNotice: 0, unresolved: 0, unresolvedNames: [], target: "" }],
  ];
  for (const [file, expected] of cases) assert.deepEqual(thirdPartyLicenseSummaryValues(file), expected, JSON.stringify(file));
});

test("the licence list pages by 25 over the case-blind filter", () => {
  const packages = Array.from({ length: 265 }, (_, i) => ({
    name: `paket-${i}`, version: `1.${i}`, license: i % 3 === 0 ? "MIT" : "GPL-2.0+", releaseRole: "runtime", status: "geklärt",
  }));
  const first = licensePage(packages, "", 1);
  assert.equal(first.pageCount, 11);
  assert.equal(first.shown.length, 25);
  assert.equal(first.shown[0].key, "paket-0|1.0|0");
  const last = licensePage(packages, "", 99);
  assert.equal(last.page, 11);
  assert.equal(last.shown.length, 15);
  assert.equal(last.shown[0].key, "paket-250|1.250|250");
  assert.equal(licensePage(packages, " mit ", 1).listed.length, 89);
  const none = licensePage(packages, "nichts", 3);
  assert.deepEqual([none.listed.length, none.page, none.pageCount, none.shown.length], [0, 1, 1, 0]);
});
