// Bundles the page's compiled modules into one file, so that the browser fetches one script instead of one
// request per import level. boot.js stays a module of its own (it starts the engine before the bundle
// arrives), and the engine's module is loaded by boot.js at run time.
// Usage: node tools/bundle_page.mjs WEB_DIR ENTRY OUTPUT
import { bundle } from "./esbuild.mjs";

const [webDir, entry, output] = process.argv.slice(2);
bundle(webDir, { entryPoints: [entry], outfile: output, external: ["./boot.js", "../engine.js"] });
