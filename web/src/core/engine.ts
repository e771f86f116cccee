// The page's typed facade over the WebAssembly core. Every figure the page shows comes through here.

export interface EngineModule {
  request(text: string): string;
  listOperations(): string;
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

export class Engine {
  constructor(
    private readonly module: EngineModule,
    private readonly clock: () => Clock = systemClock,
  ) {}

  call<T>(op: string, args: unknown[] = []): T {
    const { today, now } = this.clock();
    const response = JSON.parse(this.module.request(JSON.stringify({ op, args, today, now }))) as Response;
    if (!response.ok) throw new EngineError(response.error, op);
    return response.result as T;
  }

  operations(): string[] {
    return JSON.parse(this.module.listOperations()) as string[];
  }

  coreVersion(): string {
    return this.call<string>("coreVersion");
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
