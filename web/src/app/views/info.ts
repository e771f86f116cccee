// "Info & Rechtliches": what Arvelo is and is not, sources, privacy, terms of use, provider, support and the
// open-source licences, as topic tabs over the same section table as the help.

import { html, render, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { byId } from "../dom.js";
import { HELP_SECTIONS, INFO_TOPICS, type HelpSection } from "../help-content.js";
import { chapterHeading, currentTopic, helpSection, topicNavigation } from "../ui/help-sections.js";
import { ensureLicenceSummary, licenceViewState, renderOpenSourceSection, renderThirdPartyLicenseView } from "./licences.js";

export interface InfoContext {
  render(): void;
  activeView(): string;
}

export const infoViewState = { tab: "about" };

let context: InfoContext | null = null;

// Loads finish later: only the info view on its open-source topic redraws for them.
const licenceContext = {
  redraw: () => {
    if (context?.activeView() === "info" && infoViewState.tab === "open-source") context.render();
  },
};

function sectionBody(section: HelpSection): TemplateResult {
  if (section.title === "Open-Source-Lizenzen") return renderOpenSourceSection(licenceContext);
  return helpSection(section, { casesOpen: true });
}

export function renderInfo(ctx: InfoContext): void {
  context = ctx;
  const topic = currentTopic(INFO_TOPICS, infoViewState);
  const target = byId("infoContent");
  if (topic.key === "open-source") {
    ensureLicenceSummary(licenceContext);
    if (licenceViewState.subView) {
      render(
        renderThirdPartyLicenseView(licenceContext, () => {
          licenceViewState.subView = false;
          ctx.render();
        }),
        target,
      );
      return;
    }
  }
  const choose = (key: string) => {
    infoViewState.tab = key;
    licenceViewState.subView = false;
    context?.render();
  };
  const sections = topic.sections
    .map((title) => HELP_SECTIONS.find((section) => section.title === title))
    .filter((section): section is HelpSection => Boolean(section));
  render(
    html`<p class="view-intro">Rechtliche, datenschutzbezogene und organisatorische Informationen zur privaten Nutzung von Arvelo.</p>
      ${topicNavigation("infoTopic", INFO_TOPICS, topic.key, choose)}
      <div class="help-body" role="tabpanel" aria-labelledby=${`infoTopic-${topic.key}`}>
        ${chapterHeading(topic.title, topic.description)}
        ${sections.map(sectionBody)}
      </div>`,
    target,
  );
}
