// The state record on both sides of the engine boundary: random edits through the store, the page's only
// way to change the record, and after each round the engine's copy must equal the page's.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");

const { loadEngine } = await import(pathToFileURL(join(build, "js/core/engine.js")).href);
const { StateStore } = await import(pathToFileURL(join(build, "js/core/store.js")).href);
const { default: createEngine } = await import(pathToFileURL(join(build, "engine.js")).href);
const wasmBinary = await readFile(join(build, "engine.wasm"));
const clock = () => ({ today: "2026-10-05", now: "2026-10-05T08:00:00.000Z" });

async function freshStore() {
  const engine = await loadEngine(createEngine, { wasmBinary }, clock);
  const store = new StateStore(() => engine);
  store.adopt("loadStoredState", [{ enabledSchoolYears: [2026, 2027, 2028] }], { withState: false });
  return { engine, store };
}

function assertInStep(engine, store, label) {
  store.flush();
  assert.equal(JSON.stringify(engine.heldState()), JSON.stringify(store.current), label);
}

function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const MONTHS = ["august", "september", "oktober", "november", "dezember", "januar", "maerz", "august2"];
const TEXTS = ["", "Alex", "Ä ö ü ß", "\"quoted\" \\ back", "emoji 🙂", "<b>x</b>"];

// Each edit is what a view does: set a field, add or remove a list item, or change an item in place.
function edits(store, next) {
  const pick = (list) => list[Math.floor(next() * list.length)];
  const state = () => store.current;
  const monthWithEntries = () => MONTHS.find((month) => (state().entries?.[month] ?? []).length > 0);
  return [
    () => store.set(["profile", "firstName"], pick(TEXTS)),
    () => store.set(["profile", "contractHours"], pick([27, 19.5, "", "12,5"])),
    () => store.set(["profile", "students", 0, "name"], pick(TEXTS)),
    () => {
      const month = pick(MONTHS);
      if (!Array.isArray(state().entries?.[month])) store.set(["entries", month], []);
      const list = state().entries[month];
      store.set(["entries", month, list.length], {
        id: `e${Math.floor(next() * 1e6)}`,
        date: "2026-10-0" + (1 + Math.floor(next() * 9)),
        assignment: pick(["Schulbegleitung", "Krank", "Urlaub", "Fortbildung"]),
        from: "08:00",
        to: pick(["12:00", "13:45", ""]),
      });
    },
    () => {
      const month = monthWithEntries();
      if (!month) return;
      const entry = state().entries[month][0];
      entry.note = pick(TEXTS);
      entry.to = pick(["11:15", "14:00"]);
      store.touch(["entries", month, 0]);
    },
    () => {
      const month = monthWithEntries();
      if (month) store.remove(["entries", month, Math.floor(next() * state().entries[month].length)]);
    },
    () => store.set(["monthSettings", pick(MONTHS), "paidPlusHours"], pick([0, 1.25, "", "3"])),
    () => store.set(["vacationCalendarImports", pick(["2031", "2030"])], { complete: false, dates: [] }),
    () => store.set(["zCarriedKey", pick(["a", "b"])], pick(TEXTS)),
    () => (state().zCarriedKey ? store.remove(["zCarriedKey"]) : undefined),
    () => store.adopt("switchSchoolYear", [pick([2026, 2027, 2028])]),
    () => store.adopt("normalizeState"),
    () => store.call("computeMonth", [pick(MONTHS)]),
  ];
}

test("random edits keep the engine's record equal to the page's", async () => {
  for (const seed of [1, 2, 3]) {
    const { engine, store } = await freshStore();
    const next = random(seed);
    const steps = edits(store, next);
    assertInStep(engine, store, `seed ${seed}, start`);
    for (let round = 0; round < 60; round++) {
      // Several edits may wait for one engine call.
      const count = 1 + Math.floor(next() * 4);
      const done = [];
      for (let i = 0; i < count; i++) {
        const index = Math.floor(next() * steps.length);
        steps[index]();
        done.push(index);
      }
      assertInStep(engine, store, `seed ${seed}, round ${round}, edits ${done}`);
    }
  }
});

