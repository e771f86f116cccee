// The engine's questionnaire catalogues, asked once per type and version: they never change while the page runs.

import { engine } from "./session.js";

const answers = new Map<string, unknown>();

export function catalogue<T>(op: string, type: string, version: unknown = null): T {
  const key = `${op}|${type}|${JSON.stringify(version ?? null)}`;
  if (!answers.has(key)) answers.set(key, engine().call<T>(op, [type, version ?? null]));
  return answers.get(key) as T;
}
