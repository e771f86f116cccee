// The backup file: a copy of exactly what local storage holds (the authentication record and the encrypted
// state), and every check an encrypted backup passes before it may replace them. No DOM here: the checks
// run unchanged in Node (unit tests) against the real engine.

import {
  ENCRYPTED_BACKUP_TYPE,
  PBKDF2_LEGACY_ITERATIONS,
  PBKDF2_MAX_IMPORT_ITERATIONS,
  base64ToBytes,
  dataKeyFingerprint,
  decryptString,
  importAesKey,
  openPasswordKey,
  type AuthMeta,
  type EncryptedPayload,
} from "./crypto.js";
import { ops } from "../core/api.js";
import type { Call } from "../core/call.js";

// Asked before an encrypted backup is opened.
export const BACKUP_PASSWORD_TEXT =
  "Passwort des zu importierenden Backups eingeben. Hinweis: Mit dem Backup werden auch die zugehörigen Passwort- und Wiederherstellungseinstellungen wiederhergestellt. Nach dem Import gilt daher wieder das Passwort des importierten Backups.";

export const MAX_BACKUP_IMPORT_BYTES = 50 * 1024 * 1024;
const TOO_LARGE = "Die ausgewählte Backup-Datei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert.";

// What the checks ask of the engine.
export interface BackupEngine {
  run<T>(request: Call<T>): T;
}

type Plain = Record<string, unknown>;

