// The frame around every view: navigation, toolbar, render cycle, caches and the notice gate.

import { byId } from "./dom.js";
import { bindUnloadGuard, changedDrafts, confirmDiscardDrafts } from "./drafts.js";
import { hasOpenSystemNotices, recordNoticeSeen } from "./notices.js";
import { currentState, engine, reportConflict, saveState, session, setSaveRequestedHandler, setStatus, store } from "./session.js";
import { collectWarningItems, renderWarningNavigation, renderWarningsPage, resetWarningsViewState, type WarningItem } from "./views/warnings.js";
import { lockApp } from "./lock.js";
import { idleLockMinutesOf, startIdleLock } from "./idle-lock.js";
import { resumeKeptDrafts } from "./kept-drafts.js";
import { startAutomaticBackups, writeAutomaticBackup } from "./auto-backup.js";
import { leaveStudentFullscreen } from "./views/student-view.js";
import { ENDED_NOTE, TAKEN_OVER_NOTE, listenToOtherCopies } from "./lease.js";
import { backupReminder, bindStoragePanel } from "./storage-panel.js";
import { isHostRuntime } from "../host/bridge.js";
import { renderSettings, type SettingsContext } from "./views/settings.js";
import { renderSchedule } from "./views/schedule.js";
import { acknowledgeWarning, applyMissingBvVacation, leaveMonth, monthKeyForDate, monthViewState, renderMonth, resetMonthViewState, scrollToDate,
  todayDate, type MonthContext } from "./views/month.js";
import { renderDashboard, resetDashboardViewState, type DashboardContext } from "./views/dashboard.js";
import { appearanceOf, showAppearance } from "./appearance.js";
import { printMonthSheet, renderExportPage, saveMonthWorkbook, type ExportContext } from "./views/export.js";
import { renderObservations, resetObservationViewState } from "./views/observations.js";
import { renderSelfReflection, resetSelfReflectionViewState } from "./views/self-reflection.js";
import { renderHelp } from "./views/help.js";
import { renderInfo, type InfoContext } from "./views/info.js";
import { bindKeys } from "./keys.js";
import { undo } from "./undo.js";
import { bindMessageLine } from "./ui/message-line.js";
import { trackHeight } from "./ui/sticky.js";
import { ops } from "../core/api.js";

export type ViewKey =
  | "dashboard"
  | "month"
  | "warnings"
  | "schedule"
  | "settings"
  | "observations"
  | "selfReflection"
  | "export"
  | "help"
  | "info";

// What the views may ask of the frame; handed in, so no view imports the frame's shell.
const viewContext: SettingsContext & MonthContext & DashboardContext & ExportContext & InfoContext = {
  render: () => render(),
  activeView: () => shellState.activeView,
  populateSelectors: () => populateSelectors(),
  activeMonth: () => shellState.activeMonth,
  setActiveMonth: (key) => {
    shellState.activeMonth = key;
  },
  showView: (key) => {
    if (isViewKey(key)) switchView(key);
  },
  showToday: () => showToday(),
  printMonthSheet: (mode) => printMonthSheet(viewContext, mode),
  saveMonthWorkbook: () => saveMonthWorkbook(viewContext),
  monthLabel: (key) => monthDisplayLabel(key),
  dataRevision: () => shellState.dataRevision,
  afterReset: () => {
    resetMonthViewState();
    resetDashboardViewState();
    resetWarningsViewState();
    resetObservationViewState();
    resetSelfReflectionViewState();
    shellState.activeMonth = "august";
    shellState.activeView = "settings";
    populateSelectors();
    render();
  },
};

// Render entries of the views; views still to come show their heading only.
const VIEW_RENDERERS: Record<ViewKey, (() => void) | null> = {
  dashboard: () => renderDashboard(viewContext),
  month: () => renderMonth(viewContext),
  warnings: null,
  schedule: () => renderSchedule(viewContext),
  settings: () => renderSettings(viewContext),
  observations: () => renderObservations(viewContext),
  selfReflection: () => renderSelfReflection(viewContext),
  export: () => renderExportPage(viewContext),
  help: () => renderHelp(viewContext),
  info: () => renderInfo(viewContext),
};

