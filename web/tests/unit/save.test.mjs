// The save pipeline under a hand-driven clock, with real AES-GCM encryption.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");

const { SavePipeline, SAVE_DEBOUNCE_MS, SAVE_RETRY_MS, formatSavedTime, savedStatusText } = await import(
  pathToFileURL(join(build, "js/app/save.js")).href
);
const { encryptString, decryptString, importAesKey, randomBytes } = await import(
  pathToFileURL(join(build, "js/app/crypto.js")).href
);

// Lets every promise reaction that is already due run.
const drain = () => new Promise((resolve) => setImmediate(resolve));

function deferred() {
  let resolve;
  const promise = new Promise((ok) => (resolve = ok));
  return { promise, resolve };
}

function fakeClock() {
  let now = 0;
  let nextId = 1;
  const timers = new Map();
  return {
    get now() {
      return now;
    },
    pending: () => timers.size,
    setTimer(fn, ms) {
      const id = nextId++;
      timers.set(id, { fn, at: now + ms });
      return id;
    },
    clearTimer(id) {
      timers.delete(id);
    },
    async advance(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...timers].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].fn();
        await drain();
      }
      now = end;
      await drain();
    },
  };
}

// A pipeline over a plain in-memory world; `writes` records each stored text with the clock time.
async function setup({ encrypt, write } = {}) {
  const clock = fakeClock();
  const world = { key: await importAesKey(randomBytes(32)), state: { entries: [], n: 0 } };
  const writes = [];
  const saved = [];
  const failures = [];
  let requested = 0;
  const pipeline = new SavePipeline({
    getKey: () => world.key,
    getState: () => world.state,
    encrypt: encrypt ?? encryptString,
    write(text) {
      if (write) write(text);
      writes.push({ text, at: clock.now });
    },
    onSaveRequested: () => requested++,
    onSaved: (at) => saved.push(at),
    onFailed: (error) => failures.push(error.message),
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
    now: () => new Date(2026, 9, 5, 14, 5, clock.now / 1000),
  });
  const readWrite = async (index, key = world.key) =>
    JSON.parse(await decryptString(key, JSON.parse(writes[index].text)));
  return { clock, world, writes, saved, failures, pipeline, readWrite, requested: () => requested };
}

test("a burst of changes 50 ms apart is written once, 180 ms after the last", async () => {
  const { clock, world, writes, saved, pipeline, readWrite, requested } = await setup();
  assert.equal(SAVE_DEBOUNCE_MS, 180);
  const completions = [];
  for (let change = 1; change <= 10; change++) {
    world.state.n = change;
    completions.push(pipeline.saveState());
    if (change < 10) await clock.advance(50);
  }
  assert.equal(requested(), 10);
  const last = clock.now;
  await clock.advance(179);
  assert.equal(writes.length, 0);
  await clock.advance(1);
  await pipeline.settled();
  assert.equal(writes.length, 1);
  assert.equal(writes[0].at, last + 180);
  assert.deepEqual(await readWrite(0), { entries: [], n: 10 });
  await Promise.all(completions);
  assert.equal(saved.length, 1);
  await clock.advance(1000);
  assert.equal(writes.length, 1);
});

test("a flush writes at once and takes over the pending debounced request", async () => {
  const { clock, world, writes, pipeline, readWrite } = await setup();
  world.state.n = 1;
  const debounced = pipeline.saveState();
  await clock.advance(20);
  world.state.n = 2;
  await pipeline.saveState({ flush: true });
  assert.equal(writes.length, 1);
  assert.equal(writes[0].at, 20);
  assert.deepEqual(await readWrite(0), { entries: [], n: 2 });
  await debounced;
  assert.equal(clock.pending(), 0, "no timer left to write a second time");
  await clock.advance(500);
  assert.equal(writes.length, 1);
});

test("the status time comes from the clock when the write lands", async () => {
  const { saved, pipeline } = await setup();
  await pipeline.saveState({ flush: true });
  assert.equal(saved.length, 1);
  assert.equal(savedStatusText(saved[0]), "Gespeichert 14:05");
});

