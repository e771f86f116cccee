// Writes the licence report, its summary and the plain-text licence file for the components that really go
// into the build: the Debian packages whose shared libraries the program loads, the header-only libraries
// and the Emscripten runtime compiled in, and the npm packages the page ships.
// Usage: node tools/third_party_licenses.mjs OUTPUT_DIR
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, realpathSync, writeFileSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

export const GENERATOR = "tools/third_party_licenses.mjs";
export const STATUS_RESOLVED = "geklärt";
export const STATUS_UNRESOLVED = "UNGEKLÄRT";
export const SEPARATOR = "=".repeat(80);

// The pkg-config modules the program links (CMakeLists.txt); Debian's cpp-httplib links a compiled library
// (and OpenSSL), nlohmann_json is header-only.
export const LINKED_MODULES = ["gtk4", "webkitgtk-6.0", "x11", "libbrotlienc", "libbrotlidec", "cpp-httplib"];
export const HEADER_ONLY_PACKAGES = ["nlohmann-json3-dev", "libcpp-httplib-dev"];
export const EMSCRIPTEN_PACKAGE = "emscripten";

const LICENSE_FILE = /^(licen[cs]e|copying|notice)/i;

// ---------------------------------------------------------------------------------------------------------
// Pure parts.

export function releaseRole(categories) {
  return [...new Set(categories)].sort().join(", ");
}

export function asciiUmlauts(text) {
  const map = { ä: "ae", ö: "oe", ü: "ue", Ä: "Ae", Ö: "Oe", Ü: "Ue", ß: "ss" };
  return String(text).replace(/[äöüÄÖÜß]/g, (c) => map[c]);
}

// The same test that the figures count, so resolved and unresolved always add up to the total.
function declaredStatus(licenseExpression, licenseFiles) {
  return licenseExpression !== "" || licenseFiles.length > 0 ? STATUS_RESOLVED : STATUS_UNRESOLVED;
}

