// The help, info and legal texts: the tables the views select from, their counts and the installer text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");

const help = await import(pathToFileURL(join(build, "js/app/help-content.js")).href);
const { APP_VERSION } = await import(pathToFileURL(join(build, "js/version.js")).href);
const {
  HELP_SECTIONS,
  HELP_TOPICS,
  INFO_TOPICS,
  PRINT_HELP_SECTION_TITLES,
  TERMS_OF_USE_SECTIONS,
  LEGAL_TEXT_DATE,
  TERMS_OF_USE_TITLE,
  BYOD_SEPARATION_TEXT,
  EMPLOYER_SUPPORT_TEXT,
  PROVIDER,
  OPEN_SOURCE_LICENSE_OVERVIEW,
  renderInstallerTerms,
} = help;

const byTitle = new Map(HELP_SECTIONS.map((section) => [section.title, section]));
const section = (title) => {
  const found = byTitle.get(title);
  assert.ok(found, `section ${title} exists`);
  return found;
};

// Every text a section holds, with a label saying where it sits.
function sectionTexts(entry) {
  switch (entry.kind) {
    case "workflow":
      return [
        ...(entry.intro === undefined ? [] : [[`${entry.title} intro`, entry.intro]]),
        ...entry.steps.map((step, index) => [`${entry.title} step ${index + 1}`, step]),
      ];
    case "list":
      return entry.items.map((item, index) => [`${entry.title} item ${index + 1}`, item]);
    case "cases":
      return entry.cards.flatMap((card) =>
        ["title", "when", "entry", "calculation", "note"].map((field) => [`${entry.title} / ${card.title} ${field}`, card[field]]),
      );
    case "terms":
      return entry.terms.flatMap((terms) => [
        [`terms ${terms.title}`, terms.title],
        ...terms.paragraphs.map((paragraph, index) => [`terms ${terms.title} paragraph ${index + 1}`, paragraph]),
      ]);
    default:
      assert.fail(`unknown kind ${entry.kind} in ${entry.title}`);
  }
}
const allTexts = HELP_SECTIONS.flatMap(sectionTexts);

test("the 31 sections stand in table order under unique titles", () => {
  const titles = HELP_SECTIONS.map((entry) => entry.title);
  assert.deepEqual(titles, [
    "Schnellstart",
    "Stammdaten einrichten",
    "Stundenplan einrichten und ändern",
    "Monat bearbeiten",
    "Monatsblatt und Übersicht prüfen",
    "Typische Fälle eintragen",
    "Zweck der App",
    "Quellen",
    "Grunddaten",
    "Stundenplan und Planzeit",
    "Monatsnachweis",
    "Pausenberechnung",
    "Betriebsvereinbarung Urlaub",
    "Betriebsvereinbarung Hinweise",
    "Warnungen und Fehler verstehen",
    "Bewusste Unterschiede zur Excel",
    "Zeugnistage und Schulkalender",
    "Speicherung und Datenschutz",
    "Selbstreflexion",
    "Entstehung der Bögen",
    "Beobachtungsbogen",
    "Schülerperspektive",
    "Umfeldanalyse",
    "Wissenschaftliche Einordnung",
    "Tastenkürzel",
    "Exporte",
    "Über Arvelo",
    "Nutzungsbedingungen",
    "Datenschutzhinweise",
    "Impressum / Anbieterinformationen",
    "Support",
    "Open-Source-Lizenzen",
  ]);
  assert.equal(new Set(titles).size, titles.length);
});

test("every title a topic table or the print names is a section", () => {
  const references = [
    ...HELP_TOPICS.flatMap((topic) => topic.sections.map((title) => [`help ${topic.key}`, title])),
    ...INFO_TOPICS.flatMap((topic) => topic.sections.map((title) => [`info ${topic.key}`, title])),
    ...PRINT_HELP_SECTION_TITLES.map((title) => ["print", title]),
  ];
  for (const [where, title] of references) assert.ok(byTitle.has(title), `${where} names ${title}`);
});