test("writes land in flush order and never overlap, even when the first encryption is slower", async () => {
  const gates = [deferred(), deferred()];
  const started = [];
  const { world, writes, pipeline, readWrite } = await setup({
    async encrypt(key, text) {
      const index = started.length;
      started.push(index);
      await gates[index].promise;
      return encryptString(key, text);
    },
  });
  world.state.n = 1;
  const first = pipeline.saveState({ flush: true });
  world.state.n = 2;
  const second = pipeline.saveState({ flush: true });
  gates[1].resolve();
  await drain();
  assert.deepEqual(started, [0], "the second encryption waits for the first write");
  assert.equal(writes.length, 0);
  gates[0].resolve();
  await Promise.all([first, second]);
  assert.deepEqual(started, [0, 1]);
  assert.deepEqual([(await readWrite(0)).n, (await readWrite(1)).n], [1, 2]);
});

test("each write encrypts the state and key as they were at its flush", async () => {
  const gate = deferred();
  const { world, writes, pipeline, readWrite } = await setup({
    async encrypt(key, text) {
      await gate.promise;
      return encryptString(key, text);
    },
  });
  const flushKey = world.key;
  world.state.entries.push("montag");
  const done = pipeline.saveState({ flush: true });
  world.state.entries.push("dienstag");
  world.key = await importAesKey(randomBytes(32));
  gate.resolve();
  await done;
  assert.deepEqual(await readWrite(0, flushKey), { entries: ["montag"], n: 0 });
  await assert.rejects(readWrite(0, world.key));

  await pipeline.saveState({ flush: true });
  assert.equal(writes.length, 2);
  assert.deepEqual(await readWrite(1), { entries: ["montag", "dienstag"], n: 0 });
});

test("a failed write keeps the status, reaches an awaiting caller and does not stop the next write", async () => {
  let failures = 1;
  const { clock, world, writes, saved, pipeline, readWrite } = await setup({
    write() {
      if (failures-- > 0) throw new Error("QuotaExceededError");
    },
  });
  world.state.n = 1;
  const failed = pipeline.saveState({ flush: true });
  world.state.n = 2;
  const next = pipeline.saveState({ flush: true });
  await assert.rejects(failed, /QuotaExceededError/);
  await next;
  assert.equal(writes.length, 1);
  assert.deepEqual(await readWrite(0), { entries: [], n: 2 });
  assert.equal(saved.length, 1, "only the successful write updates the status");

  // A debounced caller that awaits sees the failure too.
  failures = 1;
  const debounced = pipeline.saveState();
  await clock.advance(SAVE_DEBOUNCE_MS);
  await assert.rejects(debounced, /QuotaExceededError/);
  assert.equal(saved.length, 1);
});

test("a failed write is reported and held, retried on its own, and ends with the next landed write", async () => {
  let full = true;
  const { clock, world, writes, saved, failures, pipeline, readWrite } = await setup({
    write() {
      if (full) throw new Error("QuotaExceededError");
    },
  });
  const landed = async (ms) => {
    await clock.advance(ms);
    await pipeline.settled();
    await drain();
  };
  world.state.n = 1;
  pipeline.saveState();
  await landed(SAVE_DEBOUNCE_MS);
  assert.deepEqual(failures, ["QuotaExceededError"]);
  assert.equal(pipeline.writeFailed, true);
  assert.equal(pipeline.hasUnwrittenChanges(), true, "the change lives only in memory");
  const held = JSON.parse(pipeline.latestPayloadText());
  assert.ok(held.iv && held.data, "the encrypted state that could not be written is at hand for a backup");

  // Still full: the retry fails again and keeps trying.
  await landed(SAVE_RETRY_MS);
  assert.equal(failures.length, 2);
  assert.equal(writes.length, 0);

  full = false;
  await landed(SAVE_RETRY_MS);
  assert.equal(writes.length, 1, "written without a further change");
  assert.deepEqual(await readWrite(0), { entries: [], n: 1 });
  assert.equal(saved.length, 1);
  assert.equal(pipeline.writeFailed, false);
  assert.equal(pipeline.hasUnwrittenChanges(), false);
  assert.equal(pipeline.latestPayloadText(), writes[0].text);
  assert.equal(clock.pending(), 0, "no retry after a landed write");
});

