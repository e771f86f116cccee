// The current state record on both sides of the boundary: the page's object, and the engine's copy that
// operations read. Every change of the record goes through here so that the two never drift apart: whole
// records cross once (`replace`, `adopt`), edits cross as changes before the next engine call.

import type { Answers, Call, Command, StateChange, StatePath } from "./call.js";
import { EngineError, type Engine, type EngineCall } from "./engine.js";

type Container = Record<string, unknown> | unknown[];

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function misfit(path: StatePath): Error {
  return new Error(`Pfad passt nicht zum Zustand: ${JSON.stringify(path)}`);
}

// The container holding the path's last step. Missing objects on the way are created for a value to be set
// (as the engine does), only once the whole path is known to fit, so a refused edit changes nothing; for a
// removal they mean there is nothing to remove (null).
function parentOf(root: Container, path: StatePath, create: boolean): Container | null {
  let node: unknown = root;
  let missing = false;
  for (const step of path.slice(0, -1)) {
    if (missing) {
      if (typeof step !== "string") throw misfit(path);
    } else if (typeof step === "string" && isObject(node)) {
      if (node[step] === undefined || node[step] === null) missing = true;
      else node = node[step];
    } else if (typeof step === "number" && Array.isArray(node) && step < node.length) {
      node = node[step];
    } else {
      throw misfit(path);
    }
  }
  if (!missing) {
    if (typeof node !== "object" || node === null) throw misfit(path);
    return node as Container;
  }
  if (!create) return null;
  if (typeof path[path.length - 1] !== "string") throw misfit(path);
  let created = root as Record<string, unknown>;
  for (const step of path.slice(0, -1)) {
    const key = step as string;
    if (created[key] === undefined || created[key] === null) created[key] = {};
    created = created[key] as Record<string, unknown>;
  }
  return created;
}

export class StateStore<S extends object = Record<string, unknown>> {
  private record: S | null = null;
  private pending: StateChange[] = [];

  constructor(private readonly engine: () => Engine) {}

  get current(): S | null {
    return this.record;
  }

  // A whole new record (unlock, import, reset).
  replace(record: S): void {
    this.pending = [];
    this.engine().load(record);
    this.record = record;
  }

  // An operation that returns the new record, by default computed from the current one.
  adopt(request: Call<S>): S;
  adopt(op: string, args?: unknown[], options?: { withState?: boolean }): S;
  adopt(request: Call<S> | string, args: unknown[] = [], options: { withState?: boolean } = {}): S {
    const lends = typeof request === "string" ? options.withState ?? true : request.withState !== undefined;
    if (lends) this.flush();
    const record =
      typeof request === "string"
        ? this.engine().adopt<S>(request, args, { withState: lends })
        : this.engine().adopt<S>(request);
    this.pending = [];
    this.record = record;
    return record;
  }

  // A user's intent carried out by the engine; the page's record takes the changes it answers. With `then`,
  // the figures of the changed record come in the same round trip.
  command<R>(request: Command<R>): R;
  command<R, F>(request: Command<R>, then: Call<F>): { result: R; figures: F };
  command<R, F>(request: Command<R>, then?: Call<F>): R | { result: R; figures: F } {
    this.flush();
    this.required();
    if (!then) {
      const answer = this.engine().command(request);
      this.mirror(answer.changes);
      return answer.result;
    }
    const answer = this.engine().command(request, then);
    this.mirror(answer.changes);
    if (answer.figures instanceof EngineError) throw answer.figures;
    return { result: answer.result, figures: answer.figures };
  }

  // The engine's changes, applied here as they were there.
  private mirror(changes: readonly StateChange[]): void {
    try {
      for (const change of changes) {
        if ("remove" in change) this.apply(change.path, undefined, true);
        else this.apply(change.path, change.value, false);
      }
    } catch {
      // The two records no longer agree: the engine's is the one the command was checked against.
      this.record = this.engine().heldState() as S;
    }
  }

  set(path: StatePath, value: unknown): void {
    if (value === undefined) return this.remove(path);
    if (path.length === 0) {
      if (!isObject(value)) throw misfit(path);
      return this.replace(value as S);
    }
    this.apply(path, value, false);
    this.pending.push({ path: [...path], value });
  }

  remove(path: StatePath): void {
    this.apply(path, undefined, true);
    this.pending.push({ path: [...path], remove: true });
  }

  private apply(path: StatePath, value: unknown, removal: boolean): void {
    const root = this.required();
    if (path.length === 0) {
      if (removal || !isObject(value)) throw misfit(path);
      this.record = value as S;
      return;
    }
    if (removal) return this.removeAt(root, path);
    const parent = parentOf(root as Container, path, true);
    const last = path[path.length - 1];
    if (typeof last === "string" && isObject(parent)) {
      parent[last] = value;
    } else if (typeof last === "number" && Array.isArray(parent) && last <= parent.length) {
      parent[last] = value;
    } else {
      throw misfit(path);
    }
  }

  private removeAt(root: S, path: StatePath): void {
    const parent = parentOf(root as Container, path, false);
    const last = path[path.length - 1];
    if (parent === null) {
      // Nothing there to remove.
    } else if (typeof last === "string" && isObject(parent)) {
      delete parent[last];
    } else if (typeof last === "number" && Array.isArray(parent) && last < parent.length) {
      parent.splice(last, 1);
    } else {
      throw misfit(path);
    }
  }

  // After the page changed the value at `path` in place: the engine takes it as it is when it next reads.
  touch(path: StatePath): void {
    const root = this.required();
    let value: unknown = root;
    for (const step of path) {
      if (typeof value !== "object" || value === null) throw misfit(path);
      value = (value as Record<string | number, unknown>)[step];
    }
    if (value === undefined) throw misfit(path);
    this.pending.push({ path: [...path], value });
  }

  // A call of the generated API; one that takes the record is lent the current one, changes sent first.
  run<T>(request: Call<T>): T {
    if (request.withState !== undefined) this.flush();
    return this.engine().run(request);
  }

  runAll<C extends readonly Call<unknown>[]>(calls: C): Answers<C> {
    if (calls.some((request) => request.withState !== undefined)) this.flush();
    return this.engine().runAll(calls);
  }

  // The raw protocol by operation name, for tests and benchmarks.
  // An operation over the current record, which it takes first (or at `position` among its arguments).
  call<T>(op: string, args: unknown[] = [], position = 0): T {
    this.flush();
    return this.engine().callWithState<T>(op, args, position);
  }

  batch<T extends unknown[]>(calls: EngineCall[]): T {
    this.flush();
    return this.engine().batch<T>(calls);
  }

  // Sends the changes not yet sent. Should the engine refuse them, it gets the whole record again.
  flush(): void {
    if (this.pending.length === 0 || !this.record) return;
    const changes = this.pending;
    this.pending = [];
    try {
      this.engine().update(changes);
    } catch {
      this.engine().load(this.record);
    }
  }

  clear(): void {
    this.record = null;
    this.pending = [];
    this.engine().release();
  }

  private required(): S {
    if (!this.record) throw new Error("Kein entsperrter Zustand.");
    return this.record;
  }
}
