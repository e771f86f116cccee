// What the page tier measures inside the page. Each function runs in the page as it stands (Chromium through
// Playwright, the window through WebKitGTK's script call), so both tiers time the same code.

// Runs inside the page: a fresh engine instance through the page's own modules, with the native clock.
export async function measureInPage({ text, ical }) {
  const { loadEngine } = await import("/js/core/engine.js");
  const { StateStore } = await import("/js/core/store.js");
  const factory = (await import("/engine.js")).default;
  const engine = await loadEngine(factory, {}, () => ({ today: "2027-03-15", now: "2027-03-15T08:00:00.000Z" }));
  const store = new StateStore(() => engine);
  const months = ["august", "september", "oktober", "november", "dezember", "januar", "februar", "maerz", "april",
    "mai", "juni", "juli", "august2"];
  // WebKit's clock counts whole milliseconds: a call of a millisecond or less is timed in a batch, and each
  // figure is the batch's mean per call.
  const time = (runs, fn, batch = 1) => {
    fn(-1); // warm-up
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      for (let j = 0; j < batch; j++) fn(i * batch + j);
      times.push((performance.now() - start) / batch);
    }
    return times;
  };
  // The product's key derivation (PBKDF2-SHA-256 at its iteration count), which unlocking waits for.
  const { deriveKey } = await import("/js/app/crypto.js");
  const keyDerivation = [];
  for (let i = 0; i < 3; i++) {
    const start = performance.now();
    await deriveKey("Benchmark-Passwort", new Uint8Array(16).fill(i));
    keyDerivation.push(performance.now() - start);
  }
  return {
    keyDerivation,
    upload: time(15, () => store.replace(JSON.parse(text))),
    edit: time(30, (i) => {
      store.set(["entries", "oktober", 3, "note"], `Notiz ${i}`);
      store.call("computeMonth", ["oktober"]);
    }, 5),
    month: time(30, () => store.call("computeMonth", ["oktober"]), 10),
    overview: time(15, () => store.call("computeOverview"), 5),
    thirteen: time(15, () => store.batch(months.map((month) => ({ op: "computeMonth", args: [month], withState: true })))),
    ical: time(15, () => engine.call("parseVacationICal", [ical])),
    normalize: time(10, () => store.adopt("normalizeState")),
    // The same two calls once the browser has had time to compile the engine's hot code in its optimising
    // tier: the figures above fall while much of it still runs as baseline code, which on two busy cores
    // takes a second or more of the engine's work to change.
    monthLater: time(40, () => store.call("computeMonth", ["oktober"]), 25).slice(30),
    overviewLater: time(16, () => store.call("computeOverview"), 5).slice(8),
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

// The month view on the heavy record, unlocked as a user has it: a time pair stored through the view's own
// handler (the engine's check, the store, the redraw and the layout it forces), the first draw of a month
// when the month selector changes, and the dashboard and warnings page after a change.
export function measureMonthView() {
  // Each figure the mean per call of a batch (WebKit's clock counts whole milliseconds); every call lays out.
  const time = (runs, fn, batch = 1) => {
    fn(-1);
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      for (let j = 0; j < batch; j++) {
        fn(i * batch + j);
        document.body.getBoundingClientRect();
      }
      times.push((performance.now() - start) / batch);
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
  }, 4);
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
}

// Unlocking with the password already typed: the click to the application frame being shown.
export async function measureUnlock() {
  const start = performance.now();
  document.getElementById("authSubmit").click();
  await new Promise((resolve) => {
    const check = () => (document.getElementById("appShell").hidden ? setTimeout(check, 2) : resolve());
    check();
  });
  return performance.now() - start;
}

// A time pair edited `count` times through the month view's own handler, as a user changes it; the page gets
// a turn of its event loop every 20 edits.
export async function editTimePair(count) {
  const row = [...document.querySelectorAll("#monthContent tr[data-entry]")].find(
    (tr) => tr.querySelector("input.entry-from").value && tr.querySelector("input.entry-to").value,
  );
  const id = row.dataset.entry;
  for (let i = 0; i < count; i++) {
    const input = document.querySelector(`#monthContent tr[data-entry="${id}"] input.entry-to`);
    input.value = i % 2 ? "15:45" : "15:30";
    input.dispatchEvent(new Event("change", { bubbles: true }));
    if (i % 20 === 19) await new Promise((resolve) => setTimeout(resolve, 0));
  }
  return null;
}