function urlOf(value) {
  const raw = typeof value === "string" ? value : value && typeof value.url === "string" ? value.url : "";
  // npm writes "git+https://…" and "git://…"; the view shows an address a reader can open.
  return raw.replace(/^git\+/, "").replace(/^git:\/\//, "https://");
}

// package.json knows "license" as text, as an old-style object, or an old "licenses" list (alternatives).
export function npmLicense(pkg) {
  const one = (value) => (typeof value === "string" ? value : value && typeof value.type === "string" ? value.type : "");
  let license = one(pkg.license).trim();
  if (!license && Array.isArray(pkg.licenses)) {
    const names = pkg.licenses.map(one).map((s) => s.trim()).filter(Boolean);
    license = names.length > 1 ? `(${names.join(" OR ")})` : names[0] ?? "";
  }
  // "SEE LICENSE IN …" and "UNLICENSED" declare no open-source licence; only the file can tell.
  const expression = /^(see licen[cs]e in |unlicensed$)/i.test(license) ? "" : license;
  return { license, licenseExpression: expression };
}

export function readLicenseFiles(folder) {
  return readdirSync(folder, { withFileTypes: true })
    .filter((entry) => entry.isFile() && LICENSE_FILE.test(entry.name))
    .map((entry) => entry.name)
    .sort()
    .map((fileName) => ({ fileName, text: readFileSync(join(folder, fileName), "utf8") }));
}

export function describeNpmPackage(folder, categories, { source } = {}) {
  const pkg = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
  const { license, licenseExpression } = npmLicense(pkg);
  const licenseFiles = readLicenseFiles(folder);
  // "SEE LICENSE IN EULA.txt" may point at a file whose name the usual patterns miss.
  const named = /^see licen[cs]e in (.+)$/i.exec(license)?.[1].trim();
  if (named && !named.includes("..") && existsSync(join(folder, named)) && !licenseFiles.some((f) => f.fileName === named)) {
    licenseFiles.push({ fileName: named, text: readFileSync(join(folder, named), "utf8") });
  }
  return {
    name: String(pkg.name ?? ""),
    version: String(pkg.version ?? ""),
    categories: [...new Set(categories)].sort(),
    releaseRole: releaseRole(categories),
    license,
    licenseExpression,
    repository: urlOf(pkg.repository),
    homepage: typeof pkg.homepage === "string" ? pkg.homepage : "",
    source: source ?? `npm: ${pkg.name}@${pkg.version}`,
    licenseFiles,
    status: declaredStatus(licenseExpression, licenseFiles),
  };
}

// Debian's machine-readable copyright format: paragraphs of "Field: value" with indented continuation lines.
export function parseDebianCopyright(text) {
  const paragraphs = [];
  let fields = null;
  let last = null;
  for (const line of text.split(/\r?\n/)) {
    if (line.trim() === "") {
      fields = null;
      continue;
    }
    if (line.startsWith("#")) continue;
    if (/^\s/.test(line)) {
      if (fields && last) fields[last] += "\n" + line.trim();
      continue;
    }
    const match = /^([A-Za-z][A-Za-z0-9-]*):\s*(.*)$/.exec(line);
    if (!match) continue;
    if (!fields) paragraphs.push((fields = {}));
    last = match[1].toLowerCase();
    fields[last] = match[2].trim();
  }
  const header = paragraphs[0];
  if (!header || !("format" in header)) return { machineReadable: false, licenses: [], repository: "" };
  const firstLine = (value) => (value ?? "").split("\n")[0].trim();
  const licenses = [];
  for (const paragraph of paragraphs) {
    // The header's licence covers the whole package; "Files" paragraphs name the rest. Stand-alone licence
    // paragraphs only hold texts for names already given.
    if (paragraph !== header && !("files" in paragraph)) continue;
    const name = firstLine(paragraph.license);
    if (name && !licenses.includes(name)) licenses.push(name);
  }
  const repository = /(https?|git):\/\/[^\s<>,]+/.exec(header.source ?? "")?.[0] ?? "";
  return { machineReadable: true, licenses, repository };
}

// Every file is under one of the named licences, so the package as a whole is under all of them.
export function debianLicenseExpression(names) {
  const operators = (name) => name.replace(/\s+(or|and|with)\s+/gi, (_, op) => ` ${op.toUpperCase()} `);
  const wrap = (name) => (names.length > 1 && /\s/.test(name) ? `(${name})` : name);
  return {
    license: names.map(wrap).join(" AND "),
    licenseExpression: names.map(operators).map(wrap).join(" AND "),
  };
}

export function describeDebianPackage({ name, version, arch, sourcePackage, homepage, copyright }, categories) {
  const licenseFiles = copyright === null || copyright === undefined ? [] : [{ fileName: "copyright", text: copyright }];
  const parsed = parseDebianCopyright(copyright ?? "");
  const { license, licenseExpression } = debianLicenseExpression(parsed.licenses);
  const origin = [sourcePackage && sourcePackage !== name ? `Quellpaket ${sourcePackage}` : "", arch ?? ""]
    .filter(Boolean)
    .join(", ");
  return {
    name,
    version,
    categories: [...new Set(categories)].sort(),
    releaseRole: releaseRole(categories),
    license,
    licenseExpression,
    repository: parsed.repository,
    homepage: homepage ?? "",
    source: `Debian-Paket ${name}${origin ? ` (${origin})` : ""}`,
    licenseFiles,
    status: declaredStatus(licenseExpression, licenseFiles),
  };
}

// One record per name and version; a component used both ways keeps both categories.
export function mergePackages(records) {
  const byKey = new Map();
  for (const record of records) {
    const key = `${record.name}\u0000${record.version}`;
    const seen = byKey.get(key);
    if (!seen) {
      byKey.set(key, { ...record, categories: [...record.categories] });
      continue;
    }
    seen.categories = [...new Set([...seen.categories, ...record.categories])].sort();
    seen.releaseRole = releaseRole(seen.categories);
  }
  return [...byKey.values()].sort((a, b) =>
    a.name < b.name ? -1 : a.name > b.name ? 1 : a.version < b.version ? -1 : a.version > b.version ? 1 : 0,
  );
}

export const DEFAULT_NOTES = [
  "Die Liste wurde aus den tatsaechlichen Bestandteilen des Builds ermittelt, nicht aus einer Vorlage.",
  "Gefiltert auf das Release: nur Laufzeit- und Build-Komponenten; reine Entwicklungswerkzeuge sind ausgeschlossen.",
];

export function buildReport({ packages, target, method, devExcludedCount, generatedAt, source = "", notes = DEFAULT_NOTES }) {
  const list = mergePackages(packages);
  const unresolved = list.filter((p) => p.status === STATUS_UNRESOLVED);
  const figures = {
    target,
    method,
    runtimeCount: list.filter((p) => p.categories.includes("runtime")).length,
    buildCount: list.filter((p) => p.categories.includes("build")).length,
    devExcludedCount,
    totalReleaseRelevantCount: list.length,
    withLicense: list.filter((p) => p.licenseExpression !== "").length,
    withLicenseOrNoticeFile: list.filter((p) => p.licenseExpression !== "" || p.licenseFiles.length > 0).length,
    unresolved: unresolved.length,
    unresolvedPackages: unresolved.map((p) => p.name),
  };
  const summary = { generatedAt, ...figures, summary: { ...figures } };
  const report = { generatedAt, generator: GENERATOR, target, method, source, summary: { ...figures }, packages: list };

  const lines = [
    "Drittanbieter-Lizenzinformationen fuer Arvelo",
    `Generiert: ${generatedAt}`,
    "",
    `Zielplattform: ${asciiUmlauts(target)}`,
    `Methode: ${asciiUmlauts(method)}`,
    "",
    `Release-relevante Drittanbieter-Komponenten gesamt: ${figures.totalReleaseRelevantCount}`,
    `Laufzeit-Komponenten: ${figures.runtimeCount}`,
    `Build-Komponenten: ${figures.buildCount}`,
    `Dev-Abhaengigkeiten ausgeschlossen: ${figures.devExcludedCount}`,
    `Komponenten mit Lizenzangabe: ${figures.withLicense}`,
    `Komponenten mit Lizenzangabe oder lokaler Lizenz-/Notice-Datei: ${figures.withLicenseOrNoticeFile}`,
    `Ungeklaerte Komponenten: ${figures.unresolved}`,
    "",
    ...notes.map(asciiUmlauts),
    "",
  ];
  for (const p of list) {
    lines.push(SEPARATOR, `${p.name} ${p.version}`, `Kategorie: ${p.releaseRole}`, `Lizenz: ${p.license}`);
    lines.push(`Repository: ${p.repository}`);
    if (p.homepage) lines.push(`Homepage: ${p.homepage}`);
    lines.push("");
    for (const file of p.licenseFiles) {
      lines.push(`--- ${file.fileName} ---`, file.text.replace(/\n$/, ""));
    }
  }
  return { report, summary, text: lines.join("\n") + "\n" };
}

// "-lNAME" words of a pkg-config --libs line, each once, in order.
export function parseLinkNames(libs) {
  const names = [];
  for (const word of libs.split(/\s+/)) {
    const match = /^-l(.+)$/.exec(word);
    if (match && !names.includes(match[1])) names.push(match[1]);
  }
  return names;
}

// Library files from ldd's listing ("name => /path (addr)" or "/path (addr)"); the vDSO has no file.
export function parseLdd(output) {
  const paths = [];
  for (const line of output.split("\n")) {
    const match = /=>\s*(\/\S+)/.exec(line) ?? /^\s*(\/\S+)\s+\(/.exec(line);
    if (match && !paths.includes(match[1])) paths.push(match[1]);
  }
  return paths;
}

// "pkg:arch: /path" and "pkg1, pkg2: /path" lines of dpkg -S.
export function parseDpkgSearch(output) {
  const owners = new Map();
  for (const line of output.split("\n")) {
    if (line.startsWith("diversion ")) continue;
    const match = /^(.+?): (\/.*)$/.exec(line);
    if (!match) continue;
    const first = match[1].split(",")[0].trim();
    if (!owners.has(match[2])) owners.set(match[2], first);
  }
  return owners;
}

// With merged /usr, dpkg knows a library under /lib or /usr/lib depending on the package that ships it.
export function pathVariants(path) {
  const variants = [path];
  if (/^\/usr\/(lib|lib64|bin|sbin)\//.test(path)) variants.push(path.slice(4));
  else if (/^\/(lib|lib64|bin|sbin)\//.test(path)) variants.push("/usr" + path);
  return variants;
}

// Resolves a package the way Node does: node_modules next to the requiring package, then further up.
function resolvePackage(fromFolder, name, rootFolder) {
  let folder = fromFolder;
  for (;;) {
    const candidate = join(folder, "node_modules", name);
    if (existsSync(join(candidate, "package.json"))) return candidate;
    if (folder === rootFolder || dirname(folder) === folder) return null;
    folder = dirname(folder);
    // Step out of a scope folder ("node_modules/@scope") and the node_modules folder holding it.
    while (/(^|\/)node_modules(\/@[^/]+)?$/.test(folder)) folder = dirname(folder);
  }
}

// Installed folders of the named packages and everything they need at run time. Optional and peer
// dependencies count where installed; those missing (other platforms' binaries) were never shipped.
export function npmClosure(rootFolder, names) {
  const found = new Map();
  const queue = names.map((name) => ({ from: rootFolder, name }));
  while (queue.length > 0) {
    const { from, name } = queue.shift();
    const folder = resolvePackage(from, name, rootFolder);
    if (!folder || found.has(folder)) continue;
    const pkg = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
    found.set(folder, pkg);
    for (const field of ["dependencies", "optionalDependencies", "peerDependencies"]) {
      for (const dep of Object.keys(pkg[field] ?? {})) queue.push({ from: folder, name: dep });
    }
  }
  return [...found.keys()];
}

// ---------------------------------------------------------------------------------------------------------
// Gathering from the machine.

function run(command, args, { allowFailure = false } = {}) {
  try {
    return execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], maxBuffer: 64 << 20 });
  } catch (error) {
    if (allowFailure && typeof error.stdout === "string") return error.stdout;
    throw error;
  }
}

function isElf(path) {
  const head = readFileSync(path).subarray(0, 4);
  return head.length === 4 && head[0] === 0x7f && head.toString("latin1", 1, 4) === "ELF";
}

function linkedLibraryFiles() {
  // The build passes its own compiler and pkg-config, so the libraries found are the ones it links.
  const compiler = process.env.CC || "gcc";
  const pkgConfig = process.env.PKG_CONFIG || "pkg-config";
  const files = [];
  for (const name of parseLinkNames(run(pkgConfig, ["--libs", ...LINKED_MODULES]))) {
    const printed = run(compiler, [`-print-file-name=lib${name}.so`]).trim();
    // The compiler answers with the bare name when it finds no such file.
    if (!printed.startsWith("/") || !existsSync(printed)) throw new Error(`lib${name}.so not found (-l${name})`);
    const real = realpathSync(printed);
    if (!isElf(real)) throw new Error(`${real} (-l${name}) is not a shared library`);
    files.push(real);
  }
  const closure = new Set(files);
  for (const file of files) for (const dep of parseLdd(run("ldd", [file]))) closure.add(dep);
  return [...closure];
}

function owningPackages(files) {
  const candidates = new Map();
  for (const file of files) {
    const real = realpathSync(file);
    candidates.set(file, [...new Set([...pathVariants(file), ...pathVariants(real)])]);
  }
  const all = [...new Set([...candidates.values()].flat())];
  const owners = parseDpkgSearch(run("dpkg-query", ["-S", ...all], { allowFailure: true }));
  const packages = new Set();
  for (const [file, list] of candidates) {
    const owner = list.map((path) => owners.get(path)).find(Boolean);
    if (!owner) throw new Error(`no Debian package owns ${file}`);
    packages.add(owner);
  }
  return [...packages];
}

function installedDebianPackages(names) {
  if (names.length === 0) return [];
  const format = "${Package}\t${Architecture}\t${Version}\t${source:Package}\t${Homepage}\t${db:Status-Abbrev}\n";
  const output = run("dpkg-query", ["-W", `-f=${format}`, ...names], { allowFailure: true });
  return output
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const [name, arch, version, sourcePackage, homepage, status] = line.split("\t");
      return { name, arch, version, sourcePackage, homepage, installed: status.startsWith("ii") };
    })
    .filter((p) => p.installed);
}

