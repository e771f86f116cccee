// The page's entry: prepares the lock overlay, then loads the engine.

import { APP_VERSION } from "./version.js";
import { EngineFactory, loadEngine } from "./core/engine.js";
import { isHostRuntime, hostInvoke } from "./host/bridge.js";
import { bindLockOverlay, initializeSecurity, showEngineFailure } from "./app/lock.js";
import { session } from "./app/session.js";

// Served next to the page by the host; resolved against this module's address.
const ENGINE_MODULE_URL = new URL("../engine.js", import.meta.url).href;

async function init(): Promise<void> {
  document.body.classList.add("locked");
  bindLockOverlay();
  initializeSecurity();
  try {
    const imported = (await import(ENGINE_MODULE_URL)) as { default: EngineFactory };
    session.engine = await loadEngine(imported.default);
  } catch (error) {
    showEngineFailure(error);
    return;
  }
  document.documentElement.dataset.engine = "ready";
}

// For diagnostics and the automated tests; holds no data.
Object.assign(globalThis, {
  arvelo: { APP_VERSION, isHostRuntime, hostInvoke, engine: () => session.engine },
});

void init();
