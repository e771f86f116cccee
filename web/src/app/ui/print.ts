// The print frame: every printout is drawn into the hidden print area and then either saved as a PDF file or
// handed to the print dialog. Only the print area appears on paper (see the stylesheet's print rules: A4
// landscape, 10 mm margins, colours as on screen). Each printout is named after what it is, so the file the
// user saves says which sheet of whom it holds.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { hostInvoke, isHostRuntime } from "../../host/bridge.js";
import { byId } from "../dom.js";
import { setStatus } from "../session.js";

export { documentFileName } from "./file-names.js";

interface PrintDocument {
  draw: () => TemplateResult;
  // The file name proposed for it, ".pdf" included.
  fileName: () => string;
}
const documents = new Map<string, PrintDocument>();

// The views that own a printout register it under its export key.
export function registerPrintDocument(key: string, draw: () => TemplateResult, fileName: () => string): void {
  documents.set(key, { draw, fileName });
}

export type PrintMode = "pdf" | "print";

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

// In a browser the dialog proposes the page's title as the PDF's name: for the print it is the document's.
function printUnderName(fileName: string): void {
  const title = document.title;
  document.title = fileName.replace(/\.pdf$/i, "");
  try {
    window.print();
  } finally {
    document.title = title;
  }
}

// Fills the print area, then saves it as a PDF file (in the window, after the save dialog) or opens the
// print dialog (a browser's "Save as PDF" lives there too). The area keeps its content.
export async function printExport(key: string, mode: PrintMode = "print"): Promise<void> {
  const printout = documents.get(key);
  if (!printout) return;
  const area = byId("printView");
  render(printout.draw(), area);
  area.dataset.document = key;
  area.setAttribute("aria-hidden", "false");
  const fileName = printout.fileName();
  await nextFrame();
  if (mode === "pdf" && isHostRuntime()) {
    try {
      const saved = await hostInvoke<boolean>("save_pdf", { fileName });
      if (saved !== false) setStatus(`PDF gespeichert: ${fileName}`);
    } catch {
      setStatus("Das PDF konnte nicht gespeichert werden. Bitte erneut versuchen oder „Drucken“ wählen.");
    }
    return;
  }
  printUnderName(fileName);
}

// The two ways out of a printout, the same everywhere: a key of a registered printout, or what runs it. A
// further way out (the spreadsheet) stands in the same row.
export function printButtons(
  printout: string | ((mode: PrintMode) => void),
  options: { disabled?: boolean; more?: TemplateResult } = {},
): TemplateResult {
  const run = typeof printout === "string" ? (mode: PrintMode) => void printExport(printout, mode) : printout;
  const disabled = options.disabled ?? false;
  return html`<div class="button-row print-actions">
    <button type="button" class="primary export-pdf" ?disabled=${disabled} @click=${() => run("pdf")}>PDF speichern</button>
    <button type="button" class="export-print" ?disabled=${disabled} @click=${() => run("print")}>Drucken</button>
    ${options.more ?? nothing}
  </div>`;
}

export interface PrintPerson {
  name: string;
  studentNames: string;
  today: string;
}

// The common header: title and subtitle on the left, name, students and the day of printing on the right.
export function renderPrintHeader(
  title: string,
  subtitle: string,
  person: PrintPerson,
  options: { studentNames?: string; hideStudents?: boolean } = {},
): TemplateResult {
  const students = options.studentNames ?? person.studentNames;
  return html`<header class="print-header">
    <div>
      <h1>${title}</h1>
      ${subtitle ? html`<p class="print-subtitle">${subtitle}</p>` : nothing}
    </div>
    <dl>
      <dt>Name</dt><dd>${person.name || "-"}</dd>
      ${options.hideStudents ? nothing : html`<dt>Bezeichnung / Pseudonym</dt><dd>${students || "-"}</dd>`}
      <dt>Stand</dt><dd>${person.today}</dd>
    </dl>
  </header>`;
}

// A row of labelled figures at the top of a printout.
export function printTiles(tiles: { label: string; value: string }[]): TemplateResult {
  return html`<div class="print-tiles">
    ${tiles.map((tile) => html`<div class="print-tile"><span>${tile.label}</span><strong>${tile.value}</strong></div>`)}
  </div>`;
}
