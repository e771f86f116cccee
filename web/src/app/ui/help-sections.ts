// How the help and the info view draw their texts: the topic tabs, the compact chapter heading and the four
// kinds of section (numbered steps, case cards, lists, the terms of use).

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { LEGAL_TEXT_DATE, type CaseCard, type HelpSection, type HelpTopic } from "../help-content.js";

// The tabs of a view's topics; arrow keys move between them.
// The topic the view's state names; an unknown name falls back to the first topic, which the state then names.
export function currentTopic(topics: readonly HelpTopic[], state: { tab: string }): HelpTopic {
  const named = topics.find((candidate) => candidate.key === state.tab);
  if (named) return named;
  state.tab = topics[0]!.key;
  return topics[0]!;
}

export function topicNavigation(idPrefix: string, topics: readonly HelpTopic[], active: string, choose: (key: string) => void): TemplateResult {
  const move = (event: KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = topics[(index + step + topics.length) % topics.length]!;
    choose(next.key);
    requestAnimationFrame(() => document.getElementById(`${idPrefix}-${next.key}`)?.focus());
  };
  return html`<div class="topic-tabs" role="tablist" aria-label="Hilfethemen">
    ${topics.map((topic, index) => {
      const selected = topic.key === active;
      return html`<button type="button" role="tab" id=${`${idPrefix}-${topic.key}`} class=${selected ? "topic-tab selected" : "topic-tab"}
        aria-selected=${selected ? "true" : "false"} tabindex=${selected ? "0" : "-1"}
        @click=${() => choose(topic.key)} @keydown=${(event: KeyboardEvent) => move(event, index)}>
        <strong>${topic.title}</strong><span>${topic.description}</span>
      </button>`;
    })}
  </div>`;
}

export function chapterHeading(title: string, description: string): TemplateResult {
  return html`<header class="chapter-heading"><h3>${title}</h3><p>${description}</p></header>`;
}

function caseCard(card: CaseCard, open: boolean): TemplateResult {
  return html`<details class="case-card" ?open=${open}>
    <summary>${card.title}</summary>
    <dl>
      <dt>Wann?</dt><dd>${card.when}</dd>
      <dt>Was eintragen?</dt><dd>${card.entry}</dd>
      <dt>Wie wird gerechnet?</dt><dd>${card.calculation}</dd>
      <dt>Worauf achten?</dt><dd>${card.note}</dd>
    </dl>
  </details>`;
}

export function termsSection(section: Extract<HelpSection, { kind: "terms" }>): TemplateResult {
  return html`<section class="help-section terms-section">
    <h4>Nutzungsbedingungen</h4>
    <p>Stand: ${LEGAL_TEXT_DATE}. Dies ist die vollständige in der App lesbare Fassung der Nutzungsbedingungen, die auch im Installer verwendet wird.</p>
    ${section.terms.map((part) => html`<h5>${part.title}</h5>${part.paragraphs.map((paragraph) => html`<p>${paragraph}</p>`)}`)}
  </section>`;
}

// One section by its kind; case cards open or collapsed as the caller decides.
export function helpSection(section: HelpSection, options: { casesOpen: boolean }): TemplateResult {
  switch (section.kind) {
    case "workflow":
      return html`<section class="help-section"><h4>${section.title}</h4>
        ${section.intro ? html`<p>${section.intro}</p>` : nothing}
        <ol>${section.steps.map((step) => html`<li>${step}</li>`)}</ol></section>`;
    case "cases":
      return html`<section class="help-section"><h4>${section.title}</h4>
        <div class="case-cards">${section.cards.map((card) => caseCard(card, options.casesOpen))}</div></section>`;
    case "list":
      return html`<section class="help-section"><h4>${section.title}</h4>
        <ul>${section.items.map((item) => html`<li>${item}</li>`)}</ul></section>`;
    case "terms":
      return termsSection(section);
  }
}
