// The master data's school years and vacation calendars: which years are active, the iCal import with the
// choice of the free days it could not recognise, and the removal of an import.

import { html, nothing, type TemplateResult } from "../vendor/lit-html/lit-html.js";
import { live } from "../vendor/lit-html/directives/live.js";
import { assertImportFileSize } from "./backup.js";
import { engine, isStorageFull, saveState, setStatus, store, userMessage } from "./session.js";
import { checklistDialog, confirmDialog } from "./ui/dialog.js";
import { fileButton } from "./ui/file-button.js";
import { countText, formatGermanDate } from "./ui/german.js";
import { ops, type ChosenVacationCalendar, type VacationICal } from "../core/api.js";

export interface SchoolYearsContext {
  render(): void;
  populateSelectors(): void;
  setActiveMonth(key: string): void;
}

interface StoredImport {
  fileName: string;
  complete: boolean;
  dates: string[];
  schoolFreeDays?: string[];
}
// An event without a vacation word on school days of a year the file completes.
type SkippedEvent = VacationICal["skippedEvents"][number];

// At most a screenful of choices; the rest are counted and stay school days.
const SHOWN_CHOICES = 10;
const WEEKDAY_SHORT = ["So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"];

function imports(): Record<string, StoredImport> {
  return (store.current!.vacationCalendarImports as Record<string, StoredImport> | undefined) ?? {};
}
function schoolYearLabel(year: number): string {
  return `${year}/${year + 1}`;
}
function dayText(iso: string): string {
  return `${WEEKDAY_SHORT[new Date(`${iso}T00:00:00Z`).getUTCDay()]} ${formatGermanDate(iso)}`;
}

async function onYearToggle(event: Event, ctx: SchoolYearsContext): Promise<void> {
  const box = event.target as HTMLInputElement;
  const years = [...box.closest(".year-grid")!.querySelectorAll<HTMLInputElement>("input[type=checkbox]")]
    .filter((candidate) => candidate.checked)
    .map((candidate) => Number(candidate.value));
  const choice = store.command(ops.setEnabledSchoolYears(years));
  if (!choice.accepted) {
    box.checked = true;
    setStatus(choice.message);
    return;
  }
  if (choice.switched) ctx.setActiveMonth("august");
  await saveState({ flush: true });
  ctx.populateSelectors();
  ctx.render();
}

function usableImport(year: number): StoredImport | null {
  const stored = imports()[String(year)];
  return stored && stored.complete && stored.dates.length > 0 ? stored : null;
}

async function deleteImport(year: number, ctx: SchoolYearsContext): Promise<void> {
  if (!(await confirmDialog(`Importierten Ferien-iCal für ${schoolYearLabel(year)} löschen?`, { confirm: "Löschen" }))) return;
  store.command(ops.removeVacationCalendar(year));
  await saveState({ flush: true });
  setStatus(`iCal gelöscht: ${schoolYearLabel(year)}`);
  ctx.render();
}

function sameDates(a: string[], b: string[]): boolean {
  return a.length === b.length && a.every((date, index) => date === b[index]);
}

// A calendar file as text: UTF-8, or UTF-16 when it starts with its byte-order mark (some calendar programs
// export so); the reader refuses anything it cannot read as a calendar.
async function readCalendarText(file: File): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const encoding = bytes[0] === 0xff && bytes[1] === 0xfe ? "utf-16le" : bytes[0] === 0xfe && bytes[1] === 0xff ? "utf-16be" : "utf-8";
  return new TextDecoder(encoding).decode(bytes);
}