test("the help tabs, in order, with their sections", () => {
  const cases = [
    ["setup", "Erste Einrichtung", "Passwort, Stammdaten, Kinder, Verträge, Stundenplan und Ferienkalender.", ["Schnellstart", "Stammdaten einrichten", "Stundenplan einrichten und ändern"]],
    ["month", "Monat bearbeiten", "Einträge prüfen, Urlaub eintragen, Monatsblatt kontrollieren und abschließen.", ["Monat bearbeiten", "Tastenkürzel", "Monatsblatt und Übersicht prüfen", "Exporte"]],
    ["cases", "Typische Fälle", "Krank, Schüler krank, SbA, Vertretung, Fahrzeit, DB, Fortbildung, Klassenfahrt.", ["Typische Fälle eintragen"]],
    ["warnings", "Warnungen", "Was ist kritisch, was ist nur ein Hinweis und wo wird korrigiert?", ["Warnungen und Fehler verstehen"]],
    ["assessments", "Pädagogische Erhebungen", "Entstehung, Beobachtungsbogen, Schülerperspektive, Umfeldanalyse und fachliche Einordnung.", ["Entstehung der Bögen", "Beobachtungsbogen", "Schülerperspektive", "Umfeldanalyse", "Wissenschaftliche Einordnung"]],
    ["selfReflection", "Selbstreflexion", "Private Fachkräfte-Reflexion, Resilienz, Speicherung und Verlauf.", ["Selbstreflexion"]],
    ["calculation", "Berechnung", "Sollzeit, Planzeit, Ist, Saldo, Pausen, Urlaub, Schulkalender und Zeugnistage.", ["Grunddaten", "Stundenplan und Planzeit", "Monatsnachweis", "Pausenberechnung", "Betriebsvereinbarung Urlaub", "Betriebsvereinbarung Hinweise", "Zeugnistage und Schulkalender"]],
  ];
  assert.deepEqual(
    HELP_TOPICS.map(({ key, title, description, sections }) => [key, title, description, sections]),
    cases,
  );
});

test("the info tabs, in order, with their sections", () => {
  const cases = [
    ["about", "Über Arvelo", "Version, Zweck und klare Trennung vom Arbeitgeber.", ["Über Arvelo"]],
    ["sources", "Berechnungsgrundlagen & Quellen", "Betriebsvereinbarung, Excel-Referenz und bewusste Unterschiede.", ["Zweck der App", "Quellen", "Grunddaten", "Stundenplan und Planzeit", "Bewusste Unterschiede zur Excel"]],
    ["privacy", "Datenschutz & Datensicherheit", "Lokale Speicherung, Verschlüsselung, Backup und Daten löschen.", ["Datenschutzhinweise", "Speicherung und Datenschutz"]],
    ["terms", "Nutzungsbedingungen", "Nutzungsrecht, Zweck, Haftung und Drittanbieter.", ["Nutzungsbedingungen"]],
    ["imprint", "Anbieterinformationen", "Anbieter, Kontakt und organisatorische Abgrenzung.", ["Impressum / Anbieterinformationen"]],
    ["support", "Support", "Kontakt, Fehlermeldungen und Datenschutz beim Support.", ["Support"]],
    ["open-source", "Open-Source-Lizenzen", "Drittanbieter-Komponenten und Lizenzhinweise.", ["Open-Source-Lizenzen"]],
  ];
  assert.deepEqual(
    INFO_TOPICS.map(({ key, title, description, sections }) => [key, title, description, sections]),
    cases,
  );
});

test("the printed sections are list sections, in the print's order", () => {
  assert.deepEqual(PRINT_HELP_SECTION_TITLES, [
    "Zweck der App",
    "Quellen",
    "Grunddaten",
    "Stundenplan und Planzeit",
    "Monatsnachweis",
    "Pausenberechnung",
    "Betriebsvereinbarung Urlaub",
    "Betriebsvereinbarung Hinweise",
    "Zeugnistage und Schulkalender",
    "Entstehung der Bögen",
    "Beobachtungsbogen",
    "Schülerperspektive",
    "Umfeldanalyse",
    "Wissenschaftliche Einordnung",
    "Bewusste Unterschiede zur Excel",
  ]);
  for (const title of PRINT_HELP_SECTION_TITLES) assert.equal(section(title).kind, "list", title);
});

