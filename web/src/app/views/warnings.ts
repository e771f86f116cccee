// The warnings page, the collection of the school year's open points and the warnings entry of the navigation.

import { html, render, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { byId } from "../dom.js";
import { openSystemNotices, readSystemNoticeState } from "../notices.js";
import { saveState, session, store } from "../session.js";
import { countText } from "../ui/german.js";
import { ops, type SchoolYearWarnings, type Severity } from "../../core/api.js";

export type { Severity };
export type WarningFilter = "all" | Severity | "config";

// One open point of the school year: an important notice of the application, or an item of the engine
// (a period without start date, or a month's warning that is not acknowledged).
export type WarningItem = SchoolYearWarnings["items"][number] & {
  systemNoticeId?: string;
  systemNoticeTitle?: string;
  systemNoticeText?: string[];
};

interface Cache {
  revision: number;
  noticeStamp: string;
  items: WarningItem[];
}
let cache: Cache | null = null;
let filter: WarningFilter = "all";

export function resetWarningsViewState(): void {
  filter = "all";
}

function noticeStamp(): string {
  return JSON.stringify(readSystemNoticeState());
}

function systemItems(): WarningItem[] {
  return openSystemNotices().map((notice) => ({
    id: `system-${notice.id}`,
    monthKey: "",
    monthLabel: "Wichtige Hinweise",
    warning: notice.title,
    date: "",
    dateText: "",
    severity: "notice",
    compact: notice.paragraphs.join(" "),
    isBv: false,
    acknowledgementKey: "",
    targetView: "",
    configuration: false,
    areas: [],
    systemNoticeId: notice.id,
    systemNoticeTitle: notice.title,
    systemNoticeText: notice.paragraphs,
  }));
}

// The engine's items for the current record; acknowledgements of notices that no longer occur are dropped.
function takeEngineItems(result: SchoolYearWarnings): WarningItem[] {
  if (result.acknowledgementsChanged) {
    store.command(ops.forgetStaleAcknowledgements());
    void saveState();
  }
  return result.items;
}

function remember(revision: number, engineItems: WarningItem[]): WarningItem[] {
  const items = [...systemItems(), ...engineItems];
  cache = { revision, noticeStamp: noticeStamp(), items };
  return items;
}

// System items, then configuration items, then the months' items; cached per data revision and notice stamp.
export function collectWarningItems(revision: number): WarningItem[] {
  const cached = collectWarningItems.cached(revision);
  if (cached) return cached;
  if (!session.state) return [];
  return remember(revision, takeEngineItems(store.run(ops.schoolYearWarningItems())));
}
collectWarningItems.cached = (revision: number): WarningItem[] | null =>
  cache && cache.revision === revision && cache.noticeStamp === noticeStamp() ? cache.items : null;
collectWarningItems.invalidate = (): void => {
  cache = null;
};
// A view that computed the school year's items anyway (the dashboard) hands them over.
collectWarningItems.adopt = (revision: number, result: SchoolYearWarnings): WarningItem[] =>
  remember(revision, takeEngineItems(result));

export function isConfigurationWarningItem(item: WarningItem): boolean {
  return item.configuration;
}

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
  if (errors > 0) parts.push(countText(errors, "Fehler", "Fehler"));
  if (warnings > 0) parts.push(countText(warnings, "Warnung", "Warnungen"));
  if (notices > 0) parts.push(countText(notices, "Hinweis", "Hinweise"));
  button.title = parts.join(", ");
}

export function warningsPageSummary(items: WarningItem[]): string {
  if (items.length === 0) return "Alles OK";
  return [countText(count(items, "error"), "Fehler", "Fehler"), countText(count(items, "warning"), "Warnung", "Warnungen"),
    countText(count(items, "notice"), "Hinweis", "Hinweise")].join(" · ");
}

export interface PageActions {
  completionPending: boolean;
  acknowledge(id: string): void;
  finishNotices(): void;
  open(item: WarningItem): void;
  enterVacation(): void;
  acknowledgeWarning(key: string): void;
}

function itemTitle(item: WarningItem): string {
  if (item.systemNoticeTitle) return item.systemNoticeTitle;
  if (item.severity === "error") return "Fehler";
  if (item.severity === "notice") return item.isBv ? "Hinweis · Betriebsvereinbarung" : "Hinweis";
  return item.isBv ? "Betriebsvereinbarung" : "Warnung";
}

function itemCard(item: WarningItem, actions: PageActions): TemplateResult {
  const place = [item.monthLabel, item.dateText].filter((part) => part).join(" · ");
  return html`<article class="warning-card severity-${item.severity}">
    <div class="warning-body">
      <header>
        <h3>${itemTitle(item)}</h3>
        ${place ? html`<span class="warning-place">${place}</span>` : nothing}
      </header>
      ${item.systemNoticeText ? item.systemNoticeText.map((text) => html`<p>${text}</p>`) : html`<p>${item.compact}</p>`}
    </div>
    <div class="warning-actions">
      ${item.systemNoticeId
        ? html`<button type="button" class="primary" @click=${() => actions.acknowledge(item.systemNoticeId!)}>Gesehen</button>`
        : html`<button type="button" @click=${() => actions.open(item)}>öffnen</button>`}
      ${item.warning.includes("nach Betriebsvereinbarung erwartet")
        ? html`<button type="button" @click=${actions.enterVacation}>eintragen</button>`
        : nothing}
      ${item.acknowledgementKey
        ? html`<button type="button" @click=${() => actions.acknowledgeWarning(item.acknowledgementKey)}>gesehen</button>`
        : nothing}
    </div>
  </article>`;
}

export function noticeIntroText(open: number): string {
  return `Bitte lesen Sie diese Hinweise einmal durch und markieren Sie sie als gesehen. ${countText(open, "Hinweis", "Hinweise")} offen.`;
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
  if (filter === "config") return items.filter(isConfigurationWarningItem);
  return items.filter((item) => item.severity === filter);
}

export function renderWarningsPage(items: WarningItem[], actions: PageActions): void {
  const openNotices = items.filter((item) => item.systemNoticeId).length;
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
            <span>${countText(count(items, "error"), "Fehler", "Fehler")}</span> <span>${countText(count(items, "warning"), "Warnung", "Warnungen")}</span>
            <span>${countText(count(items, "notice"), "Hinweis", "Hinweise")}</span>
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

