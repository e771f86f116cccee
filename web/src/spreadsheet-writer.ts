// Loads the spreadsheet writer on the first export. It lives next to this module (js/vendor) both as its own
// module and in the page's bundle, so the same relative address serves both.
import type writeXlsxFile from "./vendor/write-excel-file.js";

const WRITER_URL = new URL("./vendor/write-excel-file.js", import.meta.url).href;

export type SpreadsheetWriter = typeof writeXlsxFile;

let loading: Promise<SpreadsheetWriter> | null = null;

export function loadSpreadsheetWriter(): Promise<SpreadsheetWriter> {
  loading ??= import(WRITER_URL).then((module: { default: SpreadsheetWriter }) => module.default);
  // A failed load (the program was updated underneath) is tried again on the next export.
  loading.catch(() => (loading = null));
  return loading;
}
