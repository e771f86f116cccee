// The page's typed facade over the WebAssembly core. Every figure the page shows comes through here.
// The module keeps the current state record between calls: it crosses whole once (`load`, `adopt`) and
// afterwards only as changes (`update`); `callWithState` lends the held record to an operation.

// Texts cross as UTF-8 bytes in the module's memory: the page writes a text into `inputBuffer` and names its
// length; answers are valid until the module's next call.
export interface EngineModule {
  inputBuffer(size: number): Uint8Array;
  request(length: number): Uint8Array;
  loadState(length: number): Uint8Array;
  updateState(length: number): Uint8Array;
  heldState(): Uint8Array;
  clearState(): void;
  listOperations(): Uint8Array;
}

export interface EngineModuleOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}

export type EngineFactory = (options?: EngineModuleOptions) => Promise<EngineModule>;

export interface Clock {
  today: string;
  now: string;
}

export class EngineError extends Error {
  constructor(
    message: string,
    readonly operation: string,
  ) {
    super(message);
    this.name = "EngineError";
  }
}

import { ops } from "./api.js";
import type { Answers, Call, Command, CommandAnswer, StateChange } from "./call.js";

export type { StatePath, StateChange } from "./call.js";

// One call of a batch; `withState` lends the held record as the first argument, or at the given place.
export interface EngineCall {
  op: string;
  args?: unknown[];
  withState?: boolean | number;
}

function pad(value: number): string {
  return String(value).padStart(2, "0");
}

// "Today" is the machine's local date; "now" the current instant in UTC.
export function systemClock(date: Date = new Date()): Clock {
  return {
    today: `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`,
    now: date.toISOString(),
  };
}

type Response = { ok: true; result: unknown } | { ok: false; error: string };

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Read at once: the next call of the module reuses the memory.
function parsed<T>(answer: Uint8Array): T {
  return JSON.parse(decoder.decode(answer)) as T;
}

function resultOf<T>(response: Response, op: string): T {
  if (!response.ok) throw new EngineError(response.error, op);
  return response.result as T;
}

export class Engine {
  constructor(
    private readonly module: EngineModule,
    private readonly clock: () => Clock = systemClock,
  ) {}

  // The text written into the module's memory; its length in bytes.
  private write(text: string): number {
    // At most three bytes for each UTF-16 code unit.
    return encoder.encodeInto(text, this.module.inputBuffer(text.length * 3)).written;
  }

  private send(request: object): Response {
    const { today, now } = this.clock();
    return parsed<Response>(this.module.request(this.write(JSON.stringify({ ...request, today, now }))));
  }

  // A call of the generated API; one that takes the held record is lent it.
  run<T>(request: Call<T>): T {
    return request.withState === undefined
      ? this.call<T>(request.op, request.args)
      : this.callWithState<T>(request.op, request.args, request.withState === true ? 0 : request.withState);
  }

  // Several calls of the generated API in one round trip.
  runAll<C extends readonly Call<unknown>[]>(calls: C): Answers<C> {
    return this.batch<unknown[]>([...calls]) as Answers<C>;
  }

  // A command on the held record, and after it (in the same round trip) the figures the view draws from
  // the changed record. A refused command throws; figures that fail are handed back as their error, so that
  // the caller still mirrors the changes the engine made.
  command<R>(request: Command<R>): CommandAnswer<R>;
  command<R, F>(request: Command<R>, then: Call<F>): CommandAnswer<R> & { figures: F | EngineError };
  command<R, F>(request: Command<R>, then?: Call<F>): CommandAnswer<R> & { figures?: F | EngineError } {
    const calls: EngineCall[] = [{ op: request.op, args: request.args }];
    if (then) calls.push(then.withState === undefined ? { op: then.op, args: then.args } : then);
    const responses = resultOf<Response[]>(this.send({ calls }), "batch");
    const answer = resultOf<CommandAnswer<R>>(responses[0]!, request.op);
    if (!then) return answer;
    const figures = responses[1]!;
    return { ...answer, figures: figures.ok ? (figures.result as F) : new EngineError(figures.error, then.op) };
  }

  // The raw protocol below, by operation name, is for tests and benchmarks; the page uses the calls above.

  // An operation with all its arguments given here.
  call<T>(op: string, args: unknown[] = []): T {
    return resultOf<T>(this.send({ op, args }), op);
  }

  // An operation that takes the held state record: as its first argument, or at `position`.
  callWithState<T>(op: string, args: unknown[] = [], position = 0): T {
    return resultOf<T>(this.send({ op, args, withState: position === 0 ? true : position }), op);
  }

  // An operation that returns a new state record: the module holds it from now on, the page gets a copy.
  adopt<S>(request: Call<S>): S;
  adopt<S>(op: string, args?: unknown[], options?: { withState?: boolean }): S;
  adopt<S>(request: Call<S> | string, rawArgs: unknown[] = [], options: { withState?: boolean } = {}): S {
    const { op, args, withState } =
      typeof request === "string" ? { op: request, args: rawArgs, withState: options.withState === true || undefined } : request;
    return resultOf<S>(this.send({ op, args, withState: withState ?? false, adopt: true }), op);
  }

  // Several calls in one round trip, answered in order; the first refused call throws.
  batch<T extends unknown[]>(calls: EngineCall[]): T {
    const responses = resultOf<Response[]>(this.send({ calls }), "batch");
    return responses.map((response, index) => resultOf(response, calls[index].op)) as T;
  }

  load(record: object): void {
    resultOf(parsed<Response>(this.module.loadState(this.write(JSON.stringify(record)))), "loadState");
  }

  update(changes: readonly StateChange[]): void {
    resultOf(parsed<Response>(this.module.updateState(this.write(JSON.stringify(changes)))), "updateState");
  }

  // The held record as the module sees it (diagnostics and tests).
  heldState(): unknown {
    return parsed<unknown>(this.module.heldState());
  }

  release(): void {
    this.module.clearState();
  }

  operations(): string[] {
    return parsed<string[]>(this.module.listOperations());
  }

  coreVersion(): string {
    return this.run(ops.coreVersion());
  }
}

export async function loadEngine(
  factory: EngineFactory,
  options: EngineModuleOptions = {},
  clock?: () => Clock,
): Promise<Engine> {
  const module = await factory(options);
  return new Engine(module, clock);
}
