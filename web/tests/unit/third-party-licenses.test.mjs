// The licence report tool: package records, the report and summary figures and the plain-text file, over
// three small fake npm packages; the npm closure over the page's real node_modules.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const tool = await import(new URL("../../../tools/third_party_licenses.mjs", import.meta.url).href);
const {
  describeNpmPackage,
  describeDebianPackage,
  buildReport,
  parseDebianCopyright,
  debianLicenseExpression,
  parseLinkNames,
  parseLdd,
  parseDpkgSearch,
  pathVariants,
  npmClosure,
  npmComponents,
  asciiUmlauts,
  npmLicense,
} = tool;

const fixtures = fileURLToPath(new URL("./fixtures/licenses/", import.meta.url));
const fixture = (name) => join(fixtures, name);
const webDir = fileURLToPath(new URL("../../", import.meta.url)).replace(/\/$/, "");

test("npm package records", () => {
  const cases = [
    {
      folder: "declared-with-file",
      categories: ["runtime"],
      expect: {
        name: "fixture-declared-with-file",
        version: "1.2.0",
        releaseRole: "runtime",
        license: "MIT",
        licenseExpression: "MIT",
        repository: "https://example.org/fixtures/declared-with-file.git",
        homepage: "https://example.org/declared-with-file",
        status: "geklärt",
        files: ["LICENSE"],
      },
    },
    {
      folder: "declared-only",
      categories: ["runtime", "build"],
      expect: {
        name: "fixture-declared-only",
        version: "0.3.1",
        releaseRole: "build, runtime",
        license: "Apache-2.0 OR MIT",
        licenseExpression: "Apache-2.0 OR MIT",
        repository: "https://example.org/fixtures/declared-only",
        homepage: "",
        status: "geklärt",
        files: [],
      },
    },
    {
      folder: "unresolved",
      categories: ["build"],
      expect: {
        name: "fixture-unresolved",
        version: "9.0.0",
        releaseRole: "build",
        license: "",
        licenseExpression: "",
        repository: "",
        homepage: "",
        status: "UNGEKLÄRT",
        files: [],
      },
    },
  ];
  for (const { folder, categories, expect } of cases) {
    const record = describeNpmPackage(fixture(folder), categories);
    const { files, ...fields } = expect;
    for (const [key, value] of Object.entries(fields)) assert.equal(record[key], value, `${folder}: ${key}`);
    assert.deepEqual(record.categories, [...categories].sort(), folder);
    assert.deepEqual(record.licenseFiles.map((f) => f.fileName), files, folder);
    assert.deepEqual(
      Object.keys(record).sort(),
      ["categories", "homepage", "license", "licenseExpression", "licenseFiles", "name", "releaseRole",
        "repository", "source", "status", "version"].sort(),
      folder,
    );
    assert.ok(record.source.includes(record.name), `${folder}: source names the package`);
  }
});

test("licence files are taken whole and unchanged, other files are not", () => {
  const record = describeNpmPackage(fixture("declared-with-file"), ["runtime"]);
  assert.equal(record.licenseFiles[0].text, readFileSync(join(fixture("declared-with-file"), "LICENSE"), "utf8"));
  assert.ok(record.licenseFiles[0].text.includes("Jürgen Müller"));
});

function fixtureReport() {
  const records = [
    describeNpmPackage(fixture("declared-with-file"), ["runtime"]),
    describeNpmPackage(fixture("unresolved"), ["build"]),
    describeNpmPackage(fixture("declared-only"), ["runtime"]),
    // The same name and version again as a build component: one record, both categories.
    describeNpmPackage(fixture("declared-only"), ["build"]),
  ];
  return buildReport({
    packages: records,
    target: "Linux x86_64 (Testsystem für Prüfungen)",
    method: "Aus drei Übungspaketen ermittelt",
    devExcludedCount: 4,
    generatedAt: "2025-01-02T03:04:05Z",
  });
}

