// Bundles a module of web/vendor with the npm packages it imports into one ES module, which the page loads
// when it needs it (the spreadsheet writer on the first export, not at start). Licence comments stay in it.
// Usage: node tools/bundle_vendor.mjs WEB_DIR ENTRY OUTPUT
import { createRequire } from "node:module";
import { join } from "node:path";

const [webDir, entry, output] = process.argv.slice(2);
const { buildSync } = createRequire(join(webDir, "package.json"))("esbuild");
buildSync({
  entryPoints: [entry],
  outfile: output,
  bundle: true,
  minify: true,
  format: "esm",
  target: "es2022",
  legalComments: "inline",
  logLevel: "warning",
});