// The skipped events a user may still take as school-free, as a list to tick. Answers the chosen school days
// per year, or null when the import is called off. A box starts ticked only when the year's stored import
// already holds all its days, so that importing the same file again keeps an earlier choice.
async function chooseSchoolFreeDays(events: SkippedEvent[]): Promise<Map<number, string[]> | null> {
  const chosen = new Map<number, string[]>();
  if (events.length === 0) return chosen;
  const shown = events.slice(0, SHOWN_CHOICES);
  const rest = events.length - shown.length;
  const answers = await checklistDialog({
    title: "Weitere unterrichtsfreie Tage?",
    text: "Diese Termine der Datei sind nicht als Ferien benannt und fallen auf Schultage. Angehakte Tage werden für ihr Schuljahr als unterrichtsfrei übernommen; alle anderen bleiben Schultage.",
    items: shown.map((event) => {
      const held = imports()[String(event.year)]?.schoolFreeDays ?? [];
      const days = event.start === event.end ? dayText(event.start) : `${dayText(event.start)} – ${dayText(event.end)}`;
      return {
        label: `${days} · ${event.summary}`,
        detail: `${event.schoolDays.length === 1 ? "Schultag" : "Schultage"} in ${schoolYearLabel(event.year)}: ${event.schoolDays.map(dayText).join(", ")}`,
        checked: event.schoolDays.every((day) => held.includes(day)),
      };
    }),
    rest: rest > 0 ? `${rest === 1 ? "Ein weiterer Termin wird" : `Weitere ${rest} Termine werden`} nicht angezeigt und ${rest === 1 ? "bleibt" : "bleiben"} Schultage.` : undefined,
    confirm: "Ausgewählte Tage als unterrichtsfrei übernehmen",
    cancel: "Import abbrechen",
  });
  if (answers === null) return null;
  shown.forEach((event, index) => {
    if (!answers[index]) return;
    chosen.set(event.year, [...new Set([...(chosen.get(event.year) ?? []), ...event.schoolDays])].sort());
  });
  return chosen;
}

// The import of a chosen vacation calendar; every refusal leaves the stored state as it was.
export async function importVacationICal(file: File, ctx: SchoolYearsContext): Promise<void> {
  try {
    assertImportFileSize(
      file,
      engine().run(ops.MAX_ICAL_IMPORT_BYTES()),
      "Die ausgewählte Kalenderdatei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert.",
    );
  } catch (error) {
    setStatus((error as Error).message);
    return;
  }
  const result = engine().run(ops.parseVacationICal(await readCalendarText(file)));
  if (result.refusal) {
    setStatus(result.refusal);
    return;
  }
  const builtIn = (year: number) => engine().run(ops.hasBuiltInVacationCalendar(year));
  const usable = result.yearCalendars.filter((calendar) => calendar.complete && !builtIn(calendar.year));
  if (result.vacationEventCount === 0) {
    setStatus("In der iCal-Datei wurden keine Ferien-Termine gefunden. Gemischte Kalender werden nur übernommen, wenn die Termine als Ferien erkennbar sind.");
    return;
  }
  if (usable.length === 0 && result.yearCalendars.some((calendar) => calendar.complete)) {
    setStatus("Der iCal enthält nur Schuljahre mit eingebautem Kalender. Für 2026/2027 bis 2029/2030 werden die eingebauten Ferien verwendet.");
    return;
  }
  if (usable.length === 0) {
    // The year the file is about: a file for one school year also touches the year before with its first
    // summer days, so the year with the fewest gaps (the earliest of those) names what is missing.
    const closest = [...result.yearCalendars].sort((a, b) => a.missingGroups.length - b.missingGroups.length || a.year - b.year)[0];
    const missing = closest?.missingGroups ?? [];
    setStatus(`Der Ferien-iCal ist unvollständig und wurde nicht übernommen.${missing.length > 0 ? ` Fehlend: ${missing.join(", ")}.` : ""}`);
    return;
  }
  const schoolFree = await chooseSchoolFreeDays(result.skippedEvents);
  if (schoolFree === null) {
    setStatus("Ferien-iCal nicht übernommen: Import abgebrochen.");
    return;
  }
  // The user decides on every replacement first; the years of the file are enabled either way.
  const chosen: ChosenVacationCalendar[] = [];
  let schoolFreeCount = 0;
  for (const calendar of usable) {
    const stored = imports()[String(calendar.year)];
    if (stored && stored.dates.length > 0 && !sameDates(stored.dates, calendar.dates)) {
      const question = `Für ${schoolYearLabel(calendar.year)} ist bereits ein Ferien-iCal gespeichert. Vorhandenen Import durch ${file.name} ersetzen?`;
      if (!(await confirmDialog(question, { confirm: "Ersetzen" }))) continue;
    }
    const schoolFreeDays = schoolFree.get(calendar.year) ?? [];
    schoolFreeCount += schoolFreeDays.length;
    chosen.push({ year: calendar.year, blocks: calendar.blocks, dates: calendar.dates, schoolFreeDays });
  }
  // Taken only when it can be stored: a calendar that lives in memory alone would make every later save fail.
  const before = { enabledSchoolYears: [...store.current!.enabledSchoolYears], imports: structuredClone(imports()) };
  store.command(ops.storeVacationCalendars(file.name, usable.map((calendar) => calendar.year), chosen));
  try {
    await saveState({ flush: true });
  } catch (error) {
    store.command(ops.restoreVacationCalendars(before.enabledSchoolYears, before.imports));
    void saveState();
    setStatus(isStorageFull(error) ? "Ferien-iCal nicht übernommen: Der lokale Speicher reicht dafür nicht." : "Ferien-iCal nicht übernommen: Er konnte nicht gespeichert werden.");
    ctx.render();
    return;
  }
  ctx.populateSelectors();
  setStatus(
    `Ferien-iCal importiert: ${usable.map((calendar) => schoolYearLabel(calendar.year)).join(", ")}. ` +
      `${countText(result.vacationEventCount, "Termin", "Termine")} als Ferien übernommen, ` +
      `${countText(schoolFreeCount, "unterrichtsfreier Tag", "unterrichtsfreie Tage")} gewählt, ` +
      `${countText(result.ignoredEventCount, "Termin", "Termine")} übersprungen.`,
  );
  ctx.render();
}

