// The engine's questionnaire catalogues, asked once per type and version: they never change while the page runs.

import type { Call } from "../core/call.js";
import { engine } from "./session.js";

const answers = new Map<string, unknown>();

export function catalogue<T>(request: Call<T>): T {
  const key = JSON.stringify([request.op, request.args]);
  if (!answers.has(key)) answers.set(key, engine().run(request));
  return answers.get(key) as T;
}
