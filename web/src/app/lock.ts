// The lock overlay: first set-up, unlocking and locking. What is stored, and how it is opened, is the vault's.

import { html, render } from "../vendor/lit-html/lit-html.js";
import { byId } from "./dom.js";
import { normalizeQuestionAnswers, normalizeRecoverySecret, validateNewPassword, type AuthMeta, type RecoveryWrapper } from "./crypto.js";
import {
  DamagedStateError,
  UnlockError,
  isReadableAuth,
  openVaultWithPassword,
  openVaultWithRecovery,
  readStoredAuth,
  releaseStoredRecords,
  rethrowUnlessFull,
  setUpVault,
  storedAuthAtStart,
  storedStateText,
  type Opening,
} from "./vault.js";
import { conflict, engine, pipeline, saveState, session, setStatus, store, userMessage } from "./session.js";
import { confirmDialog } from "./ui/dialog.js";
import { changedDrafts, clearTemporaryDrafts } from "./drafts.js";
import { keepChangedDrafts } from "./kept-drafts.js";
import { BUSY_TEXT, DECLINED_TEXT, TAKE_OVER_QUESTION, acquireLease, leaveNoteForLockScreen, releaseLease, takeLockScreenNote } from "./lease.js";
import { ops } from "../core/api.js";


const NOTICE_UNLOCK =
  "Wiederherstellungsschlüssel und Sicherheitsfragen können nach dem Entsperren unter Stammdaten > Sicherheit und Wiederherstellung eingerichtet oder geändert werden. Wenn Passwort und eingerichtete Wiederherstellung verloren gehen, sind die verschlüsselten Daten endgültig verloren.";
const NOTICE_SETUP =
  "Lege jetzt das Passwort fest. Wiederherstellungsschlüssel und Sicherheitsfragen können anschließend unter Stammdaten > Sicherheit und Wiederherstellung eingerichtet werden. Ohne Passwort oder Wiederherstellung sind die Daten endgültig verloren.";

// "damaged": encrypted data exists but its sign-in record cannot be read. A set-up would overwrite the data
// with a new key, so only the ways that can still open or replace it are offered.
type AuthMode = "setup" | "unlock" | "damaged";
export const overlay = { authMode: "setup" as AuthMode, recoveryMode: "password" as "password" | "key" | "questions" };

const DAMAGED_SIGN_IN_TEXT =
  "Die gespeicherten Anmeldedaten können nicht gelesen werden. Die verschlüsselten Daten sind noch vorhanden und werden nicht überschrieben.";

function hasRecoveryWay(meta: AuthMeta | null): boolean {
  return (!!meta?.recoveryKey && typeof meta.recoveryKey === "object") || (!!meta?.recoveryQuestions && typeof meta.recoveryQuestions === "object");
}

function authModeOf(meta: AuthMeta | null): AuthMode {
  if (isReadableAuth(meta)) return "unlock";
  return storedStateText() === null ? "setup" : "damaged";
}

const INTRO: Record<AuthMode, string> = {
  setup: "Beim ersten Start Passwort festlegen",
  unlock: "Willkommen zurück",
  damaged: "Anmeldedaten beschädigt",
};

// Why this copy was locked by another one, shown on the lock screen once the engine is ready.
let lockNote = "";

export function initializeSecurity(): void {
  lockNote ||= takeLockScreenNote();
  const meta = storedAuthAtStart();
  overlay.authMode = authModeOf(meta);
  overlay.recoveryMode = "password";
  const mode = overlay.authMode;
  const setup = mode === "setup";
  const damaged = mode === "damaged";
  byId("authIntro").textContent = INTRO[mode];
  byId("authDamaged").hidden = !damaged;
  byId("authDamaged").textContent = `${DAMAGED_SIGN_IN_TEXT} ${hasRecoveryWay(meta)
    ? "Zum Entsperren ein Backup importieren oder die eingerichtete Wiederherstellung verwenden."
    : "Zum Entsperren ein Backup importieren."}`;
  // A new computer starts from a backup as well as from nothing.
  byId("authImportWrap").hidden = !damaged && !setup;
  byId("authRecoveryNoticeMore").textContent = setup ? NOTICE_SETUP : NOTICE_UNLOCK;
  byId("authSubmit").textContent = setup ? "Passwort festlegen" : "Entsperren";
  byId("authSubmit").hidden = damaged;
  byId("authConfirmLabel").hidden = !setup;
  byId("authPasswordLabel").hidden = damaged;
  byId<HTMLInputElement>("authPassword").autocomplete = setup ? "new-password" : "current-password";
  const recovery = setup ? null : meta;
  const hasKey = !!recovery?.recoveryKey && typeof recovery.recoveryKey === "object";
  const hasQuestions = !!recovery?.recoveryQuestions && typeof recovery.recoveryQuestions === "object";
  byId("authRecoveryChoice").hidden = !(hasKey || hasQuestions);
  byId("showRecoveryKeyAuth").hidden = !hasKey;
  byId("showRecoveryQuestionsAuth").hidden = !hasQuestions;
  const recoveryFields = byId("authRecoveryFields");
  recoveryFields.hidden = true;
  recoveryFields.replaceChildren();
  byId("authStatus").textContent = "";
  // The overlay asks for the password: typing right after the start goes there.
  if (!damaged) byId("authPassword").focus();
}

