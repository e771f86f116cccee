// Unsaved workspace drafts across a lock that nobody asked for (time without input, the system going to
// sleep): they are stored encrypted under the data key, beside the state, and put back at the next unlock.
// Locking reloads the page, so memory cannot carry them.

import { decryptString, encryptString, type EncryptedPayload } from "./crypto.js";
import { changedDrafts, registeredDrafts } from "./drafts.js";
import { keptDraftsSlot } from "./vault.js";

interface KeptDraft {
  area: string;
  snapshot: unknown;
}

// Stores the changed drafts; throws when storage refuses them (then nothing may be locked).
export async function keepChangedDrafts(key: CryptoKey): Promise<void> {
  const kept: KeptDraft[] = changedDrafts().map((draft) => ({ area: draft.area, snapshot: draft.snapshot() }));
  if (kept.length === 0) return;
  const payload = await encryptString(key, JSON.stringify(kept));
  keptDraftsSlot.write(JSON.stringify(payload));
}

// Puts kept drafts back into their workspaces and forgets them; answers the view of the first one, or null.
// A record that does not open under this key (a backup with another key was imported meanwhile) is dropped.
export async function resumeKeptDrafts(key: CryptoKey): Promise<string | null> {
  const text = keptDraftsSlot.read();
  if (text === null) return null;
  let kept: KeptDraft[] = [];
  try {
    const parsed: unknown = JSON.parse(await decryptString(key, JSON.parse(text) as EncryptedPayload));
    if (Array.isArray(parsed)) kept = parsed as KeptDraft[];
  } catch {
    kept = [];
  }
  keptDraftsSlot.forget();
  let view: string | null = null;
  for (const entry of kept) {
    const draft = registeredDrafts().find((candidate) => candidate.area === entry?.area);
    if (draft?.resume(entry.snapshot)) view ??= draft.viewKey;
  }
  return view;
}