function isPlain(value: unknown): value is Plain {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isPayload(value: unknown): value is EncryptedPayload {
  return isPlain(value) && typeof value.iv === "string" && typeof value.data === "string";
}

function hasSalt(value: unknown): boolean {
  return isPlain(value) && typeof value.salt === "string" && value.salt !== "";
}

// A file larger than `limit` bytes is refused before it is read.
export function assertImportFileSize(file: { size: number }, limit: number, message: string): void {
  if (file.size > limit) throw new Error(`${message} Maximalgröße: ${Math.round(limit / (1024 * 1024))} MB.`);
}

export function assertBackupFileSize(file: { size: number }): void {
  assertImportFileSize(file, MAX_BACKUP_IMPORT_BYTES, TOO_LARGE);
}

export const NO_BACKUP_TEXT = "Datei enthält kein gültiges Backup";
// The parser's own message is English and names positions; the user needs to know only what the file is not.
export const NOT_JSON_TEXT = "Datei enthält kein gültiges Backup: Sie ist kein lesbares JSON.";

/** The chosen file as a backup record: its size checked before it is read; not JSON or no object is refused. */
export async function readBackupFile(file: { size: number; text(): Promise<string> }): Promise<Plain> {
  assertBackupFileSize(file);
  let parsed: unknown;
  try {
    parsed = JSON.parse(await file.text());
  } catch {
    throw new Error(NOT_JSON_TEXT);
  }
  if (!isPlain(parsed)) throw new Error(NO_BACKUP_TEXT);
  return parsed;
}

// An unencrypted backup replaces everything: it must at least look like a state record, whatever else it holds.
export function assertStateRecordShape(value: Plain): void {
  if (!Number.isInteger(value.schoolYearStart) || !isPlain(value.profile)) throw new Error(NO_BACKUP_TEXT);
}

function count(value: unknown): number {
  return Array.isArray(value) ? value.length : 0;
}

function countText(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** The question before an unencrypted backup replaces the current data, with what it brings. */
export function plainImportQuestion(state: Plain): string {
  const profile = state.profile as Plain;
  const year = Number(state.schoolYearStart);
  const name = [profile.firstName, profile.lastName].filter((part) => typeof part === "string" && part.trim()).join(" ");
  const entries = isPlain(state.entries) ? Object.values(state.entries).reduce<number>((sum, list) => sum + count(list), 0) : 0;
  const observations = isPlain(state.observations) ? count(state.observations.entries) : 0;
  const reflections = isPlain(state.selfReflection) ? count(state.selfReflection.entries) : 0;
  return [
    "Unverschlüsseltes Backup importieren?",
    "",
    `Es enthält: Schuljahr ${year}/${year + 1}${name ? `, ${name}` : ""}, ${countText(count(profile.students), "Kind", "Kinder")}, ` +
      `${countText(entries, "Zeiteintrag", "Zeiteinträge")}, ${countText(observations, "Erhebung", "Erhebungen")}, ` +
      `${countText(reflections, "Selbstreflexion", "Selbstreflexionen")}.`,
    "",
    "Es ersetzt alle aktuellen Daten. Passwort und Wiederherstellung bleiben unverändert.",
  ].join("\n");
}

const WRAPPER_NAMES = { recoveryKey: "Wiederherstellungsschlüssel", recoveryQuestions: "Sicherheitsfragen" } as const;

function decodedLength(text: unknown): number {
  if (typeof text !== "string") return -1;
  try {
    return base64ToBytes(text).length;
  } catch {
    return -1;
  }
}

// A wrapper holds a 16-byte salt and the 32-byte data key as Base64 text (44 characters) sealed with a 12-byte
// IV and a 16-byte tag. Without the user's secret nothing more can be checked; anything less cannot open.
function wrapperIsIntact(wrapper: unknown): boolean {
  if (!isPlain(wrapper) || !isPayload(wrapper.dataKey)) return false;
  return decodedLength(wrapper.salt) === 16 && decodedLength(wrapper.dataKey.iv) === 12 && decodedLength(wrapper.dataKey.data) === 60;
}

/**
 * The backup's recovery wrappers that could never open its data key are taken out of its record, so they are
 * not stored as if they worked; answers their names for the message.
 */
export function dropBrokenRecoveryWrappers(auth: Plain): string[] {
  const dropped: string[] = [];
  for (const name of ["recoveryKey", "recoveryQuestions"] as const) {
    if (auth[name] === undefined || auth[name] === null) continue;
    if (wrapperIsIntact(auth[name])) continue;
    delete auth[name];
    dropped.push(WRAPPER_NAMES[name]);
  }
  return dropped;
}

/** The sentence that names what was not taken over, or the empty text. */
export function droppedWrappersText(dropped: readonly string[]): string {
  return dropped.length === 0 ? "" : ` Beschädigt und nicht übernommen: ${dropped.join(", ")}; bitte nach dem Entsperren neu einrichten.`;
}

const two = (n: number) => String(n).padStart(2, "0");

// Named by the moment of the export (local time), so a second export never replaces the first.
export function backupFileName(now: Date): string {
  const day = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
  return `arvelo-backup_${day}_${two(now.getHours())}${two(now.getMinutes())}.json`;
}

// "17.12.2026" and "17.12.2026, 09:30" for a backup's moment of creation; empty when it has none.
export function backupDateText(createdAt: unknown, withTime = false): string {
  const date = typeof createdAt === "string" ? new Date(createdAt) : null;
  if (!date || Number.isNaN(date.getTime())) return "";
  const day = `${date.getDate()}.${date.getMonth() + 1}.${date.getFullYear()}`;
  return withTime ? `${day}, ${two(date.getHours())}:${two(date.getMinutes())}` : day;
}

function entryCount(entries: unknown): number {
  return isPlain(entries) ? Object.values(entries).reduce<number>((sum, list) => sum + count(list), 0) : 0;
}

export interface BackupSummary {
  created: string;
  schoolYears: string[];
  entries: number;
  observations: number;
  reflections: number;
  recovery: string[];
}

// What an encrypted backup brings, from its decrypted record: every school year it holds, archived ones too.
export function backupSummary(backup: Plain, state: Plain): BackupSummary {
  const archive = isPlain(state.schoolYearData) ? state.schoolYearData : {};
  const years = new Set<number>([Number(state.schoolYearStart), ...Object.keys(archive).map(Number)]);
  if (Array.isArray(state.enabledSchoolYears)) for (const year of state.enabledSchoolYears) years.add(Number(year));
  const auth = isPlain(backup.auth) ? backup.auth : {};
  return {
    created: backupDateText(backup.createdAt, true),
    schoolYears: [...years].filter((year) => Number.isInteger(year)).sort((a, b) => a - b).map((year) => `${year}/${year + 1}`),
    entries: entryCount(state.entries) + Object.values(archive).reduce<number>((sum, year) => sum + (isPlain(year) ? entryCount(year.entries) : 0), 0),
    observations: isPlain(state.observations) ? count(state.observations.entries) : 0,
    reflections: isPlain(state.selfReflection) ? count(state.selfReflection.entries) : 0,
    recovery: (Object.keys(WRAPPER_NAMES) as (keyof typeof WRAPPER_NAMES)[]).filter((name) => isPlain(auth[name])).map((name) => WRAPPER_NAMES[name]),
  };
}

/** The question before an encrypted backup replaces everything, with what it brings. */
export function encryptedImportQuestion(summary: BackupSummary): string {
  return [
    "Dieses Backup importieren?",
    "",
    `Erstellt am: ${summary.created || "unbekannt"}`,
    `Schuljahre: ${summary.schoolYears.join(", ") || "-"}`,
    `Enthält: ${countText(summary.entries, "Zeiteintrag", "Zeiteinträge")}, ${countText(summary.observations, "Erhebung", "Erhebungen")}, ` +
      `${countText(summary.reflections, "Selbstreflexion", "Selbstreflexionen")}`,
    `Wiederherstellung: ${summary.recovery.length > 0 ? summary.recovery.join(" und ") : "nicht eingerichtet"}`,
    "",
    "Es ersetzt alle Daten auf diesem Gerät; danach gilt das Passwort dieses Backups.",
  ].join("\n");
}

// The lock screen's word after an import, naming the backup's day.
export function restoredNote(backup: Plain): string {
  const day = backupDateText(backup.createdAt);
  return `Backup${day ? ` vom ${day}` : ""} wiederhergestellt. Bitte mit dem Passwort dieses Backups entsperren.`;
}

// The stored texts as they are: nothing decrypted, nothing re-encrypted.
export function buildBackupText(authText: string | null, payloadText: string | null, now: Date): string {
  const parse = (text: string | null): unknown => {
    if (text === null) return null;
    try {
      return JSON.parse(text);
    } catch {
      return null;
    }
  };
  const auth = parse(authText);
  const payload = parse(payloadText);
  return JSON.stringify(
    { type: ENCRYPTED_BACKUP_TYPE, createdAt: now.toISOString(), auth: isPlain(auth) ? auth : {}, payload: isPayload(payload) ? payload : null },
    null,
    2,
  );
}

export function isEncryptedBackup(value: Plain): boolean {
  return value.type === ENCRYPTED_BACKUP_TYPE;
}

function acceptedIterations(record: unknown): boolean {
  const value = isPlain(record) ? record.iterations : undefined;
  return typeof value === "number" && Number.isInteger(value) && value >= PBKDF2_LEGACY_ITERATIONS && value <= PBKDF2_MAX_IMPORT_ITERATIONS;
}

// The school-year and id checks and a trial normalisation; each refusal is the engine's German text.
export function assertImportableState(state: unknown, engine: BackupEngine): void {
  for (const check of [ops.assertSupportedBackupSchoolYear, ops.assertNoUnsafeReferencedDuplicateIds]) {
    const refusal = engine.run(check(state));
    if (refusal) throw new Error(refusal);
  }
}

function trialNormalisation(state: unknown, engine: BackupEngine): void {
  engine.run(ops.loadStoredState(state));
}

/**
 * Every check of an encrypted backup, in order, including the password question; answers the decrypted
 * state record. Fails with the message of the first check that does not hold.
 */
export async function validateEncryptedBackup(
  backup: Plain,
  askPassword: () => Promise<string | null>,
  engine: BackupEngine,
): Promise<Plain> {
  const auth = backup.auth;
  if (!isPlain(auth) || !hasSalt(auth) || auth.verifier === undefined || !isPayload(backup.payload)) {
    throw new Error("Backup ist unvollständig oder beschädigt");
  }
  const wrappers = (["recoveryKey", "recoveryQuestions"] as const).filter((name) => auth[name] !== undefined && auth[name] !== null);
  if (!acceptedIterations(auth) || wrappers.some((name) => !acceptedIterations(auth[name]))) {
    throw new Error(
      "Das Backup enthält nicht unterstützte Sicherheitsparameter und kann mit dieser Programmversion nicht importiert werden.",
    );
  }
  const version = typeof auth.version === "number" ? auth.version : 1;
  if (
    !isPayload(auth.verifier) ||
    (version >= 2 && !isPayload(auth.dataKey)) ||
    wrappers.some((name) => !hasSalt(auth[name]) || !isPayload((auth[name] as Plain).dataKey))
  ) {
    throw new Error("Backup ist beschädigt oder intern widersprüchlich und kann nicht sicher wiederhergestellt werden");
  }

  const password = await askPassword();
  if (password === null) throw new Error("Backup-Import abgebrochen");
  // The iterations were checked above, so the record's own count is the one used.
  const passwordKey = await openPasswordKey(auth as AuthMeta, password);
  if (!passwordKey) throw new Error("Backup-Passwort ist falsch");

  let stateKey = passwordKey;
  if (version >= 2) {
    let dataKeyBytes: Uint8Array;
    try {
      dataKeyBytes = base64ToBytes(await decryptString(passwordKey, auth.dataKey as EncryptedPayload));
    } catch {
      throw new Error("Datenschlüssel des Backups konnte nicht gelesen werden");
    }
    const fingerprint = await dataKeyFingerprint(dataKeyBytes);
    const recorded = [auth.dataKeyFingerprint, ...wrappers.map((name) => (auth[name] as Plain).dataKeyFingerprint)].filter(
      (value) => value !== undefined && value !== null && value !== "",
    );
    if (recorded.some((value) => value !== fingerprint)) {
      throw new Error("Das Backup ist beschädigt oder intern widersprüchlich und kann nicht sicher wiederhergestellt werden");
    }
    stateKey = await importAesKey(dataKeyBytes);
  }

  let plain: string;
  try {
    plain = await decryptString(stateKey, backup.payload);
  } catch {
    throw new Error("Backup-Daten konnten nicht entschlüsselt werden");
  }
  let state: unknown;
  try {
    state = JSON.parse(plain);
  } catch {
    state = null;
  }
  if (!isPlain(state)) throw new Error("Backup enthält keine gültigen Anwendungsdaten");
  assertImportableState(state, engine);
  trialNormalisation(state, engine);
  return state;
}