function debianRecords(names, categories) {
  return installedDebianPackages(names).map((p) => {
    const path = `/usr/share/doc/${p.name}/copyright`;
    const copyright = existsSync(path) ? readFileSync(path, "utf8") : null;
    return describeDebianPackage({ ...p, copyright }, categories);
  });
}

// The page's shipped npm packages (production closure) and how many development-only ones were left out.
export function npmComponents(webDir) {
  const manifest = JSON.parse(readFileSync(join(webDir, "package.json"), "utf8"));
  const production = npmClosure(webDir, Object.keys(manifest.dependencies ?? {}));
  const shipped = new Set(production);
  const development = npmClosure(webDir, Object.keys(manifest.devDependencies ?? {})).filter((f) => !shipped.has(f));
  const records = production.map((folder) => {
    const pkg = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
    const source = `npm: ${pkg.name}@${pkg.version} (web/${relative(webDir, folder)})`;
    return describeNpmPackage(folder, ["runtime"], { source });
  });
  return { records, production, development, devExcludedCount: development.length };
}

function targetName() {
  const release = existsSync("/etc/os-release") ? readFileSync("/etc/os-release", "utf8") : "";
  const field = (key) => new RegExp(`^${key}="?([^"\\n]*)"?$`, "m").exec(release)?.[1] ?? "";
  const system = [field("NAME").replace(/ GNU\/Linux$/, ""), field("VERSION_ID")].filter(Boolean).join(" ");
  const machine = run("uname", ["-m"]).trim();
  return `Linux ${machine} (${system || "unbekannte Distribution"}, GTK 4/WebKitGTK)`;
}

