// The dashboard ("Übersicht"): where the user stands in the active month and the school year, what the
// setup still lacks, the vacation check of the works agreement and the year table. One engine call per
// draw; the school year's warning items it brings along fill the warnings cache.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { readStoredAuth } from "../vault.js";
import { byId } from "../dom.js";
import { store } from "../session.js";
import { applyMissingBvVacation, type MonthContext } from "./month.js";
import { collectWarningItems } from "./warnings.js";
import { countText } from "../ui/german.js";
import { ops, type DashboardFigures } from "../../core/api.js";

export interface DashboardContext extends MonthContext {
  showView(key: string): void;
  dataRevision(): number;
}

export type { DashboardFigures };

const BASE_COLUMNS = ["Vertrag-Soll", "Planzeit", "Ist", "ausbezahlt", "Saldo Monat", "Saldo gesamt", "Abschluss"];
const DETAIL_COLUMNS = ["Stundenplan", "gepl. Abwesenheit", "Urlaub", "Krank", "Ausfall 1", "Ausfall SK/SbA", "SK/SbA",
  "SK/SbA Jahr", "Vertretung", "Vertretung Jahr", "Vertretung Std.", "Fortbildung", "DB", "Fahrzeit", "Sonstiges"];
const SETUP_ITEMS = ["Stammdaten", "Vertrag", "Kinder", "Stundenplan", "Ferienkalender"];

// View state: memory only. The vacation panel decides on its first drawing, then follows the user.
export const dashboardViewState = {
  bvOpen: null as boolean | null,
  yearOpen: false,
  details: false,
};

export function resetDashboardViewState(): void {
  dashboardViewState.bvOpen = null;
  dashboardViewState.yearOpen = false;
  dashboardViewState.details = false;
}

export function dashboardFigures(monthKey: string): DashboardFigures {
  return store.run(ops.dashboardFigures(monthKey));
}

// The stored authentication record names a recovery way; read as stored, never decrypted here.
function recoveryConfigured(): boolean {
  const auth = readStoredAuth();
  return Boolean(auth && (auth.recoveryKey || auth.recoveryQuestions));
}

function setupStrip(setup: Record<string, boolean>): TemplateResult {
  const items: [string, boolean][] = [...SETUP_ITEMS.map((label): [string, boolean] => [label, setup[label] === true]),
    ["Wiederherstellung", recoveryConfigured()]];
  return html`<ul class="setup-strip" id="setupStatus" aria-label="Einrichtungsstatus">
    ${items.map(([label, ok]) => html`<li class=${ok ? "ok" : "missing"}><strong>${ok ? "OK" : "Prüfen"}</strong> ${label}</li>`)}
  </ul>`;
}

function bvStatus(figures: DashboardFigures, ctx: DashboardContext): TemplateResult {
  const bv = figures.bv;
  return html`<div id="bvStatus">
    <p class="bv-figures">${bv.figures.map((text) => html`<span>${text}</span>`)}</p>
    ${bv.missingTotal > 0
      ? html`<button type="button" class="primary" @click=${() => applyMissingBvVacation(ctx)}>${countText(bv.missingTotal, "fehlenden Tag", "fehlende Tage")} eintragen</button>`
      : nothing}
    <div class="bv-rules">
      ${bv.rules.map(
        (rule) => html`<div class=${`bv-rule status-${rule.status}`}>
          <strong>${rule.label}</strong> <span class="pill">${rule.statusText}</span>
          <p>${rule.line}</p>
        </div>`,
      )}
    </div>
  </div>`;
}

function yearTable(figures: DashboardFigures, ctx: DashboardContext): TemplateResult {
  const columns = dashboardViewState.details ? [...BASE_COLUMNS, ...DETAIL_COLUMNS] : BASE_COLUMNS;
  const openMonth = (event: Event, key: string) => {
    event.preventDefault();
    ctx.setActiveMonth(key);
    ctx.populateSelectors();
    ctx.showView("month");
  };
  return html`<div class="table-wrap"><table class="year-table" id="overviewTable">
    <thead><tr><th scope="col">Monat</th>${columns.map((column) => html`<th scope="col">${column}</th>`)}</tr></thead>
    <tbody>
      ${figures.rows.map(
        (row) => html`<tr class=${row.future ? "future" : ""}>
          <th scope="row"><a href="#" @click=${(event: Event) => openMonth(event, row.key)}>${row.label}</a></th>
          ${columns.map((column) => html`<td class=${row.signs[column] ?? ""}>${row.cells[column] ?? ""}</td>`)}
        </tr>`,
      )}
    </tbody>
  </table></div>`;
}

export function renderDashboard(ctx: DashboardContext): void {
  const figures = dashboardFigures(ctx.activeMonth());
  collectWarningItems.adopt(ctx.dataRevision(), figures.warnings);
  dashboardViewState.bvOpen ??= figures.bv.openAtFirst;
  const remember = (key: "bvOpen" | "yearOpen") => (event: Event) => {
    dashboardViewState[key] = (event.target as HTMLDetailsElement).open;
  };
  render(
    html`<div class="metric-tiles">
        ${figures.tiles.map(
          (tile) => html`<div class="metric-tile" id=${tile.id}><span>${tile.label}</span><strong class=${tile.sign}>${tile.text}</strong></div>`,
        )}
      </div>
      ${setupStrip(figures.setup)}
      <details class="panel dashboard-panel" id="dashboardBvPanel" ?open=${dashboardViewState.bvOpen} @toggle=${remember("bvOpen")}>
        <summary><h3>Urlaub nach Betriebsvereinbarung</h3><span class="panel-summary">${figures.bv.summary}</span></summary>
        ${bvStatus(figures, ctx)}
      </details>
      <details class="panel dashboard-panel" id="dashboardYearPanel" ?open=${dashboardViewState.yearOpen} @toggle=${remember("yearOpen")}>
        <summary><h3>Jahresauswertung</h3><span class="panel-summary">${figures.yearSummary}</span></summary>
        <label class="check"><input type="checkbox" id="overviewDetails" .checked=${dashboardViewState.details}
          @change=${(event: Event) => {
            dashboardViewState.details = (event.target as HTMLInputElement).checked;
            renderDashboard(ctx);
          }}> Details anzeigen</label>
        <p class="hint">Planzeit = Stundenplan plus geplanter Urlaub, Regeneration und Sonderurlaub.</p>
        ${yearTable(figures, ctx)}
      </details>`,
    byId("dashboardContent"),
  );
}
