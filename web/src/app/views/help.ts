// The help ("Anleitung und Berechnungsgrundlage"): topics as tabs, a search over every help section, and
// the printed "Berechnungsgrundlage". The texts are data (help-content); this module only draws them.

import { html, nothing, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { byId } from "../dom.js";
import { HELP_SECTIONS, HELP_TOPICS, PRINT_HELP_SECTION_TITLES, type HelpSection } from "../help-content.js";
import { searchHelp } from "../help-search.js";
import { currentState } from "../session.js";
import { documentFileName, registerPrintDocument, renderPrintHeader } from "../ui/print.js";
import { chapterHeading, currentTopic, helpSection, topicNavigation } from "../ui/help-sections.js";
import { printPerson } from "./export.js";

export interface HelpContext {
  render(): void;
}

// View state: memory only; it survives switching views while the application runs.
export const helpViewState = { tab: "setup", search: "" };

const byTitle = new Map(HELP_SECTIONS.map((section) => [section.title, section]));
function sectionsOf(titles: readonly string[]): HelpSection[] {
  return titles.map((title) => byTitle.get(title)).filter((section): section is HelpSection => Boolean(section));
}

let context: HelpContext | null = null;

function searchResults(): TemplateResult {
  const found = searchHelp(HELP_SECTIONS, HELP_TOPICS, helpViewState.search);
  return html`${chapterHeading(`Suche: ${helpViewState.search}`, `${found.length} passende Bereiche gefunden.`)}
    ${found.length === 0
      ? html`<p class="muted">Keine Treffer. Probiere einen anderen Begriff, zum Beispiel Krank, Urlaub, SbA, Passwort, iCal oder Klassenfahrt.</p>`
      : found.map((section) => helpSection(section, { casesOpen: true }))}`;
}

export function renderHelp(ctx: HelpContext): void {
  context = ctx;
  const topic = currentTopic(HELP_TOPICS, helpViewState);
  const choose = (key: string) => {
    helpViewState.tab = key;
    helpViewState.search = "";
    context?.render();
  };
  render(
    html`<p class="view-intro">Wähle aus, was du gerade tun oder verstehen möchtest. Die ausführliche Berechnungsgrundlage bleibt im PDF-Export vollständig enthalten.</p>
      <label class="field help-search"><span>Hilfe durchsuchen</span>
        <input type="search" id="helpSearch" placeholder="z. B. Krank, SbA, Urlaub, Passwort, iCal" .value=${helpViewState.search}
          @input=${(event: Event) => {
            helpViewState.search = (event.target as HTMLInputElement).value;
            context?.render();
            document.getElementById("helpSearch")?.focus();
          }}></label>
      ${topicNavigation("helpTopic", HELP_TOPICS, topic.key, choose)}
      <div class="help-body" role="tabpanel" aria-labelledby=${`helpTopic-${topic.key}`}>
        ${helpViewState.search.trim()
          ? searchResults()
          : html`${chapterHeading(topic.title, topic.description)}
              ${sectionsOf(topic.sections).map((section) => helpSection(section, { casesOpen: topic.key === "cases" }))}`}
      </div>`,
    byId("helpContent"),
  );
}

export function resetHelpViewState(): void {
  helpViewState.tab = "setup";
  helpViewState.search = "";
}

// The printed "Berechnungsgrundlage": the computation's sections as lists, without the search.
function helpDocument(): TemplateResult {
  const year = currentState().schoolYearStart;
  return html`${renderPrintHeader("Anleitung und Berechnungsgrundlage", `Schuljahr ${year}/${year + 1}`, printPerson())}
    <div class="print-help">
      ${chapterHeading("Berechnungsgrundlage", "Fachliche Quellen, Rechenlogik und dokumentierte Unterschiede zur Excel.")}
      ${sectionsOf(PRINT_HELP_SECTION_TITLES).map((section) =>
        section.kind === "list" ? helpSection(section, { casesOpen: false }) : nothing)}
    </div>`;
}

registerPrintDocument("help", helpDocument, () => {
  const year = currentState().schoolYearStart;
  return documentFileName("Berechnungsgrundlage", `${year}-${year + 1}`);
});
