// The master data's panel of automatic backups (only in the window): where they go, the newest ones, and the
// way back to each through the import's own checks and questions.

import { html, nothing, render } from "../vendor/lit-html/lit-html.js";
import { isHostRuntime } from "../host/bridge.js";
import { backupDateText } from "./backup.js";
import { chooseBackupFolder, listAutomaticBackups, readAutomaticBackup, type AutomaticBackups } from "./auto-backup.js";
import { setStatus, userMessage } from "./session.js";
import { importBackup, type StoragePanelContext } from "./storage-panel.js";

const SHOWN = 10;

function sizeText(bytes: number): string {
  return bytes < 1024 * 1024
    ? `${Math.max(1, Math.round(bytes / 1024))} KB`
    : `${(bytes / (1024 * 1024)).toFixed(1).replace(".", ",")} MB`;
}

// The name holds local time without a zone: read as such.
function createdText(created: string): string {
  return backupDateText(created, true);
}

async function restore(name: string, ctx: StoragePanelContext): Promise<void> {
  try {
    const text = await readAutomaticBackup(name);
    await importBackup(new File([text], name, { type: "application/json" }), ctx);
  } catch (error) {
    setStatus(userMessage(error, "Backup konnte nicht wiederhergestellt werden"));
  }
}

function draw(container: HTMLElement, ctx: StoragePanelContext, list: AutomaticBackups | null, failure: string): void {
  const redraw = () => void renderAutomaticBackups(container, ctx);
  render(
    html`<section class="panel backup-panel" aria-labelledby="autoBackupHeading">
      <h3 id="autoBackupHeading">Automatische Backups</h3>
      <p class="hint">Arvelo legt beim ersten Speichern eines Tages, beim Sperren und beim Schließen ein verschlüsseltes Backup an, wenn sich etwas geändert hat. Behalten werden die letzten 7 Tage und 4 Wochen.</p>
      ${failure ? html`<p class="warning-text" role="alert">${failure}</p>` : nothing}
      <p class="backup-folder"><span>Ordner</span> <code id="autoBackupFolder">${list?.folder ?? ""}</code></p>
      <button type="button" id="chooseBackupFolder" @click=${() => void chooseBackupFolder().then((folder) => {
        if (folder) setStatus(`Automatische Backups gehen jetzt nach ${folder}.`);
        redraw();
      }, (error: unknown) => setStatus(userMessage(error, "Ordner konnte nicht gewählt werden")))}>Ordner wählen</button>
      ${list && list.backups.length > 0
        ? html`<ul class="backup-list" id="autoBackupList">${list.backups.slice(0, SHOWN).map(
            (backup) => html`<li>
              <span>${createdText(backup.created)} · ${sizeText(backup.size)}</span>
              <button type="button" aria-label=${`Backup vom ${createdText(backup.created)} wiederherstellen`}
                @click=${() => void restore(backup.name, ctx)}>Wiederherstellen</button>
            </li>`,
          )}</ul>`
        : html`<p class="muted">Noch keine automatischen Backups.</p>`}
    </section>`,
    container,
  );
}

export async function renderAutomaticBackups(container: HTMLElement, ctx: StoragePanelContext): Promise<void> {
  if (!isHostRuntime()) {
    render(nothing, container);
    return;
  }
  try {
    draw(container, ctx, await listAutomaticBackups(), "");
  } catch (error) {
    draw(container, ctx, null, userMessage(error, "Die automatischen Backups können nicht gelesen werden."));
  }
}
