// The backup import of the lock overlay: the way to the data on a new computer, and back to it when what is
// stored cannot be opened.

import {
  BACKUP_PASSWORD_TEXT,
  backupSummary,
  encryptedImportQuestion,
  restoredNote,
  dropBrokenRecoveryWrappers,
  droppedWrappersText,
  isEncryptedBackup,
  readBackupFile,
  validateEncryptedBackup,
} from "./backup.js";
import { byId } from "./dom.js";
import { bindFileButton } from "./ui/file-button.js";
import { leaveNoteForLockScreen } from "./lease.js";
import { engine, isStorageFull, userMessage } from "./session.js";
import { dropUnreadableState, keepUnreadableState, replaceStoredRecords } from "./vault.js";
import { confirmDialog, requestPasswordDialog } from "./ui/dialog.js";

const DROP_QUESTION =
  "Die bisherigen, nicht lesbaren Daten passen nicht zusätzlich zum Backup in den Speicher. Die nicht lesbaren Daten verwerfen und das Backup importieren?";
const NO_ROOM_TEXT =
  "Backup nicht importiert: Der lokale Speicher reicht für dieses Backup nicht. Bitte Platz schaffen und erneut versuchen.";

// The unreadable data is kept aside for a later rescue; without room for it, only when the user agrees, lost.
async function setUnreadableAside(): Promise<void> {
  try {
    keepUnreadableState(new Date());
  } catch (error) {
    if (!isStorageFull(error)) throw error;
    if (!(await confirmDialog(DROP_QUESTION, { confirm: "Verwerfen und importieren" }))) throw new Error("Backup-Import abgebrochen");
    dropUnreadableState();
  }
}

async function importWhileLocked(file: File): Promise<void> {
  const backup = await readBackupFile(file);
  // A plain backup would need a new password over data that is still there: only an encrypted one comes in.
  if (!isEncryptedBackup(backup)) throw new Error("Hier kann nur ein verschlüsseltes Backup importiert werden.");
  const state = await validateEncryptedBackup(backup, () => requestPasswordDialog("Backup importieren", BACKUP_PASSWORD_TEXT), engine());
  if (!(await confirmDialog(encryptedImportQuestion(backupSummary(backup, state)), { confirm: "Importieren", cancel: "Abbrechen" }))) {
    throw new Error("Backup-Import abgebrochen");
  }
  const dropped = dropBrokenRecoveryWrappers(backup.auth as Record<string, unknown>);
  await setUnreadableAside();
  try {
    replaceStoredRecords(backup.auth, backup.payload);
  } catch (error) {
    throw isStorageFull(error) ? new Error(NO_ROOM_TEXT) : error;
  }
  leaveNoteForLockScreen(`${restoredNote(backup)}${droppedWrappersText(dropped)}`);
  location.reload();
}

export function bindLockedImport(): void {
  bindFileButton(byId<HTMLButtonElement>("authImportBackupButton"), byId<HTMLInputElement>("authImportBackup"), (file) => {
    void importWhileLocked(file).catch((error: unknown) => {
      byId("authStatus").textContent = userMessage(error, "Backup konnte nicht importiert werden");
    });
  });
}