test("each section has its kind and its number of steps or items", () => {
  const cases = [
    ["Schnellstart", "workflow", 10],
    ["Stammdaten einrichten", "workflow", 7],
    ["Stundenplan einrichten und ändern", "workflow", 8],
    ["Monat bearbeiten", "workflow", 8],
    ["Monatsblatt und Übersicht prüfen", "workflow", 5],
    ["Typische Fälle eintragen", "cases", 13],
    ["Zweck der App", "list", 3],
    ["Quellen", "list", 3],
    ["Grunddaten", "list", 3],
    ["Stundenplan und Planzeit", "list", 7],
    ["Monatsnachweis", "list", 4],
    ["Pausenberechnung", "list", 5],
    ["Betriebsvereinbarung Urlaub", "list", 3],
    ["Betriebsvereinbarung Hinweise", "list", 5],
    ["Warnungen und Fehler verstehen", "list", 5],
    ["Bewusste Unterschiede zur Excel", "list", 7],
    ["Zeugnistage und Schulkalender", "list", 7],
    ["Speicherung und Datenschutz", "list", 13],
    ["Selbstreflexion", "list", 8],
    ["Entstehung der Bögen", "list", 4],
    ["Beobachtungsbogen", "list", 6],
    ["Schülerperspektive", "list", 6],
    ["Umfeldanalyse", "list", 5],
    ["Wissenschaftliche Einordnung", "list", 8],
    ["Tastenkürzel", "list", 6],
    ["Exporte", "list", 3],
    ["Über Arvelo", "list", 6],
    ["Nutzungsbedingungen", "terms", 9],
    ["Datenschutzhinweise", "list", 17],
    ["Impressum / Anbieterinformationen", "list", 6],
    ["Support", "list", 6],
  ];
  const sizes = { workflow: (s) => s.steps.length, cases: (s) => s.cards.length, list: (s) => s.items.length, terms: (s) => s.terms.length };
  for (const [title, kind, count] of cases) {
    const entry = section(title);
    assert.equal(entry.kind, kind, title);
    assert.equal(sizes[kind](entry), count, title);
  }
  assert.equal(section("Open-Source-Lizenzen").kind, "list");
});

test("the workflow intros are present, the quick start's exactly as given", () => {
  assert.equal(section("Schnellstart").intro, "Diese Schritte ersetzen den Excel-Ablauf mit OneDrive und Tabellenblättern.");
  for (const entry of HELP_SECTIONS.filter((s) => s.kind === "workflow")) {
    assert.ok(typeof entry.intro === "string" && entry.intro.length > 0, entry.title);
  }
});

test("searching passwort hits exactly one quick-start step: the one that sets the password", () => {
  const steps = section("Schnellstart").steps.filter((step) => step.toLowerCase().includes("passwort"));
  assert.equal(steps.length, 1);
  assert.equal(section("Schnellstart").steps.indexOf(steps[0]), 0);
});

test("the case cards, in order, each with all four parts", () => {
  const cards = section("Typische Fälle eintragen").cards;
  assert.deepEqual(
    cards.map((card) => card.title),
    [
      "Schüler krank oder SbA ganzer Tag",
      "Schüler wird während des Tages krank",
      "Abweichung durch Mitarbeiter",
      "Krank während Schulzeit",
      "Eigenes Kind krank",
      "Krank in Ferien oder Urlaub",
      "Vorgegebener Urlaub",
      "Flexibler Urlaub, Sonderurlaub, Regeneration",
      "Klassenfahrt",
      "Schulveranstaltung während Schulzeit",
      "Schulveranstaltung außerhalb Schulzeit",
      "Fortbildung",
      "DB, HPG, Fahrzeit, Sonstiges",
    ],
  );
  for (const card of cards) {
    assert.deepEqual(Object.keys(card).sort(), ["calculation", "entry", "note", "title", "when"], card.title);
  }
});