test("figures follow the edits without sending the record again", async () => {
  const { engine, store } = await freshStore();
  const sent = [];
  const original = engine.update.bind(engine);
  engine.update = (changes) => (sent.push(changes), original(changes));
  store.set(["profile", "contractHours"], 27);
  store.set(["profile", "workWeekdays"], [1, 2, 3, 4, 5]);
  store.set(["profile", "workDays"], 5);
  store.set(["contractPeriods"], [{ id: "c1", validFrom: "2026-08-01", validTo: "", hoursPerWeek: 27 }]);
  const month = store.call("computeMonth", ["september"]);
  assert.equal(sent.length, 1, "the four edits cross as one list of changes");
  assert.equal(sent[0].length, 4);
  assert.equal(month.contractTargetHours, 118.8);
  const stateless = engine.call("computeMonth", [store.current, "september"]);
  assert.deepEqual(month, stateless);
});

test("a record the engine lost is sent whole again at the next call", async () => {
  const { engine, store } = await freshStore();
  engine.release();
  store.set(["profile", "firstName"], "Kim");
  assert.equal(typeof store.call("computeMonth", ["oktober"]), "object");
  assert.equal(engine.heldState().profile.firstName, "Kim");
  assertInStep(engine, store, "after the re-upload");
});

test("edits that do not fit the record are refused on the page's side first", async () => {
  const { engine, store } = await freshStore();
  const cases = [
    [() => store.set(["enabledSchoolYears", 9], 2030), /Pfad passt nicht/],
    [() => store.set(["profile", 0], "x"), /Pfad passt nicht/],
    [() => store.set(["entries", "oktober", 0], {}), /Pfad passt nicht/],
    [() => store.remove(["enabledSchoolYears", 9]), /Pfad passt nicht/],
    [() => store.touch(["nothing", "here"]), /Pfad passt nicht/],
  ];
  for (const [edit, message] of cases) assert.throws(edit, message);
  assertInStep(engine, store, "after the refusals");
  store.remove(["entries", "august", 0]); // nothing there to remove
  assertInStep(engine, store, "after removing what is not there");
  store.clear();
  assert.equal(store.current, null);
  assert.equal(engine.heldState(), null);
  assert.throws(() => store.set(["profile", "firstName"], "x"), /Kein entsperrter Zustand/);
});

// Commands as the views send them: the engine changes its record, the page mirrors the answered changes.
const command = (op, ...args) => ({ op, args, command: true });
const figuresOf = (month) => ({ op: "monthViewFigures", args: [month], withState: true });

test("a command changes both records alike and brings the figures in the same round trip", async () => {
  const { engine, store } = await freshStore();
  let requests = 0;
  const send = engine.send.bind(engine);
  engine.send = (request) => (requests++, send(request));
  const added = store.command(command("addEntry", "oktober", "2026-10-06", "Fortbildung"), figuresOf("oktober"));
  assert.equal(requests, 1);
  assert.equal(added.result.outcome, "stored");
  const [entry] = store.current.entries.oktober;
  assert.equal(entry.date, "2026-10-06");
  assert.deepEqual(added.figures.entries.map((shown) => shown.id), [entry.id]);
  assertInStep(engine, store, "after adding");

  const cases = [
    [command("setEntryTimes", "oktober", entry.id, "08:00", "11:30"), "stored", (e) => e.to === "11:30"],
    [command("setEntryTimes", "oktober", entry.id, "11:00", "09:00"), "invalid", (e) => e.to === "11:30"],
    [command("setEntryText", "oktober", entry.id, "note", "Ä ö ü ß"), "stored", (e) => e.note === "Ä ö ü ß"],
  ];
  for (const [request, outcome, holds] of cases) {
    assert.equal(store.command(request).outcome, outcome, request.op);
    assert.ok(holds(store.current.entries.oktober[0]), `${request.op} ${outcome}`);
    assertInStep(engine, store, request.op);
  }
});

test("a refused command changes nothing, and failing figures still leave the records alike", async () => {
  const { engine, store } = await freshStore();
  store.set(["profile", "firstName"], "Kim"); // an edit not yet sent goes first
  assert.throws(() => store.command(command("removeEntry", "oktober", "unknown")), /Eintrag nicht gefunden/);
  assert.equal(engine.heldState().profile.firstName, "Kim");
  assertInStep(engine, store, "after the refusal");

  const bad = { op: "monthViewFigures", args: [], withState: true };
  assert.throws(() => store.command(command("addEntry", "oktober", "2026-10-07", "Krank"), bad), /monthViewFigures/);
  assert.equal(store.current.entries.oktober.length, 1, "the command's change is mirrored although its figures failed");
  assertInStep(engine, store, "after failing figures");
});
