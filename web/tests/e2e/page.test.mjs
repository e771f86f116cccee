// The page in Debian's Chromium against arvelo --serve.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { screenshot, useServerAndBrowser } from "./harness.mjs";

const shared = useServerAndBrowser({ before, after });
// The project version the build was made from (CMakeLists.txt).
const VERSION = process.env.ARVELO_VERSION;
assert.match(VERSION ?? "", /^\d+\.\d+\.\d+$/, "ARVELO_VERSION must name the project version");

async function openPage() {
  const page = await shared.browser.context.newPage();
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.waitForFunction(() => document.documentElement.dataset.engine !== undefined);
  return page;
}

test("loads locked, with the overlay and the core ready", async () => {
  const page = await openPage();
  assert.equal(await page.title(), "Arvelo");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.engine), "ready");
  assert.equal(await page.isVisible("#authOverlay"), true);
  assert.equal(await page.isHidden("#appShell"), true);
  assert.equal(await page.textContent("#authIntro"), "Beim ersten Start Passwort festlegen");
  assert.equal(await page.textContent("#authSubmit"), "Passwort festlegen");
  assert.equal(await page.evaluate(() => globalThis.arvelo.engine().coreVersion()), VERSION);
  assert.equal(await page.evaluate(() => globalThis.arvelo.APP_VERSION), VERSION);
  await screenshot(page, "page-locked.png");
  await page.close();
});

test("the skeleton has every view section, the navigation and the toolbar", async () => {
  const page = await openPage();
  const skeleton = await page.evaluate(async () => ({
    sections: [...document.querySelectorAll("main > section.view")].map((s) => [s.id, s.querySelector("h2")?.textContent ?? ""]),
    groups: [...document.querySelectorAll(".nav-group")].map((g) => [
      g.querySelector(".nav-group-title").textContent,
      [...g.querySelectorAll("button")].map((b) => b.dataset.view),
    ]),
    navLabel: document.querySelector("nav").getAttribute("aria-label"),
    saveState: document.getElementById("saveState").textContent,
    stylesheet: document.querySelector("link[rel=stylesheet]").getAttribute("href"),
    scripts: [...document.querySelectorAll("script[type=module]")].map((script) => script.getAttribute("src")),
    // Only the chosen look is set by a blocking script, before the first frame.
    blockingScripts: [...document.querySelectorAll("script:not([type=module])")].map((script) => script.getAttribute("src")),
    // The page's own code arrives as one bundle next to boot.js; the engine's files are preloaded.
    scriptsLoaded: performance
      .getEntriesByType("resource")
      .map((entry) => new URL(entry.name).pathname)
      .filter((path) => path.endsWith(".js"))
      .sort(),
    preloadsFound: await Promise.all(
      [...document.querySelectorAll("link[rel=modulepreload], link[rel=preload]")].map(
        async (link) => [link.getAttribute("href"), (await fetch(link.href)).status],
      ),
    ),
    outside: ["studentViewHost", "printView"].map((id) => !document.getElementById(id).closest(".app-shell")),
    inlineStyles: document.querySelectorAll("[style]").length,
    inlineScripts: [...document.scripts].filter((s) => !s.src).length,
  }));
  assert.deepEqual(skeleton.sections, [
    ["dashboardView", "Übersicht"],
    ["monthView", "Monatsnachweis"],
    ["warningsView", "Hinweise, Warnungen und Fehler"],
    ["scheduleView", "Stundenplan"],
    ["settingsView", "Stammdaten"],
    ["observationsView", "Pädagogische Erhebungen"],
    ["selfReflectionView", "Selbstreflexion"],
    ["exportView", "Export"],
    ["helpView", "Anleitung und Berechnungsgrundlage"],
    ["infoView", "Info & Rechtliches"],
  ]);
  assert.deepEqual(skeleton.groups, [
    ["Zeit & Planung", ["dashboard", "month", "warnings", "schedule"]],
    ["Grundlagen", ["settings"]],
    ["Pädagogische Erhebungen", ["observations"]],
    ["Selbstreflexion", ["selfReflection"]],
    ["Ausgabe & Hilfe", ["export", "help"]],
    ["Info", ["info"]],
  ]);
  assert.equal(skeleton.navLabel, "Ansichten");
  assert.equal(skeleton.saveState, "Automatisch gespeichert");
  assert.equal(skeleton.stylesheet, `styles.css?v=${VERSION}`);
  assert.deepEqual(skeleton.scripts, ["js/boot.js", `js/main.bundle.js?v=${VERSION}`]);
  assert.deepEqual(skeleton.blockingScripts, [`js/early-appearance.js?v=${VERSION}`]);
  assert.deepEqual(skeleton.scriptsLoaded, ["/engine.js", "/js/boot.js", "/js/early-appearance.js", "/js/main.bundle.js"]);
  assert.deepEqual(skeleton.preloadsFound, [["engine.wasm", 200], ["engine.js", 200]]);
  assert.deepEqual(skeleton.outside, [true, true]);
  assert.equal(skeleton.inlineStyles, 0);
  assert.equal(skeleton.inlineScripts, 0);
  await page.close();
});

test("in a browser there is no host", async () => {
  const page = await openPage();
  assert.equal(await page.evaluate(() => globalThis.arvelo.isHostRuntime()), false);
  const failure = await page.evaluate(() =>
    globalThis.arvelo.hostInvoke("set_student_fullscreen", { enabled: true }).then(
      () => "resolved",
      (error) => error.name,
    ),
  );
  assert.equal(failure, "HostCommandError");
  await page.close();
});

test("the policy blocks foreign scripts, frames and inline code", async () => {
  const page = await openPage();
  const violations = await page.evaluate(async () => {
    const seen = [];
    document.addEventListener("securitypolicyviolation", (e) => seen.push(e.effectiveDirective));
    const foreign = document.createElement("script");
    foreign.src = "http://127.0.0.2:9/evil.js";
    document.body.append(foreign);
    const frame = document.createElement("iframe");
    frame.src = new URL("/index.html", location.href).href;
    document.body.append(frame);
    const inline = document.createElement("script");
    inline.textContent = "window.inlineRan = true";
    document.body.append(inline);
    await new Promise((resolve) => setTimeout(resolve, 500));
    return { seen: seen.sort(), inlineRan: window.inlineRan === true };
  });
  assert.deepEqual(violations.seen, ["frame-src", "script-src-elem", "script-src-elem"]);
  assert.equal(violations.inlineRan, false);
  await page.close();
});

test("a core that cannot load is reported in German on the overlay", async () => {
  const page = await shared.browser.context.newPage();
  // The real server answers; only this one request is turned away.
  await page.route("**/engine.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  await page.goto(new URL("/index.html", shared.server.address).href);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "failed");
  const status = await page.textContent("#authStatus");
  assert.equal(status, "Die Rechenkomponente konnte nicht geladen werden. Bitte Arvelo neu starten.");
  assert.equal(await page.isDisabled("#authSubmit"), true);
  await page.close();
});