test("report: deduplicated, sorted by name, with the figures counted from the records", () => {
  const { report, summary } = fixtureReport();
  assert.deepEqual(
    report.packages.map((p) => [p.name, p.releaseRole]),
    [
      ["fixture-declared-only", "build, runtime"],
      ["fixture-declared-with-file", "runtime"],
      ["fixture-unresolved", "build"],
    ],
  );
  const expected = {
    target: "Linux x86_64 (Testsystem für Prüfungen)",
    method: "Aus drei Übungspaketen ermittelt",
    runtimeCount: 2,
    buildCount: 2,
    devExcludedCount: 4,
    totalReleaseRelevantCount: 3,
    withLicense: 2,
    withLicenseOrNoticeFile: 2,
    unresolved: 1,
    unresolvedPackages: ["fixture-unresolved"],
  };
  assert.deepEqual(summary, { generatedAt: "2025-01-02T03:04:05Z", ...expected, summary: expected });
  assert.deepEqual(report.summary, expected);
  assert.equal(report.generatedAt, "2025-01-02T03:04:05Z");
  assert.equal(typeof report.generator, "string");
  assert.equal(typeof report.source, "string");
  // The summary keys and the report's own keys, in the files' order.
  assert.deepEqual(Object.keys(summary.summary), Object.keys(expected));
  assert.deepEqual(Object.keys(report), ["generatedAt", "generator", "target", "method", "source", "summary", "packages"]);
});

test("a licence or notice file alone resolves a component but does not count as a declared licence", () => {
  const withFileOnly = { ...describeNpmPackage(fixture("declared-with-file"), ["runtime"]), license: "", licenseExpression: "" };
  assert.equal(describeDebianPackage({ name: "x", version: "1", copyright: "free text" }, ["runtime"]).status, "geklärt");
  const { summary } = buildReport({
    packages: [withFileOnly],
    target: "t",
    method: "m",
    devExcludedCount: 0,
    generatedAt: "2025-01-01T00:00:00Z",
  });
  assert.equal(summary.withLicense, 0);
  assert.equal(summary.withLicenseOrNoticeFile, 1);
  assert.equal(summary.unresolved, 0);
});

test("plain-text file", () => {
  const { text } = fixtureReport();
  const lines = text.split("\n");
  assert.deepEqual(lines.slice(0, 14), [
    "Drittanbieter-Lizenzinformationen fuer Arvelo",
    "Generiert: 2025-01-02T03:04:05Z",
    "",
    "Zielplattform: Linux x86_64 (Testsystem fuer Pruefungen)",
    "Methode: Aus drei Uebungspaketen ermittelt",
    "",
    "Release-relevante Drittanbieter-Komponenten gesamt: 3",
    "Laufzeit-Komponenten: 2",
    "Build-Komponenten: 2",
    "Dev-Abhaengigkeiten ausgeschlossen: 4",
    "Komponenten mit Lizenzangabe: 2",
    "Komponenten mit Lizenzangabe oder lokaler Lizenz-/Notice-Datei: 2",
    "Ungeklaerte Komponenten: 1",
    "",
  ]);
  const separators = lines.flatMap((line, i) => (line === "=".repeat(80) ? [i] : []));
  assert.equal(separators.length, 3);
  assert.equal(lines[separators[0] - 1], "", "an empty line before the first component");
  assert.deepEqual(lines.slice(separators[0], separators[1]), [
    "=".repeat(80),
    "fixture-declared-only 0.3.1",
    "Kategorie: build, runtime",
    "Lizenz: Apache-2.0 OR MIT",
    "Repository: https://example.org/fixtures/declared-only",
    "",
  ]);
  const licence = readFileSync(join(fixture("declared-with-file"), "LICENSE"), "utf8");
  assert.deepEqual(lines.slice(separators[1], separators[2]), [
    "=".repeat(80),
    "fixture-declared-with-file 1.2.0",
    "Kategorie: runtime",
    "Lizenz: MIT",
    "Repository: https://example.org/fixtures/declared-with-file.git",
    "Homepage: https://example.org/declared-with-file",
    "",
    "--- LICENSE ---",
    ...licence.replace(/\n$/, "").split("\n"),
  ]);
  assert.ok(text.endsWith("Repository: \n\n"), "the last component has no repository and no files");
});

