// How the fields read what German users type: a decimal comma, dates as day.month.year, times as "8" or
// "13.40". The browser's own number, date and time controls follow the machine's locale instead ("19,5"
// became 195 in one browser and 0 in another), so every typed value goes through these readers.

export type Reading<T> = { ok: true; value: T } | { ok: false; message: string };

export const NUMBER_MESSAGE = "Bitte eine Zahl wie 19,5 eingeben.";
export const DATE_MESSAGE = "Bitte ein Datum wie 01.09.2026 eingeben.";
export const TIME_MESSAGE = "Bitte eine Uhrzeit wie 8, 13.40 oder 13:40 eingeben.";

// One decimal separator, comma or point, and no thousands separator. A point before exactly three digits
// ("1.000") is how Germans write a thousand, so it is refused rather than read as 1.
const NUMBER = /^([+\-\u2212]?)(\d*)(?:([.,])(\d*))?$/;

// A number as typed, or null. Empty text is not a number: the fields decide what empty means.
export function readGermanNumber(text: string): number | null {
  const match = NUMBER.exec(text.trim());
  if (!match) return null;
  const [, sign, whole = "", separator, fraction = ""] = match;
  if (whole === "" && fraction === "") return null;
  if (separator === "." && fraction.length === 3 && whole !== "" && whole !== "0") return null;
  const value = Number(`${whole || "0"}.${fraction || "0"}`);
  if (!Number.isFinite(value)) return null;
  return sign === "-" || sign === "\u2212" ? -value : value;
}

// "19,5", "-4,5", "27": the form the program shows its figures in.
export function formatGermanNumber(value: unknown): string {
  if (typeof value === "number" && Number.isFinite(value)) return String(value).replace(".", ",");
  if (typeof value === "string") {
    const read = value.trim() === "" ? null : readGermanNumber(value);
    return read === null ? value : formatGermanNumber(read);
  }
  return "";
}

function isoOf(year: number, month: number, day: number): string | null {
  if (month < 1 || month > 12 || day < 1 || year < 1000 || year > 9999) return null;
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return `${String(year).padStart(4, "0")}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

// "1.9.2026", "01.09.2026", "1.9.26" and "2026-09-01" as the ISO date, or null; empty text gives "".
export function readGermanDate(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const german = /^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$/.exec(trimmed);
  if (german) {
    const year = german[3]!.length === 2 ? 2000 + Number(german[3]) : Number(german[3]);
    return isoOf(year, Number(german[2]), Number(german[1]));
  }
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimmed);
  return iso ? isoOf(Number(iso[1]), Number(iso[2]), Number(iso[3])) : null;
}

// An ISO date as "01.09.2026"; anything else as it stands.
export function formatGermanDate(value: unknown): string {
  if (typeof value !== "string") return "";
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  return iso ? `${iso[3]}.${iso[2]}.${iso[1]}` : value;
}

// "8", "08", "8:05", "13.40", "1340", "830" as HH:MM, or null; empty text gives "". Minutes always take two
// digits, so "8:5" is refused rather than guessed.
export function readTimeOfDay(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const match = /^(\d{1,2})(?:[:.]?(\d{2}))?$/.exec(trimmed);
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2] ?? "0");
  if (hours > 23 || minutes > 59) return null;
  return `${String(hours).padStart(2, "0")}:${String(minutes).padStart(2, "0")}`;
}

export interface NumberRules {
  // What an emptied field means; without it an empty field is refused.
  empty?: number;
  // A limit beyond which a value is a typing error, with the message that names it.
  max?: { value: number; message: string };
  // The example the refusal names ("19,5" unless given).
  example?: string;
}

export function readNumberText(text: string, rules: NumberRules = {}): Reading<number> {
  const message = rules.example ? `Bitte eine Zahl wie ${rules.example} eingeben.` : NUMBER_MESSAGE;
  const value = text.trim() === "" ? (rules.empty ?? null) : readGermanNumber(text);
  if (value === null) return { ok: false, message };
  if (rules.max && value > rules.max.value) return { ok: false, message: rules.max.message };
  return { ok: true, value };
}

export function readDateText(text: string): Reading<string> {
  const value = readGermanDate(text);
  return value === null ? { ok: false, message: DATE_MESSAGE } : { ok: true, value };
}

/** A count with its noun: "1 Warnung", "2 Warnungen", "0 Einträge", "1,5 Tage". */
export function countText(count: number, singular: string, plural: string): string {
  return `${formatGermanNumber(count)} ${count === 1 ? singular : plural}`;
}
