// The page tier of the benchmarks: Debian's Chromium against arvelo --serve, the heavy record loaded through
// the page's own facade (engine and state store), each figure beside its native counterpart from core_bench.
// Usage: node bench/page_bench.mjs BUILD_DIR (make bench writes the fixture and the native figures first).
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { performance } from "node:perf_hooks";

const build = process.argv[2] ?? "build";
process.env.ARVELO_BIN ??= join(build, "arvelo");
const { startServe, launchBrowser, newPageWithState, openWithStored } = await import("../web/tests/e2e/harness.mjs");
const { lockedPageWithProposedYear, runDailyTask } = await import("../web/tests/e2e/daily-task.mjs");
const { editTimePair, measureInPage, measureMonthView, measureUnlock } = await import("./page_measures.mjs");
const { versionTwoStorage } = await import("../web/tests/e2e/nodecrypto.mjs");

const heavyText = await readFile(join(build, "heavy-fixture.json"), "utf8");
const icalText = await readFile(join(build, "heavy-vacations.ics"), "utf8");
const native = Object.fromEntries(
  JSON.parse(await readFile(join(build, "bench-native.json"), "utf8")).benchmarks.map((b) => [b.name, b.real_time]),
);

function stats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: sorted[sorted.length >> 1], min: sorted[0], max: sorted[sorted.length - 1], runs: sorted.length };
}

// Each line's median, for the window tier to stand beside.
const medians = {};

function line(label, times, nativeName) {
  const { median, min, max, runs } = stats(times);
  medians[label] = median;
  const ms = (value) => `${value.toFixed(2)} ms`;
  let text = `${label.padEnd(34)} median ${ms(median)}, min ${ms(min)}, max ${ms(max)} over ${runs} samples`;
  const nativeMs = nativeName ? native[nativeName] : undefined;
  if (nativeMs !== undefined) text += ` | native ${ms(nativeMs)}, ratio ${(median / nativeMs).toFixed(2)}`;
  console.log(text);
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
  const openOctober = async () => {
    await app.click(".nav-button[data-view=month]");
    await app.selectOption("#monthSelect", "oktober");
    await app.waitForSelector("#monthContent tr[data-entry] input.entry-to:not([disabled])");
  };
  await openOctober();
  const monthView = await app.evaluate(measureMonthView);
  // What the page keeps: its script heap and document after a full collection, before and after the edits
  // the window tier's memory lines make. Garbage the collector has not reached yet does not count here.
  const kept = [];
  const cdp = await app.context().newCDPSession(app);
  await cdp.send("Performance.enable");
  const keptNow = async (label) => {
    await cdp.send("HeapProfiler.collectGarbage");
    const metrics = Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
    kept.push(`${label.padEnd(44)} JS heap ${(metrics.JSHeapUsedSize / 1048576).toFixed(1)} MB, ${metrics.Nodes} nodes`);
  };
  await openOctober();
  await keptNow("kept after a collection, month view open");
  await app.evaluate(editTimePair, 200);
  await keptNow("kept after a collection, after 200 edits");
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

  // Unlocking the heavy record: the password typed, the click to the frame shown (key derivation at the
  // product's iteration count, decryption, the engine's load of the record, the first view).
  const PASSWORD = "Benchmark-Passwort";
  const storage = versionTwoStorage(PASSWORD, JSON.parse(heavyText), 600000);
  const unlocks = [];
  const locked = await browser.context.newPage();
  for (let i = 0; i < 5; i++) {
    await openWithStored(locked, server, storage);
    await locked.fill("#authPassword", PASSWORD);
    unlocks.push(await locked.evaluate(measureUnlock));
  }
  await locked.close();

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

  console.log(`page tier (Chromium, heavy record ${(heavyText.length / 1024).toFixed(0)} KB; a sample of a short call is a batch's mean):`);
  line("key derivation (PBKDF2, 600000 iterations)", figures.keyDerivation);
  line("upload of the whole record", figures.upload, "BM_HeldUpload");
  line("one-entry edit + computeMonth", figures.edit, "BM_HeldEditAndComputeMonth");
  line("computeMonth (oktober)", figures.month, "BM_HeldComputeMonth");
  line("computeOverview", figures.overview, "BM_HeldComputeOverview");
  line("13 months (warnings collection)", figures.thirteen, "BM_HeldThirteenMonths");
  line("normalizeState (held record, adopted)", figures.normalize, "BM_HeldNormalizeState");
  line("computeMonth, runs 751–1000", figures.monthLater, "BM_HeldComputeMonth");
  line("computeOverview, runs 41–80", figures.overviewLater, "BM_HeldComputeOverview");
  line("fill-in of the school year (count, then write)", figures.fillIn);
  line(`iCal read (${(icalText.length / 1024).toFixed(0)} KB, 15 years)`, figures.ical, "BM_ParseVacationICal");
  line(`month view: redraw after a time edit`, monthView.edit);
  line(`month view: first draw of a month`, monthView.draw);
  line("dashboard draw (month view to dashboard)", monthView.dashboard);
  line("warnings page draw (fresh items)", monthView.warnings);
  line("page start (navigation to engine ready)", starts);
  line("page start with opening the tab", startsWithTab);
  line("unlock of the heavy record", unlocks);
  line("daily task: lock screen to stored entry", dailyTimes);
  console.log(`daily task actions: ${dailyActions.clicks} clicks, ${dailyActions.keys} keys, ${dailyActions.wheel} wheel notches`);
  for (const text of kept) console.log(text);
  // What the window tier needs: these figures, the stored heavy record and the in-page measures' code.
  await writeFile(join(build, "bench-page.json"), JSON.stringify(medians, null, 1));
  await writeFile(join(build, "window-bench-inputs.json"), JSON.stringify({
    password: PASSWORD,
    storage: { auth: JSON.stringify(storage.auth), payload: JSON.stringify(storage.payload) },
    measures: { engine: measureInPage.toString(), monthView: measureMonthView.toString(), unlock: measureUnlock.toString(),
      edits: editTimePair.toString() },
  }));
} finally {
  await browser.close();
  await server.stop();
}
