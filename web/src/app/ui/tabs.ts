// A row of tabs over one panel: the selected tab is the only one in the tab order, arrow keys move between them.

import { html, type TemplateResult } from "../../vendor/lit-html/lit-html.js";

export function tabBar<K extends string>(options: {
  label: string;
  idPrefix: string;
  tabs: readonly { key: K; label: string }[];
  active: K;
  choose(key: K): Promise<void> | void;
}): TemplateResult {
  const { tabs, active } = options;
  const move = (event: KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = tabs[(index + step + tabs.length) % tabs.length]!;
    void Promise.resolve(options.choose(next.key)).then(() => document.getElementById(`${options.idPrefix}-${next.key}`)?.focus());
  };
  return html`<div class="tabs" role="tablist" aria-label=${options.label}>
    ${tabs.map((tab, index) => html`<button type="button" role="tab" id=${`${options.idPrefix}-${tab.key}`}
      class=${active === tab.key ? "tab active" : "tab"} aria-selected=${active === tab.key ? "true" : "false"}
      tabindex=${active === tab.key ? "0" : "-1"} @click=${() => void options.choose(tab.key)}
      @keydown=${(event: KeyboardEvent) => move(event, index)}>${tab.label}</button>`)}
  </div>`;
}
