// Answer buttons of the questionnaires and the scale guides above their items. Each button carries a variant
// by field and value: its accent colour and the marker in front of the label; the selected one shows "✓".
// The labels come from the engine's catalogue; only the look is decided here.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";

export interface ScaleOption {
  value: string;
  label: string;
}

// The accent colour of each variant is in the stylesheet (class variant-{name}).
interface Variant {
  name: string;
  marker: string;
  large?: boolean;
}

const VARIANTS: Record<string, Record<string, Variant>> = {
  score: {
    "2": { name: "stable", marker: "✓" },
    "1": { name: "variable", marker: "~" },
    "0": { name: "limited", marker: "!" },
    na: { name: "unobservable", marker: "-" },
  },
  importance: {
    w1: { name: "importance-highest", marker: "★", large: true },
    w2: { name: "importance-high", marker: "★" },
    w3: { name: "importance-medium", marker: "•" },
    w4: { name: "importance-low", marker: "-" },
  },
  ability: {
    k1: { name: "ability-super", marker: "✓" },
    k2: { name: "ability-good", marker: "+" },
    k3: { name: "ability-sometimes", marker: "~" },
    k4: { name: "ability-hardly", marker: "!" },
  },
  effect: {
    "0": { name: "env-supportive", marker: "+" },
    "1": { name: "env-somewhat-supportive", marker: "±" },
    "2": { name: "env-somewhat-hindering", marker: "~" },
    "3": { name: "env-hindering", marker: "!" },
    none: { name: "env-neutral", marker: "0" },
    na: { name: "env-unknown", marker: "?" },
  },
};

const NEUTRAL: Variant = { name: "neutral", marker: "•" };

export function answerVariant(field: string, value: string): Variant {
  return VARIANTS[field]?.[value] ?? NEUTRAL;
}

// The self-reflection's scales are coloured by position, as their summary bars.
export function positionVariant(position: number): Variant {
  return { name: `position-${position}`, marker: "•" };
}

// One group of answer buttons: a labelled group whose buttons report their pressed state.
export function answerButtons(options: {
  field: string;
  scale: ScaleOption[];
  selected: string;
  label: string;
  onPick(value: string): void;
  variantOf?(value: string, position: number): Variant;
}): TemplateResult {
  return html`<div class="answer-buttons" role="group" aria-label=${options.label} data-field=${options.field}>
    ${options.scale.map((option, position) => {
      const variant = options.variantOf?.(option.value, position) ?? answerVariant(options.field, option.value);
      const selected = option.value === options.selected;
      return html`<button type="button" class=${`answer-button variant-${variant.name}${selected ? " selected" : ""}`}
        aria-pressed=${selected ? "true" : "false"} data-value=${option.value}
        @click=${() => options.onPick(option.value)}>
        <span class=${variant.large && !selected ? "answer-marker large" : "answer-marker"} aria-hidden="true">${selected ? "✓" : variant.marker}</span>
        <span>${option.label}</span>
      </button>`;
    })}
  </div>`;
}

interface GuideCard {
  marker: string;
  title: string;
  text: string;
  variant: string;
}

interface Guide {
  icon: string;
  title: string;
  text: string;
  cards: GuideCard[];
}

function card(marker: string, title: string, text: string, field: string, value: string): GuideCard {
  return { marker, title, text, variant: answerVariant(field, value).name };
}

const GUIDES: Record<string, Guide> = {
  t1: {
    icon: "B",
    title: "Bewertungslogik",
    text: "Jede Beobachtung wird situationsbezogen eingeschätzt. Die zusätzliche Unterstützungsangabe hält fest, welche Hilfeform in der Situation nötig war.",
    cards: [
      card("2", "stabil", "gelingt überwiegend sicher oder selbstständig", "score", "2"),
      card("1", "wechselhaft", "gelingt teilweise, mit Schwankungen oder Erinnerung", "score", "1"),
      card("0", "eingeschränkt", "gelingt selten oder nur mit deutlicher Unterstützung", "score", "0"),
      card("-", "nicht beobachtbar", "für diese Situation nicht einschätzbar", "score", "na"),
    ],
  },
  t2: {
    icon: "S",
    title: "Antwortlogik",
    text: "Jede Aussage wird aus zwei Blickrichtungen beantwortet: Wichtigkeit im Schulalltag und eigenes Erleben. Es gibt keine richtigen oder falschen Antworten.",
    cards: [
      { marker: "★", title: "Das ist mir wichtig", text: "Wie bedeutsam ist diese Aussage aus Sicht des Schülers?", variant: "importance" },
      { marker: "✓", title: "So klappt das bei mir", text: "Wie gut gelingt das aktuell aus eigener Sicht?", variant: "ability" },
    ],
  },
  t3: {
    icon: "U",
    title: "Wirkung auf Teilhabe",
    text: "Die Umfeldanalyse beschreibt Bedingungen. Farben helfen beim Erfassen, ersetzen aber keine fachliche Bewertung durch die Nutzerin oder den Nutzer.",
    cards: [
      card("+", "förderlich", "unterstützt Teilhabe sichtbar", "effect", "0"),
      card("(+)", "eher förderlich", "wirkt tendenziell unterstützend", "effect", "1"),
      card("(-)", "eher hemmend", "erschwert Teilhabe teilweise", "effect", "2"),
      card("-", "stark hemmend", "erschwert Teilhabe deutlich", "effect", "3"),
      card("0", "keine Rolle", "der Faktor ist aktuell nicht relevant", "effect", "none"),
      card("?", "nicht einschätzbar", "für die aktuelle Lage offen lassen", "effect", "na"),
    ],
  },
};

// The guide of a questionnaire type above its items.
export function scaleGuide(type: string): TemplateResult | typeof nothing {
  const guide = GUIDES[type];
  if (!guide) return nothing;
  return html`<section class="scale-guide" aria-label=${guide.title}>
    <span class="scale-guide-icon" aria-hidden="true">${guide.icon}</span>
    <div>
      <h4>${guide.title}</h4>
      <p>${guide.text}</p>
      <ul class="scale-guide-cards">
        ${guide.cards.map(
          (entry) => html`<li class=${`scale-guide-card variant-${entry.variant}`}>
            <span class="answer-marker" aria-hidden="true">${entry.marker}</span>
            <strong>${entry.title}</strong>
            <span>${entry.text}</span>
          </li>`,
        )}
      </ul>
    </div>
  </section>`;
}
