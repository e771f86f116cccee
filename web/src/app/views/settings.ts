// The master data view ("Stammdaten"): profile, working weekdays, children, contract periods, and the school
// years with their vacation calendars. Every figure and date rule comes from the engine; this view reads
// the inputs, stores them through the store and says what happened.

import { renderSecuritySettings, type SecurityContext } from "../security.js";
import { renderAutomaticBackups } from "../backup-panel.js";
import { schoolYearsPanel, type SchoolYearsContext } from "../school-years-panel.js";
import { html, render, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";
import { live } from "../../vendor/lit-html/directives/live.js";
import { byId } from "../dom.js";
import { APPEARANCES, appearanceOf, showAppearance } from "../appearance.js";
import { saveState, setStatus, store } from "../session.js";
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

// The engine stores what it takes (a negative number as 0); the field then shows that.
function saving<T>(value: T): T {
  void saveState();
  return value;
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
  const choice = store.command(ops.setWorkWeekdays(tickedWeekdaysKeepingOne(event) ?? []));
  if (!choice.accepted) {
    setStatus(choice.message);
    return;
  }
  void saveState();
  ctx.render();
}

function textField(id: string, label: string, field: "firstName" | "lastName", value: unknown): TemplateResult {
  return html`<label class="field">
    <span>${label}</span>
    <input id=${id} type="text" .value=${live(shown(id, value))} @input=${(event: Event) => {
      saving(store.command(ops.setProfileField(field, (event.target as HTMLInputElement).value)));
    }} />
  </label>`;
}

// The look of the page: as the desktop has it, or always light or dark.
function appearanceField(stored: unknown): TemplateResult {
  const current = appearanceOf(stored);
  return html`<label class="field">
    <span>Darstellung</span>
    <select id="appearance" @change=${(event: Event) => {
      const choice = appearanceOf((event.target as HTMLSelectElement).value);
      store.command(ops.setAppearance(choice));
      void saveState();
      showAppearance(choice);
    }}>
      ${APPEARANCES.map(([value, label]) => html`<option value=${value} ?selected=${value === current}>${label}</option>`)}
    </select>
  </label>`;
}

function profilePanel(ctx: SettingsContext): TemplateResult {
  const p = profile();
  const hint = weekdayHint();
  return html`<section class="panel" aria-labelledby="masterDataTitle">
    <h3 id="masterDataTitle">Stammdaten</h3>
    <div class="form-grid">
      ${textField("firstName", "Vorname", "firstName", p.firstName)}
      ${textField("lastName", "Nachname", "lastName", p.lastName)}
      ${numberField({ id: "contractHours", label: "Standard-Vertragsstunden", stored: p.contractHours, empty: 0, max: HOURS_LIMIT,
        accept: (value) => saving(store.command(ops.setProfileField("contractHours", value))) })}
      <label class="field">
        <span>Arbeitstage/Woche</span>
        <input id="workDays" type="text" readonly .value=${live(String(p.workDays ?? ""))} />
      </label>
      ${numberField({ id: "vacationDays", label: "Urlaubsanspruch/Tage", stored: p.vacationDays, empty: 0, max: VACATION_LIMIT,
        accept: (value) => saving(store.command(ops.setProfileField("vacationDays", value))) })}
      ${numberField({ id: "openingBalance", label: "Startsaldo", stored: p.openingBalance, empty: 0,
        accept: (value) => saving(store.command(ops.setOpeningBalance(value))) })}
      ${appearanceField(p.appearance)}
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
  const before = snapshotRecord();
  if (!store.command(ops.removeStudent(student.id))) return;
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
        store.command(ops.addStudent());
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
              if (!profile().students.some((candidate) => candidate.id === student.id)) return;
              saving(store.command(ops.renameStudent(student.id, (event.target as HTMLInputElement).value)));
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

// A period removed meanwhile takes no more edits.
function isStored(period: ContractPeriod): boolean {
  return contracts().some((candidate) => candidate.id === period.id);
}

function onContractHours(period: ContractPeriod, value: number): unknown {
  if (!isStored(period)) return period.hoursPerWeek;
  return saving(store.command(ops.setContractPeriodField(period.id, "hoursPerWeek", value)));
}

function onContractDate(period: ContractPeriod, field: "validFrom" | "validTo", date: string): unknown {
  if (!isStored(period)) return period[field];
  const value = store.command(ops.setContractPeriodField(period.id, field, date));
  if (field === "validFrom" && !value) setStatus("Warnung: Beim Vertragszeitraum fehlt gültig von; Zeitraum bitte prüfen");
  return saving(value);
}

function onContractLabel(period: ContractPeriod, text: string): void {
  if (!isStored(period)) return;
  saving(store.command(ops.setContractPeriodField(period.id, "label", text)));
}

function onContractWeekday(period: ContractPeriod, event: Event): void {
  const days = tickedWeekdaysKeepingOne(event);
  if (!isStored(period)) return;
  const choice = store.command(ops.setContractPeriodWeekdays(period.id, days ?? []));
  if (!choice.accepted) {
    setStatus(choice.message);
    return;
  }
  void saveState();
}

async function removeContract(period: ContractPeriod, ctx: SettingsContext): Promise<void> {
  if (!(await confirmDialog(`${period.label || "Vertragszeitraum"} wirklich entfernen?`, { confirm: "Entfernen" }))) return;
  if (!isStored(period)) return;
  const before = snapshotRecord();
  store.command(ops.removeContractPeriod(period.id));
  void saveState();
  ctx.render();
  offerUndo(`${period.label || "Vertragszeitraum"} entfernt`, before, () => ctx.render());
}

function addContract(ctx: SettingsContext): void {
  const added = store.command(ops.addContractPeriod());
  void saveState();
  ctx.render();
  if (!added.validFrom && contracts().length > 1) {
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