test("every text is filled, trimmed, single-spaced and has no placeholder left", () => {
  assert.ok(allTexts.length > 200);
  for (const [where, text] of allTexts) {
    assert.equal(typeof text, "string", where);
    assert.ok(text.length > 0, `${where} is empty`);
    assert.equal(text, text.trim(), `${where} has blanks at an end`);
    assert.doesNotMatch(text, / {2}|\n/, `${where} has a double blank or a line break`);
    assert.doesNotMatch(text, /[{}]|undefined|\[object/, `${where} holds a placeholder`);
  }
});

test("the texts describe this build, not a Windows one", () => {
  for (const [where, text] of allTexts) assert.doesNotMatch(text, /Windows|WebView2|Edge/, where);
});

test("the rule texts state the engine's thresholds", () => {
  const cases = [
    ["Pausenberechnung", /mehr als 6 Stunden.*30 Minuten.*mehr als 9 Stunden.*45 Minuten/],
    ["Pausenberechnung", /mindestens 15 Minuten/],
    ["Stundenplan und Planzeit", /höchstens 15 Minuten/],
    ["Zeugnistage und Schulkalender", /2026\/2027 bis 2040\/2041/],
    ["Zeugnistage und Schulkalender", /24\.12\..*31\.12\./],
    ["Betriebsvereinbarung Urlaub", /Herbst 5 Tage, Weihnachten 5 Tage, Ostern 5 Tage/],
    ["Betriebsvereinbarung Hinweise", /06:00-19:00/],
    ["Speicherung und Datenschutz", /mindestens 8 Zeichen/],
  ];
  for (const [title, pattern] of cases) {
    assert.ok(section(title).items.some((item) => pattern.test(item)), `${title} states ${pattern}`);
  }
});

test("the terms section is the terms table, numbered 1 to 9 with the given titles and sizes", () => {
  assert.equal(section("Nutzungsbedingungen").terms, TERMS_OF_USE_SECTIONS);
  assert.deepEqual(
    TERMS_OF_USE_SECTIONS.map((terms) => Number.parseInt(terms.title, 10)),
    [1, 2, 3, 4, 5, 6, 7, 8, 9],
  );
  for (const terms of TERMS_OF_USE_SECTIONS.slice(0, 2)) {
    assert.match(terms.title, /^\d\. \S/);
    assert.ok(terms.paragraphs.length > 0, terms.title);
  }
  const given = [
    ["3. Zweck der Anwendung", 5],
    ["4. Berechnungsgrundlagen", 4],
    ["5. Personenbezogene und dienstliche Daten", 8],
    ["6. Weitergabe von Daten", 2],
    ["7. Updates und Support", 2],
    ["8. Haftung", 4],
    ["9. Drittanbieter", 3],
  ];
  assert.deepEqual(
    TERMS_OF_USE_SECTIONS.slice(2).map((terms) => [terms.title, terms.paragraphs.length]),
    given,
  );
});

test("the legal constants", () => {
  assert.equal(LEGAL_TEXT_DATE, "29.08.2026");
  assert.equal(TERMS_OF_USE_TITLE, "Nutzungsbedingungen für Arvelo");
  assert.equal(
    BYOD_SEPARATION_TEXT,
    "Arvelo ist eine privat entwickelte Anwendung zur persönlichen Kontrolle der eigenen Arbeitszeit und Abrechnung, zur strukturierten Beobachtung sowie zur privaten Selbstreflexion. Sie ist kein offizielles Produkt, kein freigegebenes Arbeitsmittel und kein Bestandteil des BYOD-Konzepts der Stiftung Aulenfeld-Brenn.",
  );
  assert.equal(EMPLOYER_SUPPORT_TEXT, "Die Stiftung Aulenfeld-Brenn ist weder Anbieterin noch Entwicklerin noch Supportstelle von Arvelo.");
  assert.deepEqual(OPEN_SOURCE_LICENSE_OVERVIEW, ["GTK 4 und WebKitGTK", "C++20", "JSON for Modern C++ (nlohmann/json)"]);
});

test("the info sections open with the version or the date, and carry the shared texts", () => {
  assert.equal(section("Über Arvelo").items[0], `Arvelo · Version: ${APP_VERSION}`);
  for (const title of ["Datenschutzhinweise", "Impressum / Anbieterinformationen", "Support", "Open-Source-Lizenzen"]) {
    assert.equal(section(title).items[0], `Stand: ${LEGAL_TEXT_DATE}`, title);
  }
  assert.ok(section("Datenschutzhinweise").items.includes(BYOD_SEPARATION_TEXT));
  assert.ok(section("Support").items.some((item) => item.includes(EMPLOYER_SUPPORT_TEXT)));
});

test("every contact line reads from the one provider record", () => {
  const cases = [
    ["Impressum / Anbieterinformationen", [PROVIDER.name, PROVIDER.address, PROVIDER.email]],
    ["Support", [PROVIDER.support]],
    ["Datenschutzhinweise", [PROVIDER.email]],
  ];
  for (const [title, values] of cases) {
    const text = section(title).items.join("\n");
    for (const value of values) assert.ok(text.includes(value), `${title} names ${value}`);
  }
  const terms = (n) => TERMS_OF_USE_SECTIONS[n - 1].paragraphs.join("\n");
  assert.ok(terms(1).includes(PROVIDER.name) && terms(1).includes(PROVIDER.email));
  assert.ok(terms(7).includes(PROVIDER.support));
  for (const value of Object.values(PROVIDER)) assert.ok(value.length > 0);
  assert.match(PROVIDER.email, /@\S+\.example$/);
  assert.match(PROVIDER.support, /@\S+\.example$/);
});

test("the open-source section closes with the note on package metadata and licence terms", () => {
  const items = section("Open-Source-Lizenzen").items;
  const last = items[items.length - 1];
  assert.match(last, /Paketmetadaten/);
  assert.match(last, /Lizenzbedingungen/);
  assert.match(last, /Nutzungsbedingungen/);
});

// The installer's spelling, letter by letter: umlauts and ß written out, every other character kept.
const SPELLING = { ä: "ae", Ä: "Ae", ö: "oe", Ö: "Oe", ü: "ue", Ü: "Ue", ß: "ss" };
function assertAsciiSpelling(original, written) {
  let at = 0;
  for (const character of original) {
    const expected = SPELLING[character] ?? character;
    assert.equal(written.slice(at, at + expected.length), expected, `${written} at ${at}`);
    at += expected.length;
  }
  assert.equal(at, written.length, written);
}

test("the installer text: header, every terms section in order, ASCII umlauts, one final line feed", () => {
  const text = renderInstallerTerms();
  assert.ok(text.endsWith("\n") && !text.endsWith("\n\n"));
  assert.doesNotMatch(text, /[äöüÄÖÜß]/);
  const lines = text.slice(0, -1).split("\n");
  assert.deepEqual(lines.slice(0, 3), ["Nutzungsbedingungen fuer Arvelo", "Stand: 29.08.2026", ""]);
  for (const [index, line] of lines.entries()) assert.equal(line, line.trimEnd(), `line ${index + 1} has trailing blanks`);

  // The body is each section's title and each paragraph, every one followed by an empty line (the last one trimmed).
  const body = lines.slice(3);
  const expectedCount = TERMS_OF_USE_SECTIONS.reduce((sum, terms) => sum + 2 + 2 * terms.paragraphs.length, 0) - 1;
  assert.equal(body.length, expectedCount);
  for (let index = 1; index < body.length; index += 2) assert.equal(body[index], "", `body line ${index + 1}`);
  const blocks = body.filter((_, index) => index % 2 === 0);
  const originals = TERMS_OF_USE_SECTIONS.flatMap((terms) => [terms.title, ...terms.paragraphs]);
  assert.equal(blocks.length, originals.length);
  for (const [index, original] of originals.entries()) assertAsciiSpelling(original, blocks[index]);
});

test("the installer spells the terms' umlaut words out", () => {
  const text = renderInstallerTerms();
  const source = TERMS_OF_USE_SECTIONS.flatMap((terms) => [terms.title, ...terms.paragraphs]).join("\n");
  const cases = [
    ["für", "fuer"],
    ["maßgeblich", "massgeblich"],
    ["Änderungen", "Aenderungen"],
    ["übertragen", "uebertragen"],
    ["können", "koennen"],
  ];
  for (const [original, written] of cases) {
    assert.ok(source.includes(original), `the terms contain ${original}`);
    assert.ok(text.includes(written), `the installer text writes ${written}`);
  }
});
