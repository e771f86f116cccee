// The sidebar's storage panel: "Backup exportieren" and "Backup importieren".

import {
  BACKUP_PASSWORD_TEXT,
  assertImportableState,
  assertStateRecordShape,
  dropBrokenRecoveryWrappers,
  droppedWrappersText,
  plainImportQuestion,
  backupFileName,
  backupSummary,
  buildBackupText,
  encryptedImportQuestion,
  restoredNote,
  isEncryptedBackup,
  readBackupFile,
  validateEncryptedBackup,
} from "./backup.js";
import { byId } from "./dom.js";
import { bindFileButton } from "./ui/file-button.js";
import { offerDownload } from "./ui/download.js";
import { changedDrafts, clearTemporaryDrafts, confirmDiscardDrafts } from "./drafts.js";
import { lockApp } from "./lock.js";
import { announceSessionEnded } from "./lease.js";
import { lastExportSlot, replaceStoredRecords, storedAuthText, storedStateText } from "./vault.js";
import { engine, isStorageFull, pipeline, saveState, sealStorageWrites, setStatus, store, userMessage } from "./session.js";
import { confirmDialog, requestPasswordDialog } from "./ui/dialog.js";
import { ops } from "../core/api.js";

export interface StoragePanelContext {
  populateSelectors(): void;
  render(): void;
}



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
  // A backup is the way out of a full storage: after a failed write it holds the state as it is in memory.
  await saveState({ flush: true }).catch(() => undefined);
  const stateText = pipeline.latestPayloadText() ?? storedStateText();
  const now = new Date();
  const text = buildBackupText(storedAuthText(), stateText, now);
  const name = backupFileName(now);
  offerDownload(new Blob([text], { type: "application/json" }), name);
  rememberExport(now);
  setStatus(`Backup exportiert: ${name}`);
}

// The import with all its checks and questions; also the way back from an automatic backup.
export async function importBackup(file: File, ctx: StoragePanelContext): Promise<void> {
  if (!(await confirmDiscardDrafts())) return;
  clearTemporaryDrafts();
  await pipeline.settled();
  const backup = await readBackupFile(file);

  if (isEncryptedBackup(backup)) {
    const state = await validateEncryptedBackup(backup, () => requestPasswordDialog("Backup importieren", BACKUP_PASSWORD_TEXT), engine());
    if (!(await confirmDialog(encryptedImportQuestion(backupSummary(backup, state)), { confirm: "Importieren", cancel: "Abbrechen" }))) {
      throw new Error("Backup-Import abgebrochen");
    }
    const dropped = dropBrokenRecoveryWrappers(backup.auth as Record<string, unknown>);
    await pipeline.settled();
    // From here on the old state never reaches storage again; the page reloads locked.
    sealStorageWrites();
    try {
      replaceStoredRecords(backup.auth, backup.payload);
    } catch (error) {
      sealStorageWrites(false);
      throw isStorageFull(error) ? new Error("Backup nicht importiert: Der lokale Speicher ist voll.") : error;
    }
    clearTemporaryDrafts();
    announceSessionEnded();
    const dropNote = droppedWrappersText(dropped);
    setStatus(`Backup geprüft und importiert, App wird gesperrt${dropNote ? `.${dropNote}` : ""}`);
    // What was not taken over must still be readable after the reload.
    setTimeout(() => void lockApp({ persist: false, note: `${restoredNote(backup)}${dropNote}` }), 500);
    return;
  }

  assertImportableState(backup, engine());
  assertStateRecordShape(backup);
  if (!(await confirmDialog(plainImportQuestion(backup), { confirm: "Importieren" }))) throw new Error("Backup-Import abgebrochen");
  store.adopt(ops.loadStoredState(backup));
  clearTemporaryDrafts();
  await saveState({ flush: true });
  announceSessionEnded();
  ctx.populateSelectors();
  ctx.render();
  setStatus("Backup importiert");
}

// When this browser last exported a backup: a fact of the device, not of the data, so it is kept beside it.
const REMIND_AFTER_DAYS = 30;

function rememberExport(now: Date): void {
  try {
    lastExportSlot.write(now.toISOString());
  } catch {
    // A full storage only loses the reminder's date.
  }
}

// In a browser nothing saves a copy by itself: after a month without an export the status area says so.
export function backupReminder(now: Date): string | null {
  const last = new Date(lastExportSlot.read() ?? "");
  if (Number.isNaN(last.getTime())) return "Es wurde noch kein Backup exportiert. Bitte „Backup exportieren“ wählen und die Datei sicher aufbewahren.";
  const days = Math.floor((now.getTime() - last.getTime()) / 86_400_000);
  return days > REMIND_AFTER_DAYS
    ? `Das letzte Backup ist ${days} Tage alt. Bitte „Backup exportieren“ wählen und die Datei sicher aufbewahren.`
    : null;
}

export function bindStoragePanel(ctx: StoragePanelContext): void {
  byId("exportJson").addEventListener("click", () => {
    void exportBackup().catch((error: unknown) => setStatus(userMessage(error, "Backup konnte nicht exportiert werden")));
  });
  bindFileButton(byId<HTMLButtonElement>("importJsonButton"), byId<HTMLInputElement>("importJson"), (file) => {
    void importBackup(file, ctx).catch((error: unknown) =>
      setStatus(userMessage(error, "Backup konnte nicht importiert werden")));
  });
}