const NOTICE_RECOVERY =
  "Nach erfolgreicher Wiederherstellung wird ein neues Passwort gesetzt. Ohne passende Wiederherstellung sind die Daten endgültig verloren.";

// The overlay in a recovery mode: the recovery secret, a new password twice, and the way back.
export function showRecoveryAuth(mode: "key" | "questions"): void {
  overlay.recoveryMode = mode;
  byId("authPasswordLabel").hidden = true;
  byId("authConfirmLabel").hidden = true;
  byId<HTMLInputElement>("authPasswordConfirm").value = "";
  byId<HTMLInputElement>("authPassword").value = "";
  byId("authStatus").textContent = "";
  byId("authRecoveryNoticeMore").textContent = NOTICE_RECOVERY;
  byId("authIntro").textContent = mode === "key" ? "Mit Wiederherstellungsschlüssel entsperren" : "Mit Sicherheitsfragen entsperren";
  byId("authSubmit").textContent = "Wiederherstellen";
  byId("authRecoveryChoice").hidden = true;
  byId("authSubmit").hidden = false;
  byId("authDamaged").hidden = true;
  byId("authImportWrap").hidden = true;
  const questions = (readStoredAuth()?.recoveryQuestions?.questions as unknown[] | undefined) ?? [];
  const area = byId("authRecoveryFields");
  area.hidden = false;
  // A fresh host each time: going back to the password empties the area.
  const host = document.createElement("div");
  host.className = "auth-recovery-form";
  area.replaceChildren(host);
  render(
    html`${mode === "key"
        ? html`<label class="field"><span>Wiederherstellungsschlüssel</span>
            <textarea id="authRecoveryKey" rows="3" autocomplete="off" spellcheck="false"></textarea></label>`
        : questions.map(
            (question, index) => html`<label class="field"><span>${String(question)}</span>
              <input type="password" class="recovery-answer" id=${`authRecoveryAnswer${index + 1}`} autocomplete="off"></label>`,
          )}
      <label class="field"><span>Neues Passwort</span><input type="password" id="authNewPassword" autocomplete="new-password"></label>
      <label class="field"><span>Neues Passwort wiederholen</span><input type="password" id="authNewPasswordConfirm" autocomplete="new-password"></label>
      <button type="button" class="link" id="backToPasswordAuth" @click=${() => {
        initializeSecurity();
        byId("authPassword").focus();
      }}>zur Passwort-Eingabe</button>`,
    host,
  );
  area.querySelector<HTMLElement>("textarea, input")?.focus();
}

function recoveryWrapper(name: "recoveryKey" | "recoveryQuestions", missing: string): { meta: AuthMeta; wrapper: RecoveryWrapper } {
  const meta = readStoredAuth();
  const wrapper = meta?.[name];
  if (!meta || !wrapper || typeof wrapper !== "object") throw new UnlockError(missing);
  return { meta, wrapper };
}

// Only one copy of the page is unlocked at a time; another one that is locks when the user takes over.
async function takeLease(): Promise<void> {
  const outcome = await acquireLease(() => confirmDialog(TAKE_OVER_QUESTION, { confirm: "Hier weiterarbeiten" }));
  if (outcome === "declined") throw new UnlockError(DECLINED_TEXT);
  if (outcome === "busy") throw new UnlockError(BUSY_TEXT);
}

