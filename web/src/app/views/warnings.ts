// The warnings page and the warnings entry of the navigation.

import { html, render, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { byId } from "../dom.js";
import { openSystemNotices, readSystemNoticeState } from "../notices.js";
import { session } from "../session.js";

export type Severity = "error" | "warning" | "notice";
export type WarningFilter = "all" | Severity | "config";

export interface WarningItem {
  severity: Severity;
  title?: string;
  text: string;
  paragraphs?: string[];
  monthLabel: string;
  date?: string;
  noticeId?: string;
  config?: boolean;
  targetView?: string;
}

interface Cache {
  revision: number;
  noticeStamp: string;
  items: WarningItem[];
}
let cache: Cache | null = null;
let filter: WarningFilter = "all";

function noticeStamp(): string {
  return JSON.stringify(readSystemNoticeState());
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" && value.trim() !== "" ? value : fallback;
}

// A period without a start date takes part in nothing: one item per such period of either list.
function missingStartItems(periods: unknown, fallbackLabel: string, kind: string, monthLabel: string, targetView: string): WarningItem[] {
  if (!Array.isArray(periods)) return [];
  return periods
    .filter((period) => !period || typeof period !== "object" || !(period as { validFrom?: unknown }).validFrom)
    .map((period) => ({
      severity: "warning" as const,
      text: `${textOr((period as { label?: unknown } | null)?.label, fallbackLabel)}: Gültig-von-Datum fehlt; ${kind} bitte prüfen.`,
      monthLabel,
      config: true,
      targetView,
    }));
}

function configurationItems(): WarningItem[] {
  const state = session.state;
  if (!state) return [];
  return [
    ...missingStartItems(state.contractPeriods, "Vertragszeitraum", "Vertragszeitraum", "Stammdaten", "settings"),
    ...missingStartItems(state.schedulePeriods, "Stundenplan", "Stundenplanzeitraum", "Stundenplan", "schedule"),
  ];
}

// System items first, then configuration items; the months' items join with the engine's warnings.
export function collectWarningItems(revision: number): WarningItem[] {
  const stamp = noticeStamp();
  if (cache && cache.revision === revision && cache.noticeStamp === stamp) return cache.items;
  const systemItems: WarningItem[] = openSystemNotices().map((notice) => ({
    severity: "notice",
    title: notice.title,
    text: notice.paragraphs.join(" "),
    paragraphs: notice.paragraphs,
    monthLabel: "",
    noticeId: notice.id,
  }));
  const items = [...systemItems, ...configurationItems()];
  cache = { revision, noticeStamp: stamp, items };
  return items;
}
collectWarningItems.cached = (revision: number): WarningItem[] | null =>
  cache && cache.revision === revision && cache.noticeStamp === noticeStamp() ? cache.items : null;
collectWarningItems.invalidate = (): void => {
  cache = null;
};

function count(items: WarningItem[], severity: Severity): number {
  return items.filter((item) => item.severity === severity).length;
}

export function renderWarningNavigation(items: WarningItem[]): void {
  const button = byId("warningsNav");
  button.hidden = items.length === 0;
  byId("warningsNavCount").textContent = String(items.length);
  button.classList.toggle("has-errors", items.some((item) => item.severity === "error"));
  const parts: string[] = [];
  const errors = count(items, "error");
  const warnings = count(items, "warning");
  const notices = count(items, "notice");
  if (errors > 0) parts.push(`${errors} Fehler`);
  if (warnings > 0) parts.push(`${warnings} Warnungen`);
  if (notices > 0) parts.push(`${notices} Hinweise`);
  button.title = parts.join(", ");
}

export function warningsPageSummary(items: WarningItem[]): string {
  if (items.length === 0) return "Alles OK";
  return `${count(items, "error")} Fehler · ${count(items, "warning")} Warnungen · ${count(items, "notice")} Hinweise`;
}

interface PageActions {
  completionPending: boolean;
  acknowledge(id: string): void;
  finishNotices(): void;
  open(view: string): void;
}

function itemTitle(item: WarningItem): string {
  if (item.title) return item.title;
  if (item.severity === "error") return "Fehler";
  if (item.severity === "notice") return "Hinweis";
  return "Warnung";
}

function itemCard(item: WarningItem, actions: PageActions): TemplateResult {
  const place = [item.monthLabel, item.date].filter((part) => part).join(" · ");
  return html`<article class="warning-card severity-${item.severity}">
    <header>
      <h3>${itemTitle(item)}</h3>
      ${place ? html`<span class="warning-place">${place}</span>` : nothing}
    </header>
    ${item.paragraphs ? item.paragraphs.map((text) => html`<p>${text}</p>`) : html`<p>${item.text}</p>`}
    <div class="warning-actions">
      ${item.noticeId
        ? html`<button type="button" class="primary" @click=${() => actions.acknowledge(item.noticeId!)}>Gesehen</button>`
        : html`<button type="button" @click=${() => actions.open(item.targetView ?? "month")}>öffnen</button>`}
    </div>
  </article>`;
}

export function noticeIntroText(open: number): string {
  return `Bitte lesen Sie diese Hinweise einmal durch und markieren Sie sie als gesehen. ${open} ${
    open === 1 ? "Hinweis offen" : "Hinweise offen"
  }.`;
}

const FILTERS: Array<[WarningFilter, string]> = [
  ["all", "Alle"],
  ["error", "Fehler"],
  ["warning", "Warnungen"],
  ["notice", "Hinweise"],
  ["config", "Einrichtung"],
];

function filtered(items: WarningItem[]): WarningItem[] {
  if (filter === "all") return items;
  if (filter === "config") return items.filter((item) => item.config);
  return items.filter((item) => item.severity === filter);
}

export function renderWarningsPage(items: WarningItem[], actions: PageActions): void {
  const openNotices = items.filter((item) => item.noticeId).length;
  const banner = actions.completionPending
    ? html`<div class="completion-banner" role="status">
        <p>✓ Alle wichtigen Anwendungshinweise wurden als gesehen markiert.</p>
        <button type="button" class="primary" @click=${actions.finishNotices}>Zur Übersicht</button>
      </div>`
    : nothing;
  const rerender = () => renderWarningsPage(items, actions);
  const shown = filtered(items);
  const body =
    items.length === 0
      ? actions.completionPending
        ? nothing
        : html`<p class="muted">Keine offenen Warnungen, Hinweise oder Fehler im ausgewählten Schuljahr.</p>`
      : html`
          ${openNotices > 0
            ? html`<section class="notice-intro">
                <h3>Wichtige Hinweise</h3>
                <p>${noticeIntroText(openNotices)}</p>
              </section>`
            : nothing}
          <p class="warning-counts">
            <span>${count(items, "error")} Fehler</span> <span>${count(items, "warning")} Warnungen</span>
            <span>${count(items, "notice")} Hinweise</span>
          </p>
          <div class="filter-bar" role="group" aria-label="Filter">
            ${FILTERS.map(
              ([key, label]) =>
                html`<button
                  type="button"
                  class=${key === filter ? "active" : ""}
                  aria-pressed=${key === filter ? "true" : "false"}
                  @click=${() => {
                    filter = key;
                    rerender();
                  }}
                >
                  ${label}
                </button>`,
            )}
          </div>
          <div class="warning-list">
            ${shown.length === 0
              ? html`<p class="muted">Für diesen Filter gibt es keine offenen Punkte.</p>`
              : shown.map((item) => itemCard(item, actions))}
          </div>
        `;
  render(
    html`<p class="warnings-summary">${warningsPageSummary(items)}</p>
      ${banner} ${body}`,
    byId("warningsContent"),
  );
}

