// The page's bundler settings, shared by its two bundles: esbuild from the page's own packages, ES modules for
// the browsers the page supports, licence comments kept.
import { createRequire } from "node:module";
import { join } from "node:path";

export function bundle(webDir, options) {
  const { buildSync } = createRequire(join(webDir, "package.json"))("esbuild");
  buildSync({ bundle: true, format: "esm", target: "es2022", legalComments: "inline", logLevel: "warning", ...options });
}
