// The master data view ("Stammdaten"): profile, working weekdays, children, contract periods, and the school
// years with their vacation calendars. Every figure and date rule comes from the engine; this view reads
// the inputs, stores them through the store and says what happened.

import { renderSecuritySettings, type SecurityContext } from "../security.js";
import { renderAutomaticBackups } from "../backup-panel.js";
import { schoolYearsPanel, type SchoolYearsContext } from "../school-years-panel.js";
import { html, render, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { byId } from "../dom.js";
import { engine, saveState, setStatus, store, syncTimetableChildren as syncChildren } from "../session.js";
import { confirmDialog } from "../ui/dialog.js";
import { shownValue as shown, tickedWeekdaysKeepingOne } from "../ui/fields.js";
import { readGermanNumber } from "../ui/german.js";
import { dateField, numberField } from "../ui/typed-field.js";
import { offerUndo, snapshotRecord } from "../undo.js";
import { ops } from "../../core/api.js";

// What the view needs from the frame, handed in so that it imports no other part of it.
export interface SettingsContext extends SecurityContext, SchoolYearsContext {}

interface Student {
  id: string;
  name: string;
}
interface ContractPeriod {
  id: string;
  label: string;
  validFrom: string;
  validTo: string;
  hoursPerWeek: number | string;
  workWeekdays: number[];
}
const WEEKDAYS: Array<[number, string]> = [
  [1, "Mo"],
  [2, "Di"],
  [3, "Mi"],
  [4, "Do"],
  [5, "Fr"],
];

type Profile = Record<string, unknown> & {
  students: Student[];
  workWeekdays: number[];
  workDays: number | string;
};

function profile(): Profile {
  return store.current!.profile as Profile;
}
function contracts(): ContractPeriod[] {
  return (store.current!.contractPeriods as ContractPeriod[] | undefined) ?? [];
}
// A stored number or numeric text; anything else counts as 0.
function numberOf(stored: unknown): number {
  const value = typeof stored === "number" ? stored : readGermanNumber(String(stored ?? ""));
  return value !== null && Number.isFinite(value) ? value : 0;
}

// Weekly hours and vacation days above these are typing errors, not contracts.
const HOURS_LIMIT = { value: 60, message: "Bitte höchstens 60 Stunden pro Woche eingeben." };
const VACATION_LIMIT = { value: 60, message: "Bitte höchstens 60 Urlaubstage eingeben." };

// Negative values are stored as 0, and the field then shows "0".
function storeNonNegative(path: (string | number)[], value: number): number {
  const stored = Math.max(0, value);
  store.set(path, stored);
  void saveState();
  return stored;
}

// --- profile -------------------------------------------------------------------------------------------

function weekdayHint(): { missing: boolean; text: string } {
  const { workDays, workWeekdays } = profile();
  const days = typeof workDays === "number" ? workDays : Number.NaN;
  if (days >= 1 && days <= 4 && workWeekdays.length === 0) {
    return { missing: true, text: `Für ${days} Arbeitstage/Woche fehlen die Wochentage für Sollzeit und Urlaub. Bitte auswählen.` };
  }
  return {
    missing: false,
    text: "Die ausgewählten Tage gelten für Sollzeit und Urlaub; abweichende tatsächliche Schultage im Stundenplan bleiben zulässig.",
  };
}

function onWeekday(event: Event, ctx: SettingsContext): void {
  const days = tickedWeekdaysKeepingOne(event);
  if (!days) {
    setStatus("Mindestens ein regelmäßiger Arbeitstag muss ausgewählt sein");
    return;
  }
  store.set(["profile", "workWeekdays"], days);
  store.set(["profile", "workDays"], days.length);
  void saveState();
  ctx.render();
}

function textField(id: string, label: string, path: (string | number)[], stored: unknown): TemplateResult {
  return html`<label class="field">
    <span>${label}</span>
    <input id=${id} type="text" .value=${live(shown(id, stored))} @input=${(event: Event) => {
      store.set(path, (event.target as HTMLInputElement).value);
      void saveState();
    }} />
  </label>`;
}

function profilePanel(ctx: SettingsContext): TemplateResult {
  const p = profile();
  const hint = weekdayHint();
  return html`<section class="panel" aria-labelledby="masterDataTitle">
    <h3 id="masterDataTitle">Stammdaten</h3>
    <div class="form-grid">
      ${textField("firstName", "Vorname", ["profile", "firstName"], p.firstName)}
      ${textField("lastName", "Nachname", ["profile", "lastName"], p.lastName)}
      ${numberField({ id: "contractHours", label: "Standard-Vertragsstunden", stored: p.contractHours, empty: 0, max: HOURS_LIMIT,
        accept: (value) => storeNonNegative(["profile", "contractHours"], value) })}
      <label class="field">
        <span>Arbeitstage/Woche</span>
        <input id="workDays" type="text" readonly .value=${live(String(p.workDays ?? ""))} />
      </label>
      ${numberField({ id: "vacationDays", label: "Urlaubsanspruch/Tage", stored: p.vacationDays, empty: 0, max: VACATION_LIMIT,
        accept: (value) => storeNonNegative(["profile", "vacationDays"], value) })}
      ${numberField({ id: "openingBalance", label: "Startsaldo", stored: p.openingBalance, empty: 0, accept: (value) => {
        store.set(["profile", "openingBalance"], value);
        void saveState();
        return value;
      } })}
    </div>
    <fieldset class=${`weekday-group${hint.missing ? " missing" : ""}`} aria-describedby="workdayHint">
      <legend>Arbeitstage für Sollzeit und Urlaub</legend>
      ${WEEKDAYS.map(
        ([day, label]) => html`<label class="check">
          <input type="checkbox" id=${`workWeekday${day}`} value=${day} .checked=${live(p.workWeekdays.includes(day))}
            @change=${(event: Event) => onWeekday(event, ctx)} />${label}
        </label>`,
      )}
      <p id="workdayHint" class="hint">${hint.text}</p>
    </fieldset>
  </section>`;
}

// --- children ------------------------------------------------------------------------------------------

async function removeStudent(student: Student, ctx: SettingsContext): Promise<void> {
  const name = student.name.trim() || "dieses Kind";
  const question = `${name} wirklich entfernen? Zugehörige Stundenplanzeiten werden entfernt. Beobachtungen bleiben erhalten.`;
  if (!(await confirmDialog(question, { confirm: "Entfernen" }))) return;
  const students = profile().students.filter((candidate) => candidate.id !== student.id);
  if (students.length === 0) return;
  const before = snapshotRecord();
  store.set(["profile", "students"], students);
  const observations = store.current!.observations as { activeStudentId?: string } | undefined;
  if (observations && observations.activeStudentId === student.id) {
    store.set(["observations", "activeStudentId"], students[0]?.id ?? "");
  }
  syncChildren();
  void saveState();
  ctx.render();
  offerUndo(`${name} entfernt`, before, () => ctx.render());
}

function childrenPanel(ctx: SettingsContext): TemplateResult {
  const students = profile().students;
  return html`<section class="panel" aria-labelledby="studentsTitle">
    <div class="panel-head">
      <h3 id="studentsTitle">Betreute Kinder</h3>
      <button type="button" id="addStudent" @click=${() => {
        store.set(["profile", "students", students.length], { id: crypto.randomUUID(), name: "" });
        syncChildren();
        void saveState();
        ctx.render();
      }}>Kind hinzufügen</button>
    </div>
    <p class="hint">Bitte ein neutrales Kürzel oder Pseudonym verwenden. Keine Klarnamen.</p>
    <ul class="row-list">
      ${students.map((student, index) => {
        const id = `studentName-${student.id}`;
        return html`<li class="row">
          <span class="row-label">Kind ${index + 1}</span>
          <input id=${id} type="text" placeholder="Bezeichnung / Pseudonym" aria-label=${`Bezeichnung / Pseudonym für Kind ${index + 1}`}
            .value=${live(shown(id, student.name))} @input=${(event: Event) => {
              const position = profile().students.findIndex((candidate) => candidate.id === student.id);
              if (position < 0) return;
              store.set(["profile", "students", position, "name"], (event.target as HTMLInputElement).value);
              syncChildren();
              void saveState();
            }} />
          ${students.length > 1
            ? html`<button type="button" class="danger-link" @click=${() => void removeStudent(student, ctx)}>Entfernen</button>`
            : nothing}
        </li>`;
      })}
    </ul>
  </section>`;
}

// --- contract periods ----------------------------------------------------------------------------------

function contractNote(period: ContractPeriod): { missing: boolean; text: string } {
  if (!period.validFrom) return { missing: true, text: "Warnung: Gültig-von-Datum fehlt; Zeitraum bitte prüfen." };
  if (!period.validTo) return { missing: false, text: "läuft ohne Enddatum" };
  return { missing: false, text: "" };
}

function contractIndex(id: string): number {
  return contracts().findIndex((period) => period.id === id);
}

function onContractHours(period: ContractPeriod, value: number): unknown {
  const index = contractIndex(period.id);
  return index < 0 ? period.hoursPerWeek : storeNonNegative(["contractPeriods", index, "hoursPerWeek"], value);
}

function onContractDate(period: ContractPeriod, field: "validFrom" | "validTo", date: string): string {
  const index = contractIndex(period.id);
  if (index < 0) return period[field];
  const value = engine().run(ops.isValidIsoDateString(date)) ? date : "";
  store.set(["contractPeriods", index, field], value);
  if (field === "validFrom" && !value) setStatus("Warnung: Beim Vertragszeitraum fehlt gültig von; Zeitraum bitte prüfen");
  void saveState();
  return value;
}

function onContractLabel(period: ContractPeriod, text: string): void {
  const index = contractIndex(period.id);
  if (index < 0) return;
  store.set(["contractPeriods", index, "label"], text);
  void saveState();
}

function onContractWeekday(period: ContractPeriod, event: Event): void {
  const days = tickedWeekdaysKeepingOne(event);
  if (!days) {
    setStatus("Mindestens ein Arbeitstag für Sollzeit und Urlaub muss je Vertragszeitraum ausgewählt sein");
    return;
  }
  const index = contractIndex(period.id);
  if (index < 0) return;
  store.set(["contractPeriods", index, "workWeekdays"], days);
  void saveState();
}

async function removeContract(period: ContractPeriod, ctx: SettingsContext): Promise<void> {
  if (!(await confirmDialog(`${period.label || "Vertragszeitraum"} wirklich entfernen?`, { confirm: "Entfernen" }))) return;
  const index = contractIndex(period.id);
  if (index < 0) return;
  const before = snapshotRecord();
  store.remove(["contractPeriods", index]);
  void saveState();
  ctx.render();
  offerUndo(`${period.label || "Vertragszeitraum"} entfernt`, before, () => ctx.render());
}

function addContract(ctx: SettingsContext): void {
  const periods = contracts();
  const year = store.current!.schoolYearStart;
  const fallback = store.run(ops.firstSchoolDayForSchoolYear());
  const start = engine().run(ops.nextDateAfterPeriods(periods, fallback, `${year + 1}-08-31`)) || "";
  const weekdays = start ? store.run(ops.regularWorkweekDays(start)) : [...profile().workWeekdays];
  const hours = numberOf(profile().contractHours);
  store.set(["contractPeriods", periods.length], {
    id: crypto.randomUUID(),
    label: `Vertrag ${periods.length + 1}`,
    validFrom: start,
    validTo: "",
    hoursPerWeek: Math.max(0, hours),
    workWeekdays: weekdays,
  });
  void saveState();
  ctx.render();
  if (!start && contracts().length > 1) {
    setStatus(
      "Neuer Vertragszeitraum angelegt: Beginn bitte festlegen; ein offener oder bereits bis Schuljahresende laufender Vertrag verhindert eine eindeutige automatische Fortsetzung",
    );
  }
}

function contractRow(period: ContractPeriod, ctx: SettingsContext): TemplateResult {
  const note = contractNote(period);
  const id = (key: keyof ContractPeriod) => `contract-${period.id}-${key}`;
  const date = (key: "validFrom" | "validTo", label: string, placeholder?: string) =>
    dateField({ id: id(key), label, stored: period[key], placeholder, accept: (value) => onContractDate(period, key, value) });
  return html`<li class=${`contract-row${note.missing ? " missing" : ""}`}>
    <div class="form-grid">
      <label class="field">
        <span>Bezeichnung</span>
        <input id=${id("label")} type="text" .value=${live(shown(id("label"), period.label))}
          @input=${(event: Event) => onContractLabel(period, (event.target as HTMLInputElement).value)} />
      </label>
      ${date("validFrom", "gültig von")} ${date("validTo", "gültig bis", "offen")}
      ${numberField({ id: id("hoursPerWeek"), label: "Stunden/Woche", stored: Math.max(0, numberOf(period.hoursPerWeek)), empty: 0,
        max: HOURS_LIMIT, accept: (value) => onContractHours(period, value) })}
    </div>
    <fieldset class="weekday-group">
      <legend>Arbeitstage für Soll/Urlaub</legend>
      ${WEEKDAYS.map(
        ([day, label]) => html`<label class="check">
          <input type="checkbox" value=${day} .checked=${live((period.workWeekdays ?? []).includes(day))}
            @change=${(event: Event) => onContractWeekday(period, event)} />${label}
        </label>`,
      )}
    </fieldset>
    <div class="row-foot">
      <span class=${`row-note${note.missing ? " missing" : ""}`}>${note.text}</span>
      <button type="button" class="danger-link" @click=${() => void removeContract(period, ctx)}>Entfernen</button>
    </div>
  </li>`;
}

function contractsPanel(ctx: SettingsContext): TemplateResult {
  return html`<section class="panel" aria-labelledby="contractsTitle">
    <div class="panel-head">
      <h3 id="contractsTitle">Vertragsstunden</h3>
      <button type="button" id="addContractPeriod" @click=${() => addContract(ctx)}>Zeitraum hinzufügen</button>
    </div>
    <p class="hint">„gültig bis“ kann leer bleiben; der Vertrag gilt dann ohne Enddatum weiter. Stunden/Woche und die Arbeitstage für Sollzeit und Urlaub können je Vertragszeitraum unterschiedlich hinterlegt werden. Abweichende tatsächliche Schultage im Stundenplan bleiben zulässig.</p>
    <ul class="row-list">${contracts().map((period) => contractRow(period, ctx))}</ul>
  </section>`;
}

export function renderSettings(ctx: SettingsContext): void {
  if (!store.current) return;
  render(
    html`${profilePanel(ctx)} ${childrenPanel(ctx)} ${contractsPanel(ctx)} ${schoolYearsPanel(ctx)}
      <div id="securitySection"></div><div id="autoBackupSection"></div>`,
    byId("settingsContent"),
  );
  renderSecuritySettings(byId("securitySection"), ctx);
  void renderAutomaticBackups(byId("autoBackupSection"), ctx);
}
