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

// The answers of a list of calls, in order.
export type Answers<C extends readonly Call<unknown>[]> = { -readonly [K in keyof C]: C[K] extends Call<infer A> ? A : never };

// Arguments left out at the end are not sent, so that the engine sees how many were given.
export function call<T>(op: string, args: unknown[], withState?: true | number): Call<T> {
  let length = args.length;
  while (length > 0 && args[length - 1] === undefined) length -= 1;
  const sent = args.slice(0, length);
  return withState === undefined ? { op, args: sent } : { op, args: sent, withState };
}
