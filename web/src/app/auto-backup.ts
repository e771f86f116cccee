// Backups that happen by themselves, in the window: the host keeps dated copies of the encrypted backup in a
// folder (its own names, its own rotation). The page decides when: on the first change of a day, at the
// lock and when the window closes, each only when something changed since the last copy. The page hands over
// the encrypted text only.

import { hostInvoke, isHostRuntime } from "../host/bridge.js";
import { buildBackupText } from "./backup.js";
import { beforeClosing, changes, onChange, pipeline, saveState, setStatus } from "./session.js";
import { storedAuthText, storedStateText } from "./vault.js";

export interface AutomaticBackup {
  name: string;
  created: string;
  size: number;
}

export interface AutomaticBackups {
  folder: string;
  backups: AutomaticBackup[];
}

const auto = {
  // The change count the last copy holds, or the one at the unlock: nothing newer, no copy.
  writtenAt: 0,
  // The local day ("2026-12-18") of the newest copy in the folder.
  lastDay: "",
  waiting: false,
};


function localDay(date: Date): string {
  const two = (n: number) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

export function listAutomaticBackups(): Promise<AutomaticBackups> {
  return hostInvoke<AutomaticBackups>("backup_list");
}

export function readAutomaticBackup(name: string): Promise<string> {
  return hostInvoke<string>("backup_read", { name });
}

export function chooseBackupFolder(): Promise<string | false> {
  return hostInvoke<string | false>("backup_choose_folder");
}

// Writes a copy when something changed since the last one; `daily`: only when today has none yet.
export async function writeAutomaticBackup(daily = false): Promise<void> {
  if (!isHostRuntime() || changes.count === auto.writtenAt) return;
  const today = localDay(new Date());
  if (daily && auto.lastDay === today) return;
  // The copy holds what is stored: the day's first change is written at once instead of after the delay.
  if (daily) await saveState({ flush: true }).catch(() => undefined);
  else await pipeline.settled();
  const count = changes.count;
  const stateText = pipeline.latestPayloadText() ?? storedStateText();
  try {
    await hostInvoke("backup_write", { text: buildBackupText(storedAuthText(), stateText, new Date()) });
    auto.writtenAt = count;
    auto.lastDay = today;
  } catch {
    setStatus("Das automatische Backup konnte nicht geschrieben werden. Bitte den Ordner unter Stammdaten prüfen oder „Backup exportieren“ wählen.");
  }
}

let bound = false;
// After the unlock: the newest copy's day, and the first change of a day makes the day's copy once stored.
export function startAutomaticBackups(): void {
  if (!isHostRuntime()) return;
  auto.writtenAt = changes.count;
  void listAutomaticBackups().then(
    (list) => (auto.lastDay = list.backups[0]?.created.slice(0, 10) ?? ""),
    () => undefined,
  );
  if (bound) return;
  bound = true;
  beforeClosing(() => writeAutomaticBackup());
  onChange(() => {
    if (auto.waiting || auto.lastDay === localDay(new Date())) return;
    auto.waiting = true;
    // After the change's own handling: the record is complete by then.
    setTimeout(() => void writeAutomaticBackup(true).finally(() => (auto.waiting = false)), 0);
  });
}
