// The page tier of the benchmarks: Debian's Chromium against arvelo --serve, the heavy record loaded through
// the page's own facade (engine and state store), each figure beside its native counterpart from core_bench.
// Usage: node bench/page_bench.mjs BUILD_DIR (make bench writes the fixture and the native figures first).
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { performance } from "node:perf_hooks";

const build = process.argv[2] ?? "build";
process.env.ARVELO_BIN ??= join(build, "arvelo");
const { startServe, launchBrowser, newPageWithState } = await import("../web/tests/e2e/harness.mjs");
const { lockedPageWithProposedYear, runDailyTask } = await import("../web/tests/e2e/daily-task.mjs");

const heavyText = await readFile(join(build, "heavy-fixture.json"), "utf8");
const icalText = await readFile(join(build, "heavy-vacations.ics"), "utf8");
const native = Object.fromEntries(
  JSON.parse(await readFile(join(build, "bench-native.json"), "utf8")).benchmarks.map((b) => [b.name, b.real_time]),
);

function stats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1], runs: sorted.length };
}

function line(label, times, nativeName) {
  const { median, min, max, runs } = stats(times);
  const ms = (value) => `${value.toFixed(2)} ms`;
  let text = `${label.padEnd(34)} median ${ms(median)}, min ${ms(min)}, max ${ms(max)} over ${runs} runs`;
  const nativeMs = nativeName ? native[nativeName] : undefined;
  if (nativeMs !== undefined) text += ` | native ${ms(nativeMs)}, ratio ${(median / nativeMs).toFixed(2)}`;
  console.log(text);
}

// Runs inside the page: a fresh engine instance through the page's own modules, with the native clock.
async function measureInPage({ text, ical }) {
  const { loadEngine } = await import("/js/core/engine.js");
  const { StateStore } = await import("/js/core/store.js");
  const factory = (await import("/engine.js")).default;
  const engine = await loadEngine(factory, {}, () => ({ today: "2027-03-15", now: "2027-03-15T08:00:00.000Z" }));
  const store = new StateStore(() => engine);
  const months = ["august", "september", "oktober", "november", "dezember", "januar", "februar", "maerz", "april",
    "mai", "juni", "juli", "august2"];
  const time = (runs, fn) => {
    fn(); // warm-up
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      fn(i);
      times.push(performance.now() - start);
    }
    return times;
  };
  return {
    upload: time(15, () => store.replace(JSON.parse(text))),
    edit: time(30, (i) => {
      store.set(["entries", "oktober", 3, "note"], `Notiz ${i}`);
      store.call("computeMonth", ["oktober"]);
    }),
    month: time(30, () => store.call("computeMonth", ["oktober"])),
    overview: time(15, () => store.call("computeOverview")),
    thirteen: time(15, () => store.batch(months.map((month) => ({ op: "computeMonth", args: [month], withState: true })))),
    ical: time(15, () => engine.call("parseVacationICal", [ical])),
    normalize: time(10, () => store.adopt("normalizeState")),
    // The same two calls once the browser has had time to compile the engine's hot code in its optimising
    // tier: the figures above fall while much of it still runs as baseline code, which on two busy cores
    // takes a second or more of the engine's work to change.
    monthLater: time(400, () => store.call("computeMonth", ["oktober"])).slice(300),
    overviewLater: time(40, () => store.call("computeOverview")).slice(20),
    // "Alles ergänzen" with one month emptied first (untimed; last, as it changes the record): counting, then writing the changed month.
    fillIn: Array.from({ length: 5 }, () => {
      store.set(["entries", "oktober"], []);
      store.flush();
      const start = performance.now();
      store.command({ op: "fillInSchoolYear", args: [true], command: true });
      store.command({ op: "fillInSchoolYear", args: [true, true], command: true });
      return performance.now() - start;
    }),
  };
}