export const METHOD =
  `Laufzeit: die per pkg-config --libs ${LINKED_MODULES.join(" ")} gelinkten Bibliotheken samt ihrer ` +
  "ldd-Hülle, per dpkg-query -S den Debian-Paketen zugeordnet; " +
  `Build: die einkompilierten Header-Bibliotheken (${HEADER_ONLY_PACKAGES.join(", ")}) und die ` +
  "Emscripten-Laufzeit in engine.js; Seite: die Produktionsabhängigkeiten aus web/package.json mit ihrer " +
  "Hülle in web/node_modules; devDependencies ausgeschlossen.";

export const NOTES = [
  "Ermittelt aus den Bibliotheken, gegen die das Programm gelinkt wird (pkg-config, ldd, dpkg), den einkompilierten " +
    "Bibliotheken und den npm-Paketen, die die Seite ausliefert.",
  "Gefiltert auf das Linux-Release: Entwicklungswerkzeuge der Seite (devDependencies und ihre Abhaengigkeiten) " +
    "sind ausgeschlossen; Lizenztexte stammen aus /usr/share/doc/<paket>/copyright bzw. dem npm-Paket.",
];

function generationTime() {
  // A set SOURCE_DATE_EPOCH makes the files reproducible.
  const epoch = process.env.SOURCE_DATE_EPOCH;
  const time = epoch && /^\d+$/.test(epoch) ? new Date(Number(epoch) * 1000) : new Date();
  return time.toISOString().replace(/\.\d{3}Z$/, "Z");
}

