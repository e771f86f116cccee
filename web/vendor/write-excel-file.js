// The spreadsheet writer as the page loads it: the package's own writer, zipping in the page's thread. Its
// public entry zips large sheets in a worker started from a blob URL, which the page's content policy refuses.
// The package version is pinned in package.json; a moved module fails the build here, not at the user's.
import { generateXlsxFileSync } from "../node_modules/write-excel-file/modules/export/writeXlsxFileUniversal.js";
import convertFileContent from "../node_modules/write-excel-file/modules/export/convertFileContentToUint8ArrayUniversal.js";

export default function writeXlsxFile(sheets, options) {
  return { toBlob: () => generateXlsxFileSync(sheets, options, undefined, convertFileContent) };
}
