// Loaded on its own as soon as the page is parsed: starts fetching and compiling the engine while the page's
// other modules are still arriving. The page's entry takes the module from here.

import type { EngineFactory, EngineModule } from "./core/engine.js";

// Served next to the page by the host; resolved against this module's address.
const ENGINE_MODULE_URL = new URL("../engine.js", import.meta.url).href;

export const engineModule: Promise<EngineModule> = import(ENGINE_MODULE_URL).then(
  (imported: { default: EngineFactory }) => imported.default(),
);
// Until the entry takes it, a failure is the entry's to report.
engineModule.catch(() => undefined);
