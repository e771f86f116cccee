// The backup file and the checks of an encrypted backup, in Node with the page's own crypto module and the
// real WebAssembly engine: a table of broken backups, each refused with its message at its step.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");
const load = (path) => import(pathToFileURL(join(build, path)).href);

const C = await load("js/app/crypto.js");
const B = await load("js/app/backup.js");
const { loadEngine } = await load("js/core/engine.js");
const { default: createEngine } = await load("engine.js");
const engine = await loadEngine(createEngine, { wasmBinary: await readFile(join(build, "engine.wasm")) });

const PASSWORD = "Backup-Passwort";
const STATE = { schoolYearStart: 2026, enabledSchoolYears: [2026], profile: { firstName: "Kim", students: [{ id: "s1", name: "AB" }] } };

async function encryptedBackup(state = STATE, payloadText = JSON.stringify(state)) {
  const dataKey = C.randomBytes(32);
  const recoveryKey = await C.createRecoveryWrapper("abcd-ef01", dataKey);
  const auth = await C.createAuthMeta(PASSWORD, dataKey, { recoveryKey });
  const payload = await C.encryptString(await C.importAesKey(dataKey), payloadText);
  return { type: C.ENCRYPTED_BACKUP_TYPE, createdAt: "2026-10-01T08:00:00.000Z", auth, payload };
}

const asked = { count: 0 };
const answer = (text) => async () => {
  asked.count += 1;
  return text;
};

const good = await encryptedBackup();
const clone = () => structuredClone(good);

test("a sound encrypted backup passes and answers its state record", async () => {
  const state = await B.validateEncryptedBackup(clone(), answer(PASSWORD), engine);
  assert.deepEqual(state, STATE);
});

test("broken backups are refused in order, each with its message", async () => {
  const UNSUPPORTED = "Das Backup enthält nicht unterstützte Sicherheitsparameter und kann mit dieser Programmversion nicht importiert werden.";
  const CORRUPT = "Backup ist beschädigt oder intern widersprüchlich und kann nicht sicher wiederhergestellt werden";
  const cases = [
    ["no auth", (b) => delete b.auth, "Backup ist unvollständig oder beschädigt", 0],
    ["empty salt", (b) => (b.auth.salt = ""), "Backup ist unvollständig oder beschädigt", 0],
    ["payload without iv", (b) => delete b.payload.iv, "Backup ist unvollständig oder beschädigt", 0],
    ["iterations 249999", (b) => (b.auth.iterations = 249999), UNSUPPORTED, 0],
    ["iterations 1200001", (b) => (b.auth.iterations = 1200001), UNSUPPORTED, 0],
    ["iterations missing", (b) => delete b.auth.iterations, UNSUPPORTED, 0],
    ["recovery wrapper iterations", (b) => (b.auth.recoveryKey.iterations = 1200001), UNSUPPORTED, 0],
    ["verifier no payload", (b) => (b.auth.verifier = "x"), CORRUPT, 0],
    ["version 2 without data key", (b) => delete b.auth.dataKey, CORRUPT, 0],
    ["recovery wrapper without salt", (b) => delete b.auth.recoveryKey.salt, CORRUPT, 0],
    ["password question cancelled", () => {}, "Backup-Import abgebrochen", 1, null],
    ["wrong password", () => {}, "Backup-Passwort ist falsch", 1, "falsch"],
    ["data key under another password", (b) => (b.auth.dataKey = b.payload), "Datenschlüssel des Backups konnte nicht gelesen werden", 1],
    ["contradictory fingerprints", (b) => (b.auth.recoveryKey.dataKeyFingerprint = "AAAA"),
      "Das Backup ist beschädigt oder intern widersprüchlich und kann nicht sicher wiederhergestellt werden", 1],
    ["undecryptable payload", (b) => (b.payload.data = b.payload.data.replace(/^./, (c) => (c === "A" ? "B" : "A"))),
      "Backup-Daten konnten nicht entschlüsselt werden", 1],
  ];
  for (const [label, damage, message, asks, typed = PASSWORD] of cases) {
    const backup = clone();
    damage(backup);
    asked.count = 0;
    await assert.rejects(B.validateEncryptedBackup(backup, answer(typed), engine), { message }, label);
    assert.equal(asked.count, asks, `${label}: password asked ${asked.count} times`);
  }
});

