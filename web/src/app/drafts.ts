import { setStatus } from "./session.js";
import { confirmDialog } from "./ui/dialog.js";

// Unsaved drafts of the workspaces (observations, self-reflection): they register here, so that leaving a
// view, changing the school year, locking, exporting or importing a backup, and unloading the page can ask
// first. Nothing here knows a workspace.

export interface TemporaryDraft {
  // How the backup's question names it ("Beobachtung", "Selbstreflexion").
  area: string;
  hasChanges(): boolean;
  // Asks whether the changes may be dropped; on yes the draft is emptied.
  confirmDiscard(): Promise<boolean>;
  // Empties the draft without asking (a backup import replaced the data).
  clear(): void;
  // The view the draft is edited in.
  readonly viewKey: string;
  // What a lock keeps of the draft (stored encrypted until the next unlock), and the way back into it.
  snapshot(): unknown;
  resume(kept: unknown): boolean;
}

const drafts: TemporaryDraft[] = [];

export function registerTemporaryDraft(draft: TemporaryDraft): void {
  if (!drafts.includes(draft)) drafts.push(draft);
}

export function registeredDrafts(): readonly TemporaryDraft[] {
  return drafts;
}

export function changedDrafts(): TemporaryDraft[] {
  return drafts.filter((draft) => draft.hasChanges());
}

export function clearTemporaryDrafts(): void {
  for (const draft of drafts) draft.clear();
}

// A workspace's open form: its working copy, whether it changed, the last refusal and the stored entry it
// edits. It registers itself, and asks its own question before its changes are dropped.
export class WorkspaceDraft<D> implements TemporaryDraft {
  draft: D | null = null;
  dirty = false;
  error = "";
  entryId = "";

  // After a resume: the view shows the form of the draft again.
  afterResume: () => void = () => {};

  constructor(
    readonly area: string,
    private readonly question: string,
    readonly viewKey: string,
  ) {
    registerTemporaryDraft(this);
  }

  snapshot(): unknown {
    return { draft: this.draft, entryId: this.entryId };
  }

  resume(kept: unknown): boolean {
    const { draft, entryId } = (kept ?? {}) as { draft?: unknown; entryId?: unknown };
    if (!draft || typeof draft !== "object") return false;
    this.draft = draft as D;
    this.entryId = typeof entryId === "string" ? entryId : "";
    this.dirty = true;
    this.error = "";
    this.afterResume();
    return true;
  }

  hasChanges(): boolean {
    return this.dirty;
  }

  // The form's status line.
  statusText(): string {
    if (this.dirty) return "Ungespeicherte Änderungen";
    return this.entryId ? "Gespeichert" : "Noch nicht gespeichert";
  }

  clear(): void {
    this.draft = null;
    this.dirty = false;
    this.error = "";
    this.entryId = "";
  }

  // True at once without unsaved changes; otherwise asks, and empties the draft on yes.
  async confirmDiscard(): Promise<boolean> {
    if (!this.dirty) return true;
    if (!(await confirmDialog(this.question))) return false;
    this.clear();
    setStatus("Änderungen verworfen");
    return true;
  }
}

// True at once without changes; otherwise each changed draft asks in turn.
export async function confirmDiscardDrafts(): Promise<boolean> {
  for (const draft of changedDrafts()) {
    if (!(await draft.confirmDiscard())) return false;
  }
  return true;
}

// The web view's own leave-page question while a draft has changes; no text of ours.
let unloadGuardBound = false;
export function bindUnloadGuard(target: Pick<Window, "addEventListener"> = window): void {
  if (unloadGuardBound) return;
  unloadGuardBound = true;
  target.addEventListener("beforeunload", (event: Event) => {
    if (changedDrafts().length === 0) return;
    event.preventDefault();
    (event as BeforeUnloadEvent).returnValue = "";
  });
}
