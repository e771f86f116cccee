// The sidebar's storage panel: "Backup exportieren" and "Backup importieren".

import { AUTH_META_KEY, ENCRYPTED_STATE_KEY } from "./crypto.js";
import {
  assertBackupFileSize,
  assertImportableState,
  backupFileName,
  buildBackupText,
  isEncryptedBackup,
  validateEncryptedBackup,
} from "./backup.js";
import { byId } from "./dom.js";
import { changedDrafts, clearTemporaryDrafts, confirmDiscardDrafts } from "./drafts.js";
import { MIGRATION_BACKUP_KEY, lockApp } from "./lock.js";
import { currentState, engine, pipeline, saveState, sealStorageWrites, setStatus, store } from "./session.js";
import { confirmDialog, requestPasswordDialog } from "./ui/dialog.js";

export interface StoragePanelContext {
  populateSelectors(): void;
  render(): void;
}


const PASSWORD_TEXT =
  "Passwort des zu importierenden Backups eingeben. Hinweis: Mit dem Backup werden auch die zugehörigen Passwort- und Wiederherstellungseinstellungen wiederhergestellt. Nach dem Import gilt daher wieder das Passwort des importierten Backups.";

async function exportBackup(): Promise<void> {
  const open = changedDrafts().map((draft) => draft.area);
  if (open.length > 0) {
    const question = [
      `Es gibt ungespeicherte Änderungen in der ${open.join(" und der ")}.`,
      "",
      "Diese Änderungen sind nicht Bestandteil des Backups.",
      "",
      "Backup trotzdem exportieren?",
    ].join("\n");
    if (!(await confirmDialog(question))) return;
  }
  await saveState({ flush: true });
  const text = buildBackupText(localStorage.getItem(AUTH_META_KEY), localStorage.getItem(ENCRYPTED_STATE_KEY), new Date());
  const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = backupFileName(currentState().schoolYearStart);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function importBackup(file: File, ctx: StoragePanelContext): Promise<void> {
  if (!(await confirmDiscardDrafts())) return;
  clearTemporaryDrafts();
  await pipeline.settled();
  assertBackupFileSize(file);
  const parsed: unknown = JSON.parse(await file.text());
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) throw new Error("Datei enthält kein gültiges Backup");
  const backup = parsed as Record<string, unknown>;

  if (isEncryptedBackup(backup)) {
    await validateEncryptedBackup(backup, () => requestPasswordDialog("Backup importieren", PASSWORD_TEXT), engine());
    await pipeline.settled();
    // From here on the old state never reaches storage again; the page reloads locked.
    sealStorageWrites();
    // The old pair is kept aside until both new records are stored: an interruption in between is rolled
    // back at the next unlock instead of leaving a record and a state that do not belong together.
    const oldAuth = localStorage.getItem(AUTH_META_KEY);
    localStorage.setItem(
      MIGRATION_BACKUP_KEY,
      JSON.stringify({ auth: oldAuth === null ? null : JSON.parse(oldAuth), state: localStorage.getItem(ENCRYPTED_STATE_KEY) }),
    );
    localStorage.setItem(AUTH_META_KEY, JSON.stringify(backup.auth));
    localStorage.setItem(ENCRYPTED_STATE_KEY, JSON.stringify(backup.payload));
    localStorage.removeItem(MIGRATION_BACKUP_KEY);
    clearTemporaryDrafts();
    setStatus("Backup geprüft und importiert, App wird gesperrt");
    setTimeout(() => void lockApp({ persist: false }), 500);
    return;
  }

  assertImportableState(backup, engine());
  store.adopt("loadStoredState", [backup], { withState: false });
  clearTemporaryDrafts();
  await saveState({ flush: true });
  ctx.populateSelectors();
  ctx.render();
  setStatus("Backup importiert");
}

export function bindStoragePanel(ctx: StoragePanelContext): void {
  byId("exportJson").addEventListener("click", () => {
    void exportBackup().catch((error: unknown) => setStatus(error instanceof Error && error.message ? error.message : "Backup konnte nicht exportiert werden"));
  });
  const input = byId<HTMLInputElement>("importJson");
  input.addEventListener("change", () => {
    const file = input.files?.[0];
    if (!file) return;
    void importBackup(file, ctx)
      .catch((error: unknown) => setStatus(error instanceof Error && error.message ? error.message : "Backup konnte nicht importiert werden"))
      .finally(() => {
        input.value = "";
      });
  });
}
