// What the generated API (api.ts) makes: one call of an engine operation with its arguments, typed by its
// answer. The store runs it, lending the held record where the operation takes one.

// The state record: the engine defines and repairs it; the page reads it and never assembles one.
export type StateRecord = Record<string, unknown> & {
  schoolYearStart: number;
  enabledSchoolYears: number[];
};

export interface Call<T> {
  readonly op: string;
  readonly args: unknown[];
  // true: the held record goes first; a number: its place among the arguments.
  readonly withState?: true | number;
  // Carries the answer's type only; never set.
  readonly answer?: T;
}

// A place in the state record: object keys and list indices from the root.
export type StatePath = readonly (string | number)[];
export type StateChange = { path: StatePath; value: unknown } | { path: StatePath; remove: true };

// A user's intent that the engine carries out on the record it holds, typed by the command's own outcome.
export interface Command<T> {
  readonly op: string;
  readonly args: unknown[];
  readonly command: true;
  readonly answer?: T;
}

// What a command answers: the changes it made to the held record (the page mirrors them) and its outcome.
export interface CommandAnswer<T> {
  changes: StateChange[];
  result: T;
}

// The answers of a list of calls, in order.
export type Answers<C extends readonly Call<unknown>[]> = { -readonly [K in keyof C]: C[K] extends Call<infer A> ? A : never };

// Arguments left out at the end are not sent, so that the engine sees how many were given.
function given(args: unknown[]): unknown[] {
  let length = args.length;
  while (length > 0 && args[length - 1] === undefined) length -= 1;
  return args.slice(0, length);
}

export function call<T>(op: string, args: unknown[], withState?: true | number): Call<T> {
  const sent = given(args);
  return withState === undefined ? { op, args: sent } : { op, args: sent, withState };
}

export function command<T>(op: string, args: unknown[]): Command<T> {
  return { op, args: given(args), command: true };
}