function newPasswordOrRefusal(): string {
  const password = byId<HTMLInputElement>("authNewPassword").value;
  const refusal = validateNewPassword(password, byId<HTMLInputElement>("authNewPasswordConfirm").value);
  if (refusal) throw new UnlockError(refusal);
  return password;
}

async function recoverWithKey(): Promise<void> {
  const { meta, wrapper } = recoveryWrapper("recoveryKey", "Kein Wiederherstellungsschlüssel eingerichtet");
  const password = newPasswordOrRefusal();
  const secret = normalizeRecoverySecret(byId<HTMLTextAreaElement>("authRecoveryKey").value);
  await unlockWithRecoveryKey(meta, wrapper, secret, password);
}

async function recoverWithQuestions(): Promise<void> {
  const { meta, wrapper } = recoveryWrapper("recoveryQuestions", "Keine Sicherheitsfragen eingerichtet");
  const password = newPasswordOrRefusal();
  const answers = [...byId("authRecoveryFields").querySelectorAll<HTMLInputElement>("input.recovery-answer")].map((input) => input.value);
  await unlockWithRecoveryKey(meta, wrapper, normalizeQuestionAnswers(answers), password);
}

async function unlockWithRecoveryKey(meta: AuthMeta, wrapper: RecoveryWrapper, secret: string, password: string): Promise<void> {
  await openVaultWithRecovery(meta, wrapper, secret, password, opening);
  unlockStep();
}

function seededDefaultState(): unknown {
  // The engine seeds the record it holds; until the unlock loads the result as any stored record, the page
  // holds none again.
  store.replace(engine().run(ops.createDefaultState()));
  const seeded = store.adopt(ops.seedOriginalLists());
  store.clear();
  return seeded;
}

// The stored record, repaired and normalised, becomes the current one in the page and in the engine.
function adoptState(stored: unknown): void {
  store.adopt(ops.loadStoredState(stored));
}

// The vault opens the data; the overlay claims it, and the session works under its key.
const opening: Opening = {
  claim: takeLease,
  fresh: seededDefaultState,
  adopt: adoptState,
  async start(key, dataKeyBytes, strict) {
    session.cryptoKey = key;
    session.dataKeyBytes = dataKeyBytes;
    if (strict) await saveState({ flush: true });
    else await saveState({ flush: true }).catch(rethrowUnlessFull);
  },
};

export async function setupPassword(password: string, confirmation: string): Promise<void> {
  const refusal = validateNewPassword(password, confirmation);
  if (refusal) throw new UnlockError(refusal);
  await setUpVault(password, opening);
  unlockStep();
}

export async function unlockWithPassword(password: string): Promise<void> {
  await openVaultWithPassword(password, opening);
  unlockStep();
}

const LOCK_REFUSED_TEXT =
  "Nicht gesperrt: Die letzten Änderungen konnten nicht gespeichert werden. Bitte Backup exportieren oder Platz schaffen und erneut sperren.";

const CONFLICT_LOCK_QUESTION =
  "Die Daten wurden in einem anderen Fenster geändert. Änderungen dieses Fensters, die danach gemacht wurden, können nicht gespeichert werden. Trotzdem sperren?";

// `keepDrafts`: unsaved workspace drafts are stored for the next unlock instead of being asked about (a lock
// nobody is there to answer). `beforeReload` runs once the lock is certain.
export async function lockApp(
  options: { persist?: boolean; note?: string; keepDrafts?: boolean; beforeReload?: () => Promise<void> } = {},
): Promise<void> {
  if (!conflict.found && options.persist !== false && session.cryptoKey && session.state && pipeline.hasUnwrittenChanges()) {
    // Locking reloads the page: whatever is not stored by then would be gone.
    const stored = await saveState({ flush: true }).then(
      () => !pipeline.writeFailed,
      () => false,
    );
    if (!stored && !conflict.found) {
      setStatus(LOCK_REFUSED_TEXT);
      return;
    }
  } else {
    await pipeline.settled();
  }
  // Nothing of this copy may be written over another one's data; its unsaved work goes only when asked.
  if (conflict.found && pipeline.writeFailed && !(await confirmDialog(CONFLICT_LOCK_QUESTION, { confirm: "Sperren" }))) return;
  if (options.keepDrafts && session.cryptoKey && changedDrafts().length > 0) {
    try {
      await keepChangedDrafts(session.cryptoKey);
    } catch {
      setStatus(LOCK_REFUSED_TEXT);
      return;
    }
    // Kept: the page may go without its leave-page question.
    clearTemporaryDrafts();
  }
  await options.beforeReload?.();
  releaseStoredRecords();
  if (options.note) leaveNoteForLockScreen(options.note);
  session.cryptoKey = null;
  session.dataKeyBytes = null;
  store.clear();
  releaseLease();
  location.reload();
}