export const GATE_MESSAGE = "Bitte bestätigen Sie zuerst die noch offenen wichtigen Hinweise.";

export const shellState = {
  activeView: "dashboard" as ViewKey,
  activeMonth: "august",
  dataRevision: 0,
  systemNoticeCompletionPending: false,
  unlocked: false,
};

interface MonthRow {
  key: string;
  label: string;
  month: number;
  yearOffset: number;
}
let monthRows: MonthRow[] | null = null;

function months(): MonthRow[] {
  monthRows ??= engine().run(ops.monthSequence());
  return monthRows;
}

function isViewKey(key: string): key is ViewKey {
  return Object.prototype.hasOwnProperty.call(VIEW_RENDERERS, key);
}

// Without unsaved drafts the frame goes on at once; otherwise after the drafts' questions.
function whenDraftsAllow(go: () => void, refused: () => void = () => {}): void {
  if (changedDrafts().length === 0) {
    go();
    return;
  }
  void confirmDiscardDrafts().then((allowed) => (allowed ? go() : refused()));
}

export function monthDisplayLabel(key: string): string {
  const row = months().find((candidate) => candidate.key === key) ?? months()[0]!;
  return `${row.label} ${currentState().schoolYearStart + row.yearOffset}`;
}

export function populateSelectors(): void {
  const state = currentState();
  const yearSelect = byId<HTMLSelectElement>("schoolYear");
  yearSelect.replaceChildren(
    ...[...state.enabledSchoolYears]
      .sort((a, b) => a - b)
      .map((year) => new Option(`${year}/${year + 1}`, String(year), false, year === state.schoolYearStart)),
  );
  yearSelect.value = String(state.schoolYearStart);
  const monthSelect = byId<HTMLSelectElement>("monthSelect");
  monthSelect.replaceChildren(
    ...months().map((row) => new Option(monthDisplayLabel(row.key), row.key, false, row.key === shellState.activeMonth)),
  );
  monthSelect.value = shellState.activeMonth;
}

function updateToolbarContext(): void {
  const view = shellState.activeView;
  byId("schoolYearWrap").hidden = view === "selfReflection";
  byId("monthSelectWrap").hidden = view === "selfReflection" || view === "observations";
}

function updateNavigation(): void {
  const gated = hasOpenSystemNotices();
  for (const button of document.querySelectorAll<HTMLButtonElement>(".nav-button")) {
    const key = button.dataset.view;
    const active = key === shellState.activeView;
    button.classList.toggle("active", active);
    if (active) button.setAttribute("aria-current", "page");
    else button.removeAttribute("aria-current");
    const locked = gated && key !== "warnings";
    button.classList.toggle("locked", locked);
    if (locked) button.setAttribute("aria-disabled", "true");
    else button.removeAttribute("aria-disabled");
  }
}

export function render(): void {
  if (!session.state) return;
  if (shellState.activeView === "warnings") {
    const items = collectWarningItems(shellState.dataRevision);
    if (items.length === 0 && !shellState.systemNoticeCompletionPending) shellState.activeView = "dashboard";
  }
  showAppearance(appearanceOf((currentState().profile as { appearance?: unknown } | undefined)?.appearance));
  if (hasOpenSystemNotices()) shellState.activeView = "warnings";
  if (!isViewKey(shellState.activeView)) shellState.activeView = "dashboard";

  for (const section of document.querySelectorAll<HTMLElement>("main > section.view")) {
    section.hidden = section.dataset.view !== shellState.activeView;
  }
  updateToolbarContext();
  updateNavigation();

  VIEW_RENDERERS[shellState.activeView]?.();

  if (shellState.activeView === "warnings") {
    const items = collectWarningItems(shellState.dataRevision);
    renderWarningNavigation(items);
    renderWarningsPage(items, {
      completionPending: shellState.systemNoticeCompletionPending,
      acknowledge: acknowledgeSystemNotice,
      finishNotices: () => {
        shellState.systemNoticeCompletionPending = false;
        switchView("dashboard");
      },
      open: (item) => openWarningItem(item),
      enterVacation: () => applyMissingBvVacation(viewContext),
      acknowledgeWarning: (key) => acknowledgeWarning(key, viewContext),
    });
  } else {
    const cached = collectWarningItems.cached(shellState.dataRevision);
    if (cached) renderWarningNavigation(cached);
    else scheduleWarningRefresh(250);
  }
}

