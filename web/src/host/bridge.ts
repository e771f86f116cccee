// The page's side of the native bridge. In a browser there is no host: isHostRuntime answers false.

interface HostHandler {
  postMessage(message: unknown): Promise<unknown>;
}

function hostHandler(): HostHandler | null {
  const handlers = (globalThis as { webkit?: { messageHandlers?: Record<string, HostHandler | undefined> } }).webkit
    ?.messageHandlers;
  const handler = handlers?.arvelo;
  return handler && typeof handler.postMessage === "function" ? handler : null;
}

export function isHostRuntime(): boolean {
  return hostHandler() !== null;
}

export class HostCommandError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "HostCommandError";
  }
}

// Sends a command with its argument record; completes with the result or fails with the host's error text.
export async function hostInvoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = hostHandler();
  if (!handler) throw new HostCommandError("Die Desktop-Anwendung ist nicht verfügbar.");
  try {
    return (await handler.postMessage({ command, args })) as T;
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    throw new HostCommandError(text);
  }
}