// Only the overlay's own refusals are shown as they are; anything else (a parser's or the browser's English
// text) is no message for the user.
function failureText(error: unknown): string {
  return error instanceof UnlockError && error.message ? error.message : userMessage(error, "Entsperren fehlgeschlagen");
}

const WAIT_TEXT = "Einen Moment …";
const ENGINE_FAILURE_TEXT = "Die Rechenkomponente konnte nicht geladen werden. Bitte Arvelo neu starten.";

// The wait is no failure: it reads in the quiet colour, a refusal in the error colour.
function showWaiting(waiting: boolean): void {
  const status = byId("authStatus");
  status.classList.toggle("pending", waiting);
  if (waiting) status.textContent = WAIT_TEXT;
  else if (status.textContent === WAIT_TEXT) status.textContent = lockNote;
}

function setBusy(busy: boolean): void {
  const button = byId<HTMLButtonElement>("authSubmit");
  button.disabled = busy;
  if (busy) button.setAttribute("aria-busy", "true");
  else button.removeAttribute("aria-busy");
}

async function submit(): Promise<void> {
  const password = byId<HTMLInputElement>("authPassword").value;
  const status = byId("authStatus");
  setBusy(true);
  showWaiting(true);
  try {
    if (overlay.recoveryMode === "key") {
      await recoverWithKey();
    } else if (overlay.recoveryMode === "questions") {
      await recoverWithQuestions();
    } else if (overlay.authMode === "setup") {
      await setupPassword(password, byId<HTMLInputElement>("authPasswordConfirm").value);
    } else {
      await unlockWithPassword(password);
    }
    status.textContent = "";
  } catch (error) {
    // Nothing is unlocked: the record adopted on the way and its key are dropped again, so no retry
    // of a failed write can store anything under them.
    session.cryptoKey = null;
    session.dataKeyBytes = null;
    store.clear();
    releaseStoredRecords();
    releaseLease();
    status.textContent = failureText(error);
    // What cannot be opened can still be replaced by a backup.
    if (error instanceof DamagedStateError) byId("authImportWrap").hidden = false;
    if (overlay.recoveryMode === "password") byId<HTMLInputElement>("authPassword").focus();
  } finally {
    status.classList.remove("pending");
    setBusy(false);
  }
}

// A submit that comes before the engine is ready is kept and carried out once it is.
const engineState = { loading: true, failed: false, keptSubmit: false };

// What follows a successful unlock (the shell opens); handed in so the overlay needs no import of the shell.
let unlockStep: () => void = () => {};

export function bindLockOverlay(onUnlocked: () => void): void {
  unlockStep = onUnlocked;
  showWaiting(true);
  byId("showRecoveryKeyAuth").addEventListener("click", () => showRecoveryAuth("key"));
  byId("showRecoveryQuestionsAuth").addEventListener("click", () => showRecoveryAuth("questions"));
  byId("authForm").addEventListener("submit", (event) => {
    event.preventDefault();
    // Without a readable sign-in record only the recovery ways submit; nothing may be set up.
    if (engineState.failed || (overlay.authMode === "damaged" && overlay.recoveryMode === "password")) return;
    if (engineState.loading) {
      engineState.keptSubmit = true;
      setBusy(true);
      return;
    }
    void submit();
  });
}

export function engineArrived(): void {
  engineState.loading = false;
  if (engineState.keptSubmit) {
    engineState.keptSubmit = false;
    void submit();
  } else {
    showWaiting(false);
  }
}

export function showEngineFailure(error: unknown): void {
  engineState.loading = false;
  engineState.failed = true;
  engineState.keptSubmit = false;
  // The reason is for diagnostics only; the user gets one clear instruction.
  console.error("Arvelo: engine failed to load", error);
  const status = byId("authStatus");
  status.classList.remove("pending");
  status.textContent = ENGINE_FAILURE_TEXT;
  setBusy(false);
  byId<HTMLButtonElement>("authSubmit").disabled = true;
  document.documentElement.dataset.engine = "failed";
}