// "öffnen": a configuration item leads to its view, a month item to its month and, in the edit tab, its day.
function openWarningItem(item: WarningItem): void {
  if (item.targetView) {
    viewContext.showView(item.targetView);
    return;
  }
  if (!item.monthKey) return;
  shellState.activeMonth = item.monthKey;
  populateSelectors();
  if (item.date) monthViewState.tab = "edit";
  switchView("month");
  if (item.date && shellState.activeView === "month") scrollToDate(item.date);
}

// The month of the selected school year that holds today, or null.
function todayMonth(): string | null {
  return monthKeyForDate(todayDate());
}

export const NOT_IN_SCHOOL_YEAR_TEXT = "Heute liegt nicht im gewählten Schuljahr.";

export function showToday(): void {
  const key = todayMonth();
  if (!key) {
    setStatus(NOT_IN_SCHOOL_YEAR_TEXT);
    return;
  }
  shellState.activeMonth = key;
  populateSelectors();
  monthViewState.tab = "edit";
  switchView("month");
  if (shellState.activeView === "month") scrollToDate(todayDate());
}

function stepMonth(step: number): void {
  const list = months();
  const index = list.findIndex((row) => row.key === shellState.activeMonth);
  const next = list[index + step];
  if (!next) return;
  shellState.activeMonth = next.key;
  populateSelectors();
  render();
}

export function switchView(key: ViewKey): void {
  // The same view again keeps its draft: nothing is left.
  if (key === shellState.activeView && !hasOpenSystemNotices()) {
    render();
    return;
  }
  whenDraftsAllow(() => {
    if (hasOpenSystemNotices() && key !== "warnings") {
      shellState.activeView = "warnings";
      setStatus(GATE_MESSAGE);
    } else {
      shellState.activeView = key;
    }
    if (shellState.activeView !== "month") leaveMonth();
    render();
  });
}

export function acknowledgeSystemNotice(id: string): void {
  if (!recordNoticeSeen(id, new Date())) return;
  collectWarningItems.invalidate();
  if (!hasOpenSystemNotices()) shellState.systemNoticeCompletionPending = true;
  render();
}

// Every save request raises the revision; the navigation's warning count follows in idle time.
export function invalidateDerivedCaches(): void {
  shellState.dataRevision += 1;
  collectWarningItems.invalidate();
}

let refreshTimer: ReturnType<typeof setTimeout> | null = null;
export function scheduleWarningRefresh(delay = 700): void {
  if (!shellState.unlocked || !session.state) return;
  if (refreshTimer !== null) clearTimeout(refreshTimer);
  const revision = shellState.dataRevision;
  refreshTimer = setTimeout(() => {
    refreshTimer = null;
    const run = () => {
      if (!session.state || revision !== shellState.dataRevision || shellState.activeView === "warnings") return;
      renderWarningNavigation(collectWarningItems(revision));
    };
    if (typeof requestIdleCallback === "function") requestIdleCallback(run, { timeout: 1500 });
    else run();
  }, delay);
}

async function changeSchoolYear(select: HTMLSelectElement): Promise<void> {
  const state = currentState();
  const year = Number(select.value);
  if (!Number.isInteger(year) || year === state.schoolYearStart || !(await confirmDiscardDrafts())) {
    select.value = String(state.schoolYearStart);
    return;
  }
  store.adopt(ops.switchSchoolYear(year));
  await saveState({ flush: true });
  populateSelectors();
  render();
}