interface YearFacts {
  builtIn: boolean;
  hasCalendar: boolean;
}

// What the grid needs of every configurable year, from the engine in one round trip.
function yearFacts(years: number[]): Map<number, YearFacts> {
  const answers = store.runAll(years.flatMap((year) => [ops.hasBuiltInVacationCalendar(year), ops.hasVacationCalendarForSchoolYear(year)]));
  return new Map(years.map((year, index) => [year, { builtIn: answers[2 * index]!, hasCalendar: answers[2 * index + 1]! }]));
}

function yearCell(year: number, facts: YearFacts, ctx: SchoolYearsContext): TemplateResult {
  const enabled = store.current!.enabledSchoolYears.includes(year);
  const stored = usableImport(year);
  const schoolFree = stored?.schoolFreeDays?.length ?? 0;
  const status = stored
    ? `iCal: ${countText(stored.dates.length, "Tag", "Tage")}${schoolFree > 0 ? ` + ${schoolFree} unterrichtsfrei` : ""}`
    : facts.builtIn ? "eingebaut" : "kein Kalender";
  const missing = enabled && !facts.hasCalendar;
  return html`<div class=${`year-cell${missing ? " missing" : ""}${enabled ? " enabled" : ""}`}>
    <label class="check">
      <input type="checkbox" value=${year} .checked=${live(enabled)} @change=${(event: Event) => void onYearToggle(event, ctx)} />
      ${schoolYearLabel(year)}
    </label>
    <span class="year-status" title=${imports()[String(year)]?.fileName ?? nothing}>${status}</span>
    ${stored
      ? html`<button type="button" class="danger-link" title=${`Import für ${schoolYearLabel(year)} löschen`}
          @click=${() => void deleteImport(year, ctx)}>iCal löschen</button>`
      : nothing}
  </div>`;
}

export function schoolYearsPanel(ctx: SchoolYearsContext): TemplateResult {
  const years = engine().run(ops.configurableSchoolYears());
  const facts = yearFacts(years);
  const lacking = years.filter((year) => store.current!.enabledSchoolYears.includes(year) && !facts.get(year)!.hasCalendar);
  return html`<section class="panel" aria-labelledby="yearsTitle">
    <div class="panel-head">
      <h3 id="yearsTitle">Schuljahre und Ferienkalender</h3>
      ${fileButton({ id: "importVacationIcal", label: "Ferien-iCal importieren", accept: ".ics,.ical,text/calendar", className: "secondary",
        choose: (file) => void importVacationICal(file, ctx).catch((error: unknown) => {
          setStatus(userMessage(error, "Ferien-iCal konnte nicht importiert werden"));
        }) })}
    </div>
    <p class="hint">Aktive Schuljahre erscheinen oben in der Auswahl. Für Jahre ohne eingebauten Ferienkalender muss ein iCal-Ferienkalender importiert werden, sonst zeigt die App eine Warnung.</p>
    <div class="year-grid">${years.map((year) => yearCell(year, facts.get(year)!, ctx))}</div>
    <p id="schoolYearStatus" class="hint" role="status">${lacking.length === 0
      ? "Alle aktiven Schuljahre haben Ferieninformationen."
      : `Hinweis: Für ${lacking.map(schoolYearLabel).join(", ")} fehlt ein Ferien-iCal.`}</p>
  </section>`;
}

