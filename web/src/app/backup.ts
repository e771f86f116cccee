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

// Asked before an encrypted backup is opened.
export const BACKUP_PASSWORD_TEXT =
  "Passwort des zu importierenden Backups eingeben. Hinweis: Mit dem Backup werden auch die zugehörigen Passwort- und Wiederherstellungseinstellungen wiederhergestellt. Nach dem Import gilt daher wieder das Passwort des importierten Backups.";

export const MAX_BACKUP_IMPORT_BYTES = 50 * 1024 * 1024;
const TOO_LARGE = "Die ausgewählte Backup-Datei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert.";

// What the checks ask of the engine.
export interface BackupEngine {
  call<T>(op: string, args?: unknown[]): T;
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

/** The chosen file as a backup record: its size checked before it is read; not JSON or no object is refused. */
export async function readBackupFile(file: { size: number; text(): Promise<string> }): Promise<Plain> {
  assertBackupFileSize(file);
  const parsed: unknown = JSON.parse(await file.text());
  if (!isPlain(parsed)) throw new Error("Datei enthält kein gültiges Backup");
  return parsed;
}

export function backupFileName(schoolYearStart: number): string {
  return `arvelo-backup-${schoolYearStart}-${schoolYearStart + 1}.json`;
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
  for (const op of ["assertSupportedBackupSchoolYear", "assertNoUnsafeReferencedDuplicateIds"]) {
    const refusal = engine.call<string | null>(op, [state]);
    if (refusal) throw new Error(refusal);
  }
}

function trialNormalisation(state: unknown, engine: BackupEngine): void {
  engine.call("loadStoredState", [state]);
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