let bound = false;
export function bindApp(): void {
  if (bound) return;
  bound = true;
  populateSelectors();
  for (const button of document.querySelectorAll<HTMLButtonElement>(".nav-button")) {
    button.addEventListener("click", () => {
      const key = button.dataset.view ?? "";
      if (isViewKey(key)) switchView(key);
    });
  }
  byId<HTMLSelectElement>("monthSelect").addEventListener("change", (event) => {
    shellState.activeMonth = (event.target as HTMLSelectElement).value;
    render();
  });
  const yearSelect = byId<HTMLSelectElement>("schoolYear");
  yearSelect.addEventListener("change", () => {
    void changeSchoolYear(yearSelect).catch((error: unknown) => {
      setStatus(error instanceof Error ? error.message : String(error));
    });
  });
  bindStoragePanel(viewContext);
  byId("lockApp").addEventListener("click", () => whenDraftsAllow(() => void lockApp({ beforeReload: () => writeAutomaticBackup() })));
  bindMessageLine();
  trackHeight(document.querySelector(".toolbar")!, "--toolbar-live-height");
  bindKeys(
    {
      previousMonth: () => stepMonth(-1),
      nextMonth: () => stepMonth(1),
      today: () => showToday(),
      lock: () => whenDraftsAllow(() => void lockApp({ beforeReload: () => writeAutomaticBackup() })),
      printMonth: () => printMonthSheet(viewContext),
      undo,
    },
    () => shellState.unlocked && !document.body.classList.contains("student-view-active"),
  );
  bindUnloadGuard();
  render();
}

export function unlockUi(): void {
  for (const id of ["authPassword", "authPasswordConfirm"]) byId<HTMLInputElement>(id).value = "";
  byId("authRecoveryFields").replaceChildren();
  document.body.classList.remove("locked");
  byId("authOverlay").setAttribute("aria-hidden", "true");
  byId("appShell").hidden = false;
  shellState.unlocked = true;
  setSaveRequestedHandler(() => {
    invalidateDerivedCaches();
    scheduleWarningRefresh();
  });
  showAppearance(appearanceOf((currentState().profile as { appearance?: unknown } | undefined)?.appearance));
  if (hasOpenSystemNotices()) shellState.activeView = "warnings";
  // The day's work starts on today's month, and the overview shows the balance up to it.
  shellState.activeMonth = todayMonth() ?? "august";
  listenToOtherCopies({
    takeOver: () => void lockApp({ note: TAKEN_OVER_NOTE, keepDrafts: true, beforeReload: leaveStudentFullscreen }),
    // The stored data is no longer this copy's: nothing of it may be written any more.
    ended: () => {
      reportConflict();
      void lockApp({ persist: false, note: ENDED_NOTE });
    },
  });
  bindApp();
  const reminder = isHostRuntime() ? null : backupReminder(new Date());
  if (reminder) setStatus(reminder);
  startAutomaticBackups();
  startIdleLock(() => idleLockMinutesOf(currentState().idleLockMinutes), lockUnattended);
  void resumeDrafts();
}

const RESUMED_TEXT = "Der nicht gespeicherte Entwurf von vor der Sperre ist wieder da. Bitte speichern oder verwerfen.";

// Drafts kept by a lock nobody asked for come back where they were edited.
async function resumeDrafts(): Promise<void> {
  const key = session.cryptoKey;
  const view = key ? await resumeKeptDrafts(key) : null;
  if (!view) return;
  if (!hasOpenSystemNotices() && isViewKey(view)) shellState.activeView = view;
  render();
  setStatus(RESUMED_TEXT);
}

// The lock that comes by itself (time without input, the system asleep): no one is there to answer a
// question about drafts, so they are kept for the next unlock.
let lockingUnattended = false;
async function lockUnattended(): Promise<void> {
  if (!shellState.unlocked || lockingUnattended) return;
  lockingUnattended = true;
  try {
    await lockApp({
      keepDrafts: true,
      beforeReload: async () => {
        await leaveStudentFullscreen();
        await writeAutomaticBackup();
      },
    });
  } finally {
    lockingUnattended = false;
  }
}
