// The page's entry: prepares the lock overlay, then loads the engine.

import { APP_VERSION } from "./version.js";
import { Engine } from "./core/engine.js";
import { engineModule } from "./boot.js";
import { isHostRuntime, hostInvoke } from "./host/bridge.js";
import { bindLockOverlay, engineArrived, initializeSecurity, showEngineFailure } from "./app/lock.js";
import { bindLockedImport } from "./app/locked-import.js";
import { bindFlushOnLeave, flushBeforeClose, session, store } from "./app/session.js";
import { keyDerivations } from "./app/crypto.js";
import { lockForAbsence } from "./app/idle-lock.js";
import { unlockUi } from "./app/shell.js";

async function init(): Promise<void> {
  document.body.classList.add("locked");
  initializeSecurity();
  bindLockOverlay(unlockUi);
  bindFlushOnLeave();
  bindLockedImport();
  try {
    session.engine = new Engine(await engineModule);
  } catch (error) {
    showEngineFailure(error);
    return;
  }
  document.documentElement.dataset.engine = "ready";
  engineArrived();
}

// For diagnostics, the automated tests and the window's close; holds no data.
Object.assign(globalThis, {
  arvelo: {
    APP_VERSION,
    isHostRuntime,
    hostInvoke,
    engine: () => session.engine,
    store: () => store,
    keyDerivations: () => keyDerivations.count,
    flushBeforeClose,
    // The window: the system goes to sleep or locks its screen.
    lockForAbsence,
  },
});

void init();
