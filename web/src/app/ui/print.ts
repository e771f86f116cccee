// The print frame: every printout is drawn into the hidden print area and handed to the web view's print
// dialog, where the user prints or saves a PDF. Only the print area appears on paper (see the stylesheet's
// print rules: A4 landscape, 10 mm margins, colours as on screen).

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { byId } from "../dom.js";

type PrintDocument = () => TemplateResult;
const documents = new Map<string, PrintDocument>();

// The views that own a printout register it under its export key.
export function registerPrintDocument(key: string, draw: PrintDocument): void {
  documents.set(key, draw);
}

// Fills the print area and opens the print dialog on the next frame; the area keeps its content.
export function printExport(key: string): void {
  const draw = documents.get(key);
  if (!draw) return;
  const area = byId("printView");
  render(draw(), area);
  area.dataset.document = key;
  area.setAttribute("aria-hidden", "false");
  requestAnimationFrame(() => window.print());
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
