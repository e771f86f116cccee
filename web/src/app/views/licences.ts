// The open-source licences of the release, inside the info view: the summary figures, and on request the full
// licence list with search, pages of 25, details and licence texts. Both files are read once, on demand,
// from the application's own files.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { HELP_SECTIONS, OPEN_SOURCE_LICENSE_OVERVIEW } from "../help-content.js";
import { licensePage, thirdPartyLicenseSummaryValues, type LicensePackage } from "../licence-report.js";

export interface LicenceContext {
  // Redraws the info view when it shows the open-source topic.
  redraw(): void;
}

export const licenceViewState = {
  summary: null as unknown,
  report: null as { packages?: LicensePackage[] } | null,
  summaryLoading: false,
  reportLoading: false,
  // A failed load is not tried again on every redraw; opening the list tries again.
  summaryFailed: false,
  error: "",
  subView: false,
  search: "",
  page: 1,
  openEntry: "",
  openText: "",
};

async function readJson(path: string): Promise<unknown> {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(`Status ${response.status}`);
  return response.json();
}

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export async function loadThirdPartyLicenseSummary(ctx: LicenceContext): Promise<void> {
  const state = licenceViewState;
  state.summaryLoading = true;
  state.error = "";
  try {
    state.summary = await readJson("/third-party-license-summary.json");
    state.summaryFailed = false;
  } catch (error) {
    state.summaryFailed = true;
    state.error = `Lizenzzusammenfassung konnte nicht geladen werden: ${reason(error)}`;
  } finally {
    state.summaryLoading = false;
    ctx.redraw();
  }
}

export async function loadThirdPartyLicenseReport(ctx: LicenceContext): Promise<void> {
  const state = licenceViewState;
  if (state.report || state.reportLoading) return;
  state.reportLoading = true;
  state.error = "";
  ctx.redraw();
  try {
    if (!state.summary) await loadThirdPartyLicenseSummary(ctx);
    state.reportLoading = true;
    state.report = (await readJson("/third-party-licenses.json")) as { packages?: LicensePackage[] };
  } catch (error) {
    state.error = `Lizenzinformationen konnten nicht geladen werden: ${reason(error)}`;
  } finally {
    state.reportLoading = false;
    ctx.redraw();
  }
}

// The info view starts the summary load when the topic is shown.
export function ensureLicenceSummary(ctx: LicenceContext): void {
  const state = licenceViewState;
  if (!state.summary && !state.summaryLoading && !state.summaryFailed) void loadThirdPartyLicenseSummary(ctx);
}

export function showThirdPartyLicenseDetails(ctx: LicenceContext): void {
  const state = licenceViewState;
  state.subView = true;
  state.page = 1;
  state.openEntry = "";
  state.openText = "";
  ctx.redraw();
  void loadThirdPartyLicenseReport(ctx);
}

function figure(label: string, value: string): TemplateResult {
  return html`<div class="licence-figure"><strong>${value}</strong><span>${label}</span></div>`;
}

function closingParagraph(): string {
  const section = HELP_SECTIONS.find((candidate) => candidate.title === "Open-Source-Lizenzen");
  return section?.kind === "list" ? section.items[section.items.length - 1] ?? "" : "";
}

// The section "Open-Source-Lizenzen" of the info view. The figures name this build's real target.
export function renderOpenSourceSection(ctx: LicenceContext): TemplateResult {
  const state = licenceViewState;
  const values = state.summary ? thirdPartyLicenseSummaryValues(state.summary) : null;
  const shown = (value: number | undefined) => (values ? String(value) : "wird geladen");
  const target = values?.target ? ` (${values.target})` : "";
  return html`<section class="help-section open-source-section">
    <h4>Open-Source-Lizenzen</h4>
    <p>Arvelo verwendet Open-Source-Komponenten. Die vollständigen Drittanbieter-Lizenzinformationen werden als Datei mit der Anwendung ausgeliefert.</p>
    <div class="licence-figures">
      ${figure(`Release-relevante Komponenten${target}`, shown(values?.releaseRelevant))}
      ${figure("mit Lizenzinformationen", shown(values?.withLicenseOrNotice))}
      ${figure("ungeklärt", shown(values?.unresolved))}
    </div>
    <p>Wesentliche Open-Source-Technologien: ${OPEN_SOURCE_LICENSE_OVERVIEW.join(" · ")}.</p>
    <p class="hint">Laufzeitabhängigkeit des Fensters: WebKitGTK (Web-Ansicht) mit GTK 4.</p>
    <button type="button" ?disabled=${state.reportLoading} @click=${() => showThirdPartyLicenseDetails(ctx)}>Drittanbieter-Lizenzen anzeigen</button>
    ${state.error ? html`<p class="warning-text" role="alert">${state.error}</p>` : nothing}
    ${state.reportLoading ? html`<p class="muted">Lizenzinformationen werden geladen.</p>` : nothing}
    <p>${closingParagraph()}</p>
  </section>`;
}

// Web addresses open outside the application (in the window: the system's browser); other texts stay text.
function webLink(address: string): TemplateResult | string {
  return /^https?:\/\//.test(address) ? html`<a href=${address} target="_blank" rel="noopener noreferrer">${address}</a>` : address;
}

