// Bundles a module of web/vendor with the npm packages it imports into one ES module, which the page loads
// when it needs it (the spreadsheet writer on the first export, not at start). Licence comments stay in it.
// Usage: node tools/bundle_vendor.mjs WEB_DIR ENTRY OUTPUT
import { bundle } from "./esbuild.mjs";

const [webDir, entry, output] = process.argv.slice(2);
bundle(webDir, { entryPoints: [entry], outfile: output, minify: true });