test("a change while a write is failing is written by the next write, not by a stale retry", async () => {
  let full = true;
  const { clock, world, writes, failures, pipeline, readWrite } = await setup({
    write() {
      if (full) throw new Error("QuotaExceededError");
    },
  });
  world.state.n = 1;
  await pipeline.saveState({ flush: true }).catch(() => undefined);
  assert.equal(failures.length, 1);
  full = false;
  world.state.n = 2;
  await pipeline.saveState({ flush: true });
  assert.equal(pipeline.writeFailed, false);
  await clock.advance(SAVE_RETRY_MS * 2);
  assert.equal(writes.length, 1);
  assert.deepEqual(await readWrite(0), { entries: [], n: 2 });
});

test("a failed write of a caller that does not wait raises no unhandled rejection", async () => {
  const seen = [];
  const listener = (reason) => seen.push(reason);
  process.on("unhandledRejection", listener);
  try {
    const { clock, saved, pipeline } = await setup({
      write() {
        throw new Error("QuotaExceededError");
      },
    });
    pipeline.saveState();
    await clock.advance(SAVE_DEBOUNCE_MS);
    pipeline.saveState({ flush: true });
    await pipeline.settled();
    void pipeline.flushPendingSave();
    await drain();
    await drain();
    assert.equal(saved.length, 0);
  } finally {
    process.off("unhandledRejection", listener);
  }
  assert.deepEqual(seen, []);
});

test("without a key or a state nothing is requested or written", async () => {
  for (const [name, change] of [
    ["locked", (world) => (world.key = null)],
    ["no state", (world) => (world.state = null)],
  ]) {
    const { clock, world, writes, pipeline, requested } = await setup();
    change(world);
    await pipeline.saveState();
    await pipeline.saveState({ flush: true });
    await pipeline.flushPendingSave();
    assert.equal(clock.pending(), 0, name);
    await clock.advance(1000);
    assert.equal(writes.length, 0, name);
    assert.equal(requested(), 0, name);
  }
});

test("flushPendingSave without a pending request writes nothing and hands back the last write", async () => {
  const gate = deferred();
  const { writes, pipeline } = await setup({
    async encrypt(key, text) {
      await gate.promise;
      return encryptString(key, text);
    },
  });
  const write = pipeline.saveState({ flush: true });
  let flushed = false;
  pipeline.flushPendingSave().then(() => (flushed = true));
  await drain();
  assert.equal(flushed, false, "waits for the write still in progress");
  gate.resolve();
  await write;
  await drain();
  assert.equal(flushed, true);
  assert.equal(writes.length, 1);
});

test("settled waits for every queued write, failed ones included", async () => {
  const gates = [deferred(), deferred()];
  let calls = 0;
  const { writes, pipeline } = await setup({
    async encrypt(key, text) {
      await gates[calls++].promise;
      if (calls === 1) throw new Error("kaputt");
      return encryptString(key, text);
    },
  });
  pipeline.saveState({ flush: true });
  const second = pipeline.saveState({ flush: true });
  let settled = false;
  pipeline.settled().then(() => (settled = true));
  gates[0].resolve();
  await drain();
  assert.equal(settled, false);
  gates[1].resolve();
  await second;
  await drain();
  assert.equal(settled, true);
  assert.equal(writes.length, 1);
});

test("formatSavedTime shows local hours and minutes with two digits each", () => {
  const cases = [
    [new Date(2026, 0, 5, 9, 5), "09:05"],
    [new Date(2026, 0, 5, 14, 5, 59), "14:05"],
    [new Date(2026, 0, 5, 0, 0), "00:00"],
    [new Date(2026, 11, 31, 23, 59), "23:59"],
  ];
  for (const [date, expected] of cases) {
    assert.equal(formatSavedTime(date), expected);
    assert.equal(savedStatusText(date), `Gespeichert ${expected}`);
  }
});