const server = await startServe();
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  await page.goto(new URL("/index.html", server.address).href);
  await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
  // The upload figure includes the page's JSON.parse of the text it decrypted; the native one the module's parse.
  const figures = await page.evaluate(measureInPage, { text: heavyText, ical: icalText });
  await page.close();

  // The month view on the heavy record, unlocked as a user has it: a time pair stored through the view's own
  // handler (the engine's check, the store, the redraw and the layout it forces), and the first draw of a
  // month when the month selector changes.
  // The page's real clock: a fake one (Playwright's) would also coarsen performance.now for every page.
  const app = await newPageWithState({ browser, server }, "Benchmark-Passwort", JSON.parse(heavyText));
  await app.click(".nav-button[data-view=month]");
  await app.selectOption("#monthSelect", "oktober");
  await app.waitForSelector("#monthContent tr[data-entry] input.entry-to:not([disabled])");
  const monthView = await app.evaluate(() => {
    const time = (runs, fn) => {
      fn(-1);
      const times = [];
      for (let i = 0; i < runs; i++) {
        const start = performance.now();
        fn(i);
        document.body.getBoundingClientRect();
        times.push(performance.now() - start);
      }
      return times;
    };
    // An entry with both times; its end moves by a quarter of an hour each run, so every run stores a pair.
    const row = () =>
      [...document.querySelectorAll("#monthContent tr[data-entry]")].find(
        (tr) => tr.querySelector("input.entry-from").value && tr.querySelector("input.entry-to").value,
      );
    const id = row().dataset.entry;
    const edit = time(30, (i) => {
      const input = document.querySelector(`#monthContent tr[data-entry="${id}"] input.entry-to`);
      input.value = i % 2 ? "15:45" : "15:30";
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    const stored = globalThis.arvelo.store().current.entries.oktober.find((entry) => entry.id === id).to;
    const select = document.getElementById("monthSelect");
    const draw = time(20, (i) => {
      select.value = i % 2 ? "november" : "oktober";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    // The dashboard after a change (its figures and the school year's items in one engine pass), and the
    // warnings page drawn from freshly collected items: a stored change first (untimed), then the switch.
    const nav = (view) => document.querySelector(`.nav-button[data-view=${view}]`);
    const afterChange = (runs, view) => {
      const times = [];
      for (let i = -1; i < runs; i++) {
        nav("month").click();
        const paid = document.getElementById("paidPlusHours");
        paid.value = String(i + 2);
        paid.dispatchEvent(new Event("input", { bubbles: true }));
        const start = performance.now();
        nav(view).click();
        document.body.getBoundingClientRect();
        if (i >= 0) times.push(performance.now() - start);
      }
      return times;
    };
    const dashboard = afterChange(10, "dashboard");
    const warnings = afterChange(10, "warnings");
    return { edit, draw, stored, dashboard, warnings };
  });
  await app.close();
  if (monthView.stored !== "15:45") throw new Error(`the time edit was not stored (${monthView.stored})`);

  // Page start on the page's own clock (navigation start to the engine being ready), and from the driver's
  // side, which adds opening a tab.
  const starts = [];
  const startsWithTab = [];
  for (let i = 0; i < 15; i++) {
    const fresh = await browser.context.newPage();
    const start = performance.now();
    await fresh.goto(new URL("/index.html", server.address).href);
    // Polled every 2 ms: the page's clock when the engine is first seen ready.
    const ready = await fresh.waitForFunction(
      () => document.documentElement.dataset.engine === "ready" && performance.now(), null, { polling: 2 });
    startsWithTab.push(performance.now() - start);
    starts.push(await ready.jsonValue());
    await fresh.close();
  }

  // The daily task from the lock screen to the stored entry, on a school year proposed from the timetable.
  const daily = await lockedPageWithProposedYear({ browser, server });
  const dailyTimes = [];
  let dailyActions = null;
  for (let i = 0; i < 6; i++) {
    const run = await runDailyTask(daily, i % 2 ? "14:45" : "14:30");
    dailyTimes.push(run.milliseconds);
    dailyActions = run.actions;
  }
  await daily.close();

  console.log(`page tier (Chromium, heavy record ${(heavyText.length / 1024).toFixed(0)} KB):`);
  line("upload of the whole record", figures.upload, "BM_HeldUpload");
  line("one-entry edit + computeMonth", figures.edit, "BM_HeldEditAndComputeMonth");
  line("computeMonth (oktober)", figures.month, "BM_HeldComputeMonth");
  line("computeOverview", figures.overview, "BM_HeldComputeOverview");
  line("13 months (warnings collection)", figures.thirteen, "BM_HeldThirteenMonths");
  line("normalizeState (held record, adopted)", figures.normalize, "BM_HeldNormalizeState");
  line("computeMonth, runs 301–400", figures.monthLater, "BM_HeldComputeMonth");
  line("computeOverview, runs 21–40", figures.overviewLater, "BM_HeldComputeOverview");
  line("fill-in of the school year (count, then write)", figures.fillIn);
  line(`iCal read (${(icalText.length / 1024).toFixed(0)} KB, 15 years)`, figures.ical, "BM_ParseVacationICal");
  line(`month view: redraw after a time edit`, monthView.edit);
  line(`month view: first draw of a month`, monthView.draw);
  line("dashboard draw (month view to dashboard)", monthView.dashboard);
  line("warnings page draw (fresh items)", monthView.warnings);
  line("page start (navigation to engine ready)", starts);
  line("page start with opening the tab", startsWithTab);
  line("daily task: lock screen to stored entry", dailyTimes);
  console.log(`daily task actions: ${dailyActions.clicks} clicks, ${dailyActions.keys} keys, ${dailyActions.wheel} wheel notches`);
} finally {
  await browser.close();
  await server.stop();
}