test("the forms of the licence field in package.json", () => {
  const cases = [
    [{ license: "MIT" }, "MIT", "MIT"],
    [{ license: " (MIT OR Apache-2.0) " }, "(MIT OR Apache-2.0)", "(MIT OR Apache-2.0)"],
    [{ license: { type: "ISC", url: "https://example.org" } }, "ISC", "ISC"],
    [{ licenses: [{ type: "MIT" }, { type: "GPL-2.0" }] }, "(MIT OR GPL-2.0)", "(MIT OR GPL-2.0)"],
    [{ licenses: [{ type: "BSD-2-Clause" }] }, "BSD-2-Clause", "BSD-2-Clause"],
    [{ license: "SEE LICENSE IN EULA.txt" }, "SEE LICENSE IN EULA.txt", ""],
    [{ license: "UNLICENSED" }, "UNLICENSED", ""],
    [{}, "", ""],
  ];
  for (const [pkg, license, licenseExpression] of cases) {
    assert.deepEqual(npmLicense(pkg), { license, licenseExpression }, JSON.stringify(pkg));
  }
});

test("umlauts written out in ASCII", () => {
  assert.equal(asciiUmlauts("Ä Ö Ü ä ö ü ß geklärt"), "Ae Oe Ue ae oe ue ss geklaert");
});

const DEP5 = `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: demo
Source: https://example.org/demo/releases
 Repackaged without docs.

Files: *
Copyright: 2020 Someone
License: LGPL-2.1+
 This library is free software.
 .
 See /usr/share/common-licenses/LGPL-2.1.

Files: src/util/*
Copyright: 2021 Another
License: MIT or Apache-2.0

Files: src/other/*
License: LGPL-2.1+

License: MIT
 Permission is hereby granted ...
`;

test("Debian copyright files", () => {
  const cases = [
    {
      name: "machine-readable with several licences",
      text: DEP5,
      licenses: ["LGPL-2.1+", "MIT or Apache-2.0"],
      repository: "https://example.org/demo/releases",
      license: "LGPL-2.1+ AND (MIT or Apache-2.0)",
      licenseExpression: "LGPL-2.1+ AND (MIT OR Apache-2.0)",
    },
    {
      name: "header licence only",
      text: "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nLicense: GPL-2+ with OpenSSL exception\n",
      licenses: ["GPL-2+ with OpenSSL exception"],
      repository: "",
      license: "GPL-2+ with OpenSSL exception",
      licenseExpression: "GPL-2+ WITH OpenSSL exception",
    },
    {
      name: "free-form text",
      text: "This package was debianized by someone.\n\nLicense: see /usr/share/common-licenses/GPL-2\n",
      licenses: [],
      repository: "",
      license: "",
      licenseExpression: "",
    },
  ];
  for (const c of cases) {
    const parsed = parseDebianCopyright(c.text);
    assert.deepEqual(parsed.licenses, c.licenses, c.name);
    assert.equal(parsed.repository, c.repository, c.name);
    const expression = debianLicenseExpression(parsed.licenses);
    assert.equal(expression.license, c.license, c.name);
    assert.equal(expression.licenseExpression, c.licenseExpression, c.name);
  }
});

test("Debian package records", () => {
  const cases = [
    { copyright: DEP5, status: "geklärt", files: 1, license: "LGPL-2.1+ AND (MIT or Apache-2.0)" },
    { copyright: "Free-form copyright notice.\n", status: "geklärt", files: 1, license: "" },
    { copyright: null, status: "UNGEKLÄRT", files: 0, license: "" },
  ];
  for (const c of cases) {
    const record = describeDebianPackage(
      { name: "libdemo1", version: "1.0-1", arch: "amd64", sourcePackage: "demo", homepage: "https://example.org", copyright: c.copyright },
      ["runtime"],
    );
    assert.equal(record.status, c.status);
    assert.equal(record.licenseFiles.length, c.files);
    assert.equal(record.license, c.license);
    assert.equal(record.source, "Debian-Paket libdemo1 (Quellpaket demo, amd64)");
    if (c.files) assert.equal(record.licenseFiles[0].text, c.copyright);
  }
});

