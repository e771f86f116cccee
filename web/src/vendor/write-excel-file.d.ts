// Types of the bundled spreadsheet writer served at js/vendor/write-excel-file.js (see web/vendor).
import type { Options, Sheet as SheetOf } from "write-excel-file/universal";

export type { Cell, CellObject, Row, SheetData } from "write-excel-file/universal";
export type Sheet = SheetOf<Blob>;

export default function writeXlsxFile(sheets: Sheet[], options?: Options<Blob>): { toBlob(): Promise<Blob> };
