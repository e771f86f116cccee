// The backup import of the lock overlay: the way back to the data when its sign-in record is damaged.

import { BACKUP_PASSWORD_TEXT, isEncryptedBackup, readBackupFile, validateEncryptedBackup } from "./backup.js";
import { byId } from "./dom.js";
import { bindFileButton } from "./ui/file-button.js";
import { engine, isStorageFull } from "./session.js";
import { keepUnreadableState, replaceStoredRecords } from "./stored-records.js";
import { requestPasswordDialog } from "./ui/dialog.js";

const NO_ROOM_TEXT =
  "Backup nicht importiert: Der lokale Speicher reicht nicht, um die bisherigen Daten aufzubewahren. Bitte Platz schaffen und erneut versuchen.";

async function importWhileLocked(file: File): Promise<void> {
  const backup = await readBackupFile(file);
  // A plain backup would need a new password over data that is still there: only an encrypted one comes in.
  if (!isEncryptedBackup(backup)) throw new Error("Hier kann nur ein verschlüsseltes Backup importiert werden.");
  await validateEncryptedBackup(backup, () => requestPasswordDialog("Backup importieren", BACKUP_PASSWORD_TEXT), engine());
  try {
    keepUnreadableState(new Date());
  } catch (error) {
    throw isStorageFull(error) ? new Error(NO_ROOM_TEXT) : error;
  }
  replaceStoredRecords(backup.auth, backup.payload);
  byId("authStatus").textContent = "Backup geprüft und importiert";
  location.reload();
}

export function bindLockedImport(): void {
  bindFileButton(byId<HTMLButtonElement>("authImportBackupButton"), byId<HTMLInputElement>("authImportBackup"), (file) => {
    void importWhileLocked(file).catch((error: unknown) => {
      byId("authStatus").textContent = error instanceof Error && error.message ? error.message : "Backup konnte nicht importiert werden";
    });
  });
}