test("parsers of pkg-config, ldd and dpkg output", () => {
  assert.deepEqual(
    parseLinkNames("-lwebkitgtk-6.0 -lgtk-4 -Wl,--export-dynamic -lgmodule-2.0 -pthread -lglib-2.0 -lgio-2.0 -lglib-2.0 -lX11 \n"),
    ["webkitgtk-6.0", "gtk-4", "gmodule-2.0", "glib-2.0", "gio-2.0", "X11"],
  );
  assert.deepEqual(
    parseLdd(
      "\tlinux-vdso.so.1 (0x00007ffd)\n" +
        "\tlibxcb.so.1 => /lib/x86_64-linux-gnu/libxcb.so.1 (0x00007f79)\n" +
        "\tlibc.so.6 => /lib/x86_64-linux-gnu/libc.so.6 (0x00007f78)\n" +
        "\t/lib64/ld-linux-x86-64.so.2 (0x00007f7a)\n" +
        "\tlibmissing.so.3 => not found\n",
    ),
    ["/lib/x86_64-linux-gnu/libxcb.so.1", "/lib/x86_64-linux-gnu/libc.so.6", "/lib64/ld-linux-x86-64.so.2"],
  );
  const owners = parseDpkgSearch(
    "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6\n" +
      "diversion by foo from: /usr/lib/x\n" +
      "libx11-6:amd64, libx11-dev:amd64: /usr/lib/x86_64-linux-gnu\n" +
      "libgtk-4-1:amd64: /usr/lib/x86_64-linux-gnu/libgtk-4.so.1\n",
  );
  assert.deepEqual([...owners], [
    ["/lib/x86_64-linux-gnu/libc.so.6", "libc6:amd64"],
    ["/usr/lib/x86_64-linux-gnu", "libx11-6:amd64"],
    ["/usr/lib/x86_64-linux-gnu/libgtk-4.so.1", "libgtk-4-1:amd64"],
  ]);
  const variants = [
    ["/lib/x86_64-linux-gnu/libc.so.6", ["/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"]],
    ["/usr/lib/x86_64-linux-gnu/libz.so.1", ["/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1"]],
    ["/lib64/ld-linux-x86-64.so.2", ["/lib64/ld-linux-x86-64.so.2", "/usr/lib64/ld-linux-x86-64.so.2"]],
    ["/opt/lib/libfoo.so", ["/opt/lib/libfoo.so"]],
  ];
  for (const [path, expected] of variants) assert.deepEqual(pathVariants(path), expected, path);
});

// The page's installed packages: the closure walk must agree with the lock file's own dev marks.
test("npm closure of the page agrees with the lock file", { skip: !existsSync(join(webDir, "node_modules")) }, () => {
  const lock = JSON.parse(readFileSync(join(webDir, "package-lock.json"), "utf8"));
  const installed = Object.entries(lock.packages).filter(
    ([key]) => key !== "" && existsSync(join(webDir, key, "package.json")),
  );
  const keysOf = (folders) => folders.map((f) => f.slice(webDir.length + 1)).sort();
  const { production, development, records, devExcludedCount } = npmComponents(webDir);
  assert.deepEqual(keysOf(production), installed.filter(([, e]) => !e.dev).map(([k]) => k).sort());
  assert.deepEqual(keysOf(development), installed.filter(([, e]) => e.dev).map(([k]) => k).sort());
  assert.equal(devExcludedCount, development.length);
  assert.ok(records.some((r) => r.name === "lit-html"));
  assert.ok(records.every((r) => r.releaseRole === "runtime"));
  assert.deepEqual(npmClosure(webDir, ["no-such-package-here"]), []);
});
