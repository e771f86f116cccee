// The help's search over its sections: what matches, and which steps, items and case cards are shown.

import type { CaseCard, HelpSection, HelpTopic } from "./help-content.js";

// A section as the search keeps it: only its matching parts, or all of them when only its title or intro matched.
export type FoundSection = HelpSection;

function matches(text: string | undefined, query: string): boolean {
  return (text ?? "").toLowerCase().includes(query);
}

function cardMatches(card: CaseCard, query: string): boolean {
  return [card.title, card.when, card.entry, card.calculation, card.note].some((text) => matches(text, query));
}

// Only sections named by some help topic are searched, in table order.
export function searchHelp(sections: readonly HelpSection[], topics: readonly HelpTopic[], text: string): FoundSection[] {
  const query = text.trim().toLowerCase();
  if (!query) return [];
  const named = new Set(topics.flatMap((topic) => topic.sections));
  const found: FoundSection[] = [];
  for (const section of sections) {
    if (!named.has(section.title)) continue;
    const titleMatches = matches(section.title, query);
    if (section.kind === "cases") {
      const cards = section.cards.filter((card) => cardMatches(card, query));
      if (cards.length > 0) found.push({ ...section, cards });
    } else if (section.kind === "workflow") {
      const steps = section.steps.filter((step) => matches(step, query));
      if (steps.length > 0) found.push({ ...section, steps });
      else if (titleMatches || matches(section.intro, query)) found.push(section);
    } else if (section.kind === "list") {
      const items = section.items.filter((item) => matches(item, query));
      if (items.length > 0) found.push({ ...section, items });
      else if (titleMatches) found.push(section);
    }
  }
  return found;
}
