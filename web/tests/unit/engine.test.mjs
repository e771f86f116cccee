// The engine facade over the real WebAssembly module, loaded in Node from the build.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");

const { loadEngine, systemClock, EngineError } = await import(pathToFileURL(join(build, "js/core/engine.js")).href);
const { default: createEngine } = await import(pathToFileURL(join(build, "engine.js")).href);
const wasmBinary = await readFile(join(build, "engine.wasm"));

test("the engine answers through the facade", async () => {
  const engine = await loadEngine(createEngine, { wasmBinary });
  assert.equal(engine.coreVersion(), process.env.ARVELO_VERSION);
  assert.ok(engine.operations().includes("coreVersion"));
});

test("a refused request becomes an EngineError with the engine's text", async () => {
  const engine = await loadEngine(createEngine, { wasmBinary });
  assert.throws(() => engine.call("noSuchOperation"), (error) => {
    assert.ok(error instanceof EngineError);
    assert.equal(error.operation, "noSuchOperation");
    assert.equal(error.message, "Unbekannte Operation: noSuchOperation");
    return true;
  });
  assert.throws(() => engine.call("coreVersion", [1]), /coreVersion erwartet 0 Argument/);
});

test("every request carries the page's clock", async () => {
  const seen = [];
  const module = await createEngine({ wasmBinary });
  let buffer;
  const spy = {
    inputBuffer: (size) => (buffer = module.inputBuffer(size)),
    request: (length) => (seen.push(JSON.parse(new TextDecoder().decode(buffer.subarray(0, length)))), module.request(length)),
  };
  const engine = await loadEngine(async () => spy, {}, () => ({ today: "2026-10-05", now: "2026-10-05T08:00:00.000Z" }));
  engine.coreVersion();
  assert.deepEqual(seen, [{ op: "coreVersion", args: [], today: "2026-10-05", now: "2026-10-05T08:00:00.000Z" }]);
});

test("systemClock uses the local date and the UTC instant", () => {
  const cases = [
    [new Date(2026, 0, 5, 0, 30), "2026-01-05"],
    [new Date(2026, 11, 31, 23, 59), "2026-12-31"],
  ];
  for (const [date, today] of cases) {
    const clock = systemClock(date);
    assert.equal(clock.today, today);
    assert.equal(clock.now, date.toISOString());
  }
});

test("the page reads the questionnaires and normalises their records through the module", async () => {
  const clock = () => ({ today: "2026-12-15", now: "2026-12-15T08:00:00.000Z" });
  const engine = await loadEngine(createEngine, { wasmBinary }, clock);
  const t1 = engine.call("observationQuestionnaire", ["t1"]);
  assert.equal(t1.title, "Beobachtungsbogen");
  assert.equal(t1.items.length, 15);
  assert.deepEqual(t1.scales.score.map((option) => option.label), ["stabil", "wechselhaft", "eingeschränkt", "nicht beobachtbar"]);
  assert.equal(t1.help.a1.title, "Aufmerksamkeit halten");
  const reflection = engine.call("selfReflectionQuestionnaire", ["resilienz"]);
  assert.equal(reflection.items.length, 20);
  assert.equal(reflection.scales.importance[4].color, "#24706f");

  // An unlock's normal form stamps an entry stored without times with the page's clock.
  const state = engine.call("normalizeState", [{
    profile: { students: [{ id: "s1", name: "Mia" }] },
    observations: { entries: [{ type: "t2", studentId: "s1", date: "2026-12-01", answers: { "t2-1": { importance: "w1" } } }] },
  }]);
  const [entry] = state.observations.entries;
  assert.equal(entry.studentNameSnapshot, "Mia");
  assert.equal(entry.createdAt, "2026-12-15T08:00:00.000Z");
  assert.deepEqual(entry.answers, { "t2-1": { importance: "w1", ability: "", note: "" } });
  assert.deepEqual(state.selfReflection, { version: 1, activeType: "fachkraefte", entries: [] });
  assert.equal(engine.call("defaultObservationDateForSchoolYear", [2026]), "2026-12-15");
});

test("a record above the module's size limit is refused before it is read, and the held one stays", async () => {
  const engine = await loadEngine(createEngine, { wasmBinary });
  engine.load({ profile: { firstName: "Kim" } });
  // 33 MB of text in a note: beyond the 32 MB limit; umlauts make the UTF-8 longer than the characters.
  const huge = { profile: { firstName: "Groß" }, note: "ä".repeat(17 * 1024 * 1024) };
  assert.throws(() => engine.load(huge), (error) => {
    assert.ok(error instanceof EngineError);
    assert.equal(error.message, "Anfrage ist zu groß (mehr als 32 MB)");
    return true;
  });
  assert.equal(engine.heldState().profile.firstName, "Kim");
  // Just below the limit still loads.
  engine.load({ profile: { firstName: "Noch" }, note: "a".repeat(30 * 1024 * 1024) });
  assert.equal(engine.heldState().profile.firstName, "Noch");
  engine.release();
});
