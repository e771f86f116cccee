// The page's entry: loads the engine, then prepares the lock overlay.

import { APP_VERSION } from "./version.js";
import { Engine, EngineFactory, loadEngine } from "./core/engine.js";
import { isHostRuntime, hostInvoke } from "./host/bridge.js";
import { prepareLockOverlay, showEngineFailure } from "./app/lock.js";

// Served next to the page by the host; resolved against this module's address.
const ENGINE_MODULE_URL = new URL("../engine.js", import.meta.url).href;

let engine: Engine | null = null;

export function currentEngine(): Engine | null {
  return engine;
}

async function startEngine(): Promise<Engine> {
  const imported = (await import(ENGINE_MODULE_URL)) as { default: EngineFactory };
  return loadEngine(imported.default);
}

async function init(): Promise<void> {
  document.body.classList.add("locked");
  prepareLockOverlay();
  try {
    engine = await startEngine();
  } catch (error) {
    showEngineFailure(error);
    return;
  }
  document.documentElement.dataset.engine = "ready";
}

// Exposed for diagnostics and the automated tests; holds no data.
Object.assign(globalThis, {
  arvelo: { APP_VERSION, isHostRuntime, hostInvoke, engine: () => engine },
});

void init();