export function gather(webDir) {
  const runtimeDebian = debianRecords(owningPackages(linkedLibraryFiles()), ["runtime"]);
  const build = debianRecords(HEADER_ONLY_PACKAGES, ["build"]);
  const missing = HEADER_ONLY_PACKAGES.filter((name) => !build.some((p) => p.name === name));
  if (missing.length > 0) throw new Error(`Debian packages not installed: ${missing.join(", ")} (run scripts/bootstrap)`);
  // Emscripten's runtime code is part of engine.js, so the page carries it at run time as well.
  const emscripten = debianRecords([EMSCRIPTEN_PACKAGE], ["build", "runtime"]);
  if (emscripten.length === 0) {
    console.error(`third_party_licenses: warning: Debian package ${EMSCRIPTEN_PACKAGE} not installed, left out`);
  }
  const npm = npmComponents(webDir);
  return {
    packages: [...runtimeDebian, ...build, ...emscripten, ...npm.records],
    devExcludedCount: npm.devExcludedCount,
  };
}

function main(outputDir) {
  const webDir = fileURLToPath(new URL("../web/", import.meta.url)).replace(/\/$/, "");
  const { packages, devExcludedCount } = gather(webDir);
  const { report, summary, text } = buildReport({
    packages,
    target: targetName(),
    method: METHOD,
    devExcludedCount,
    generatedAt: generationTime(),
    source: "dpkg-Datenbank und /usr/share/doc/*/copyright; web/node_modules nach web/package-lock.json",
    notes: NOTES,
  });
  mkdirSync(outputDir, { recursive: true });
  writeFileSync(join(outputDir, "third-party-licenses.json"), JSON.stringify(report, null, 2) + "\n");
  writeFileSync(join(outputDir, "third-party-license-summary.json"), JSON.stringify(summary, null, 2) + "\n");
  writeFileSync(join(outputDir, "THIRD_PARTY_LICENSES.txt"), text);
}

if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [outputDir] = process.argv.slice(2);
  if (!outputDir) {
    console.error("usage: node tools/third_party_licenses.mjs OUTPUT_DIR");
    process.exit(2);
  }
  try {
    main(outputDir);
  } catch (error) {
    console.error(`third_party_licenses: ${error.message}`);
    process.exit(1);
  }
}