test("the decrypted record must be an object of a supported school year without unsafe duplicate ids", async () => {
  const cases = [
    [await encryptedBackup(STATE, "[1, 2]"), "Backup enthält keine gültigen Anwendungsdaten"],
    [await encryptedBackup(STATE, "kein JSON"), "Backup enthält keine gültigen Anwendungsdaten"],
    [await encryptedBackup({ schoolYearStart: 2025 }), "Schuljahr 2025/2026 wird noch nicht unterstützt. Unterstützt sind 2026/2027."],
    [
      await encryptedBackup({
        schoolYearStart: 2026,
        profile: { students: [{ id: "s1", name: "A" }, { id: "s1", name: "B" }] },
        schedulePeriods: [{ id: "p1", children: [{ id: "k1", studentId: "s1" }] }],
      }),
      "Das Backup enthält widersprüchliche interne Kennungen und kann nicht sicher importiert werden.",
    ],
  ];
  for (const [backup, message] of cases) {
    await assert.rejects(B.validateEncryptedBackup(backup, answer(PASSWORD), engine), { message });
  }
});

test("the backup file holds the stored texts as they are, and its size is checked before reading", () => {
  const auth = JSON.stringify(good.auth);
  const payload = JSON.stringify(good.payload);
  const text = B.buildBackupText(auth, payload, new Date("2026-11-02T09:30:00.000Z"));
  assert.equal(text, JSON.stringify({ type: "stundenwacht-encrypted-backup-v1", createdAt: "2026-11-02T09:30:00.000Z", auth: good.auth, payload: good.payload }, null, 2));
  assert.deepEqual(JSON.parse(B.buildBackupText(null, null, new Date(0))).auth, {});
  assert.equal(JSON.parse(B.buildBackupText(null, null, new Date(0))).payload, null);
  assert.equal(B.backupFileName(new Date(2026, 11, 17, 9, 5)), "arvelo-backup_2026-12-17_0905.json");
  assert.doesNotThrow(() => B.assertBackupFileSize({ size: 52428800 }));
  assert.throws(() => B.assertBackupFileSize({ size: 52428801 }), {
    message: "Die ausgewählte Backup-Datei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert. Maximalgröße: 50 MB.",
  });
});

test("a backup's summary counts what it brings, archived school years included, and names its day", () => {
  const backup = { createdAt: "2026-11-02T09:30:00.000Z", auth: { recoveryKey: { salt: "x" } } };
  const state = {
    schoolYearStart: 2026,
    enabledSchoolYears: [2026],
    entries: { oktober: [{}, {}], november: [{}] },
    schoolYearData: { 2025: { entries: { mai: [{}] } } },
    observations: { entries: [] },
    selfReflection: { entries: [{}, {}] },
  };
  const summary = B.backupSummary(backup, state);
  assert.deepEqual({ ...summary, created: undefined }, {
    created: undefined, schoolYears: ["2025/2026", "2026/2027"], entries: 4, observations: 0, reflections: 2,
    recovery: ["Wiederherstellungsschlüssel"],
  });
  assert.match(summary.created, /^2\.11\.2026, \d\d:30$/);
  assert.match(B.encryptedImportQuestion(summary), /\nEnthält: 4 Zeiteinträge, 0 Erhebungen, 2 Selbstreflexionen\nWiederherstellung: Wiederherstellungsschlüssel\n/);
  assert.equal(B.restoredNote({ createdAt: "2026-11-02T09:30:00.000Z" }),
    "Backup vom 2.11.2026 wiederhergestellt. Bitte mit dem Passwort dieses Backups entsperren.");
  assert.equal(B.restoredNote({ createdAt: "kein Datum" }), "Backup wiederhergestellt. Bitte mit dem Passwort dieses Backups entsperren.");
});