function entryRow(entry: LicensePackage, key: string, ctx: LicenceContext): TemplateResult {
  const state = licenceViewState;
  const open = state.openEntry === key;
  const textsShown = state.openText === key;
  const files = entry.licenseFiles ?? [];
  const toggle = () => {
    state.openEntry = open ? "" : key;
    state.openText = "";
    ctx.redraw();
  };
  const toggleTexts = () => {
    state.openText = textsShown ? "" : key;
    ctx.redraw();
  };
  return html`<li class="licence-entry">
    <div class="licence-row">
      <div><strong>${entry.name}</strong> <span class="muted">${entry.version}</span>
        <p>${entry.license}${entry.releaseRole ? ` · ${entry.releaseRole}` : ""}</p></div>
      <button type="button" aria-expanded=${open ? "true" : "false"} @click=${toggle}
        aria-label=${`${open ? "Details schließen" : "Details"}: ${entry.name}`}>${open ? "Details schließen" : "Details"}</button>
    </div>
    ${open
      ? html`<div class="licence-details">
          ${entry.repository ? html`<p><strong>Repository:</strong> ${webLink(entry.repository)}</p>` : nothing}
          ${entry.homepage ? html`<p><strong>Homepage:</strong> ${webLink(entry.homepage)}</p>` : nothing}
          ${entry.source ? html`<p><strong>Quelle:</strong> ${entry.source}</p>` : nothing}
          ${entry.status === "UNGEKLÄRT" ? html`<p class="warning-text">UNGEKLÄRT: keine Lizenzangabe und keine lokale Lizenzdatei gefunden.</p>` : nothing}
          ${files.length > 0
            ? html`<button type="button" aria-expanded=${textsShown ? "true" : "false"} @click=${toggleTexts}>${textsShown ? "Lizenztexte ausblenden" : "Lizenztexte anzeigen"}</button>
                ${textsShown ? files.map((file) => html`<h5>${file.fileName}</h5><pre class="licence-text">${file.text}</pre>`) : nothing}`
            : html`<p class="muted">Im Paket dieser Komponente wurde keine lokale Lizenz- oder Notice-Datei gefunden.</p>`}
        </div>`
      : nothing}
  </li>`;
}

// The licence list, in place of the info view's content.
export function renderThirdPartyLicenseView(ctx: LicenceContext, back: () => void): TemplateResult {
  const state = licenceViewState;
  const values = state.summary ? thirdPartyLicenseSummaryValues(state.summary) : null;
  const packages = state.report?.packages ?? [];
  const page = licensePage(packages, state.search, state.page);
  state.page = page.page;
  const go = (target: number) => {
    state.page = target;
    state.openEntry = "";
    state.openText = "";
    ctx.redraw();
  };
  return html`<button type="button" class="link" @click=${back}>← Zurück zu Info & Rechtliches</button>
    <header class="licence-head">
      <div>
        <h3>Drittanbieter-Lizenzen</h3>
        <p>${values
          ? `Zielplattform: ${values.target || "unbekannt"} · ${values.releaseRelevant} für dieses Release ermittelte Open-Source-Komponenten`
          : "Lizenzdaten werden geladen."}</p>
      </div>
      <p class="licence-count">${state.reportLoading ? "lädt" : `${page.listed.length} Treffer`}</p>
    </header>
    ${values
      ? html`<div class="licence-figures">
            ${figure("Laufzeit", String(values.runtime))}${figure("Build", String(values.build))}
            ${figure("Dev ausgeschlossen", String(values.excluded))}${figure("ungeklärt", String(values.unresolved))}
          </div>
          <p class="hint">Die Zahlen stammen aus den release-relevanten Abhängigkeiten dieses Builds: den Debian-Paketen der gelinkten Bibliotheken, den mitkompilierten Bibliotheken und den in der Seite ausgelieferten npm-Paketen. Eine Komponente kann zugleich als Laufzeit- und als Build-Abhängigkeit zählen.</p>
          ${values.unresolvedNames.length > 0 ? html`<p class="warning-text">Ungeklärte Komponenten: ${values.unresolvedNames.join(", ")}</p>` : nothing}`
      : nothing}
    ${state.error ? html`<p class="warning-text" role="alert">${state.error}</p>` : nothing}
    <label class="field licence-search"><span>Drittanbieter-Lizenzen durchsuchen</span>
      <input type="search" id="licenceSearch" placeholder="Paket, Version oder Lizenz suchen" .value=${state.search}
        @input=${(event: Event) => {
          state.search = (event.target as HTMLInputElement).value;
          state.page = 1;
          state.openEntry = "";
          state.openText = "";
          ctx.redraw();
          document.getElementById("licenceSearch")?.focus();
        }}></label>
    ${state.reportLoading ? html`<p class="muted">Lizenzinformationen werden geladen.</p>` : nothing}
    ${state.report
      ? html`<div class="pager">
            <button type="button" ?disabled=${page.page <= 1} @click=${() => go(page.page - 1)}>Zurück</button>
            <span>Seite ${page.page} von ${page.pageCount}</span>
            <button type="button" ?disabled=${page.page >= page.pageCount} @click=${() => go(page.page + 1)}>Weiter</button>
          </div>
          ${page.shown.length === 0
            ? html`<p class="muted">Keine Komponenten gefunden.</p>`
            : html`<ul class="licence-list" aria-label="Drittanbieter-Lizenzliste">${page.shown.map(({ entry, key }) => entryRow(entry, key, ctx))}</ul>`}`
      : nothing}`;
}
