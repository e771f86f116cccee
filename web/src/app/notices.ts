// The three important notices the user must confirm once per machine, and their seen record.

import { seenNoticesSlot } from "./vault.js";

export interface SystemNotice {
  id: string;
  title: string;
  paragraphs: string[];
}

export const SYSTEM_NOTICES: readonly SystemNotice[] = [
  {
    id: "private-app-v1",
    title: "Private Anwendung",
    paragraphs: [
      "Arvelo ist keine Anwendung der Stiftung Aulenfeld-Brenn.",
      "Arvelo ist eine privat entwickelte Anwendung zur persönlichen Kontrolle der eigenen Arbeitszeit und Abrechnung, zur strukturierten Beobachtung sowie zur privaten Selbstreflexion.",
      "Sie ist kein offizielles Produkt, kein freigegebenes Arbeitsmittel und kein Abrechnungssystem der Stiftung Aulenfeld-Brenn.",
      "Die Stiftung Aulenfeld-Brenn ist weder Anbieterin noch Herausgeberin, Entwicklerin oder Supportstelle dieser Anwendung.",
    ],
  },
  {
    id: "no-clear-names-v1",
    title: "Keine Klarnamen verwenden",
    paragraphs: [
      "Verwenden Sie für betreute Kinder ausschließlich neutrale Bezeichnungen oder Pseudonyme.",
      "Keine Klarnamen verwenden.",
      "Speichern Sie keine dienstlichen oder personenbezogenen Informationen, deren lokale Speicherung auf dem privaten Gerät nach den für Sie geltenden betrieblichen Vorgaben nicht zulässig ist.",
      "Beachten Sie die für Sie geltenden Datenschutz- und BYOD-Vorgaben.",
    ],
  },
  {
    id: "personal-control-v1",
    title: "Keine offizielle Arbeitszeiterfassung",
    paragraphs: [
      "Arvelo dient ausschließlich der persönlichen Kontrolle.",
      "Die Anwendung ersetzt weder die offizielle Arbeitszeiterfassung noch die Lohn- oder Gehaltsabrechnung oder verbindliche Auskünfte des Arbeitgebers.",
      "Maßgeblich bleiben die jeweils geltenden Regelungen und offiziellen Abrechnungen des Arbeitgebers.",
    ],
  },
];

export type SeenRecord = Record<string, unknown>;

// Not valid JSON, or JSON that is no object, reads as nothing seen.
export function parseSeenRecord(text: string | null): SeenRecord {
  if (text === null) return {};
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as SeenRecord) : {};
  } catch {
    return {};
  }
}

export function readSystemNoticeState(): SeenRecord {
  return parseSeenRecord(seenNoticesSlot.read());
}

export function openSystemNotices(seen: SeenRecord = readSystemNoticeState()): SystemNotice[] {
  return SYSTEM_NOTICES.filter((notice) => {
    const value = seen[notice.id];
    return value === undefined || value === null || value === "";
  });
}

export function hasOpenSystemNotices(seen?: SeenRecord): boolean {
  return openSystemNotices(seen).length > 0;
}

// Writes the confirmation time; answers whether the id was one of the notices.
export function recordNoticeSeen(id: string, at: Date): boolean {
  if (!SYSTEM_NOTICES.some((notice) => notice.id === id)) return false;
  const seen = parseSeenRecord(seenNoticesSlot.read());
  seen[id] = at.toISOString();
  seenNoticesSlot.write(JSON.stringify(seen));
  return true;
}
