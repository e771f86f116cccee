// The built-in help, info and legal texts as plain data; the help, info, licence and print views draw them.

import { APP_VERSION } from "../version.js";
import { SHORTCUTS } from "./keys.js";

export interface CaseCard {
  title: string;
  when: string;
  entry: string;
  calculation: string;
  note: string;
}

export interface TermsSection {
  title: string;
  paragraphs: string[];
}

export type HelpSection =
  | { title: string; kind: "workflow"; intro?: string; steps: string[] }
  | { title: string; kind: "cases"; cards: CaseCard[] }
  | { title: string; kind: "list"; items: string[] }
  | { title: string; kind: "terms"; terms: TermsSection[] };

/** One tab of the help or info view; `sections` are section titles in the tab's order. */
export interface HelpTopic {
  key: string;
  title: string;
  description: string;
  sections: string[];
}

export const LEGAL_TEXT_DATE = "29.08.2026";
export const TERMS_OF_USE_TITLE = "Nutzungsbedingungen für Arvelo";
export const BYOD_SEPARATION_TEXT =
  "Arvelo ist eine privat entwickelte Anwendung zur persönlichen Kontrolle der eigenen Arbeitszeit und Abrechnung, zur strukturierten Beobachtung sowie zur privaten Selbstreflexion. Sie ist kein offizielles Produkt, kein freigegebenes Arbeitsmittel und kein Bestandteil des BYOD-Konzepts der Stiftung Aulenfeld-Brenn.";
export const EMPLOYER_SUPPORT_TEXT =
  "Die Stiftung Aulenfeld-Brenn ist weder Anbieterin noch Entwicklerin noch Supportstelle von Arvelo.";

// Placeholders from reserved example domains until the release package names the real provider;
// every contact line below reads from here so that one change updates them all.
export const PROVIDER: { name: string; address: string; email: string; support: string } = {
  name: "Arvelo (privates Projekt)",
  address: "Anschrift wird mit dem Release-Paket angegeben",
  email: "kontakt@arvelo.example",
  support: "support@arvelo.example",
};

export const OPEN_SOURCE_LICENSE_OVERVIEW: readonly string[] = [
  "GTK 4 und WebKitGTK",
  "C++20",
  "JSON for Modern C++ (nlohmann/json)",
];

const STAND = `Stand: ${LEGAL_TEXT_DATE}`;

// Also shipped as the installer's plain text, hence no typographic quotes or dashes.
const TERMS: TermsSection[] = [
  {
    title: "1. Geltungsbereich und Anbieter",
    paragraphs: [
      "Diese Nutzungsbedingungen gelten für die Nutzung der Desktop-Anwendung Arvelo in allen Versionen.",
      `Anbieter von Arvelo ist ${PROVIDER.name}, ${PROVIDER.address}. Kontakt: ${PROVIDER.email}.`,
      `Arvelo wird privat entwickelt und unentgeltlich bereitgestellt. ${EMPLOYER_SUPPORT_TEXT}`,
      "Mit der Installation oder Nutzung von Arvelo erklären sich Nutzerinnen und Nutzer mit diesen Nutzungsbedingungen einverstanden.",
    ],
  },
  {
    title: "2. Nutzungsrecht",
    paragraphs: [
      "Der Anbieter räumt Nutzerinnen und Nutzern das unentgeltliche, einfache und nicht übertragbare Recht ein, Arvelo auf eigenen Geräten für die in Abschnitt 3 genannten Zwecke zu installieren und zu nutzen.",
      "Das Nutzungsrecht kann nicht an Dritte übertragen werden. Rechte aus den Lizenzen der enthaltenen Open-Source-Komponenten bleiben davon unberührt (Abschnitt 9).",
    ],
  },
  {
    title: "3. Zweck der Anwendung",
    paragraphs: [
      "Arvelo dient ausschließlich der privaten Kontrolle und Dokumentation der eigenen Arbeitszeit und Abrechnung, der strukturierten pädagogischen Beobachtung und der privaten, strukturierten Selbstreflexion.",
      "Die Beobachtungsbögen sind keine Diagnose. Arvelo nimmt keine automatische Interpretation der Eingaben vor.",
      "Die Bögen der Selbstreflexion sind keine medizinische oder psychologische Diagnose, keine Bewertung der Gesundheit und keine Empfehlung.",
      "Arvelo ersetzt weder die offizielle Arbeitszeiterfassung noch die Lohn- oder Gehaltsabrechnung des Arbeitgebers, verbindliche Auskünfte, Betriebsvereinbarungen, Arbeitsverträge, gesetzliche Regelungen oder eine Beratung.",
      "Für die tatsächliche Abrechnung sind allein die Unterlagen und Regelungen des Arbeitgebers maßgeblich.",
    ],
  },
  {
    title: "4. Berechnungsgrundlagen",
    paragraphs: [
      "Arvelo berechnet Arbeitszeiten, Salden und Urlaubstage nach den Regeln, die in der Anwendung unter Hilfe und Info dokumentiert sind.",
      "Trotz sorgfältiger Umsetzung können Fehler in den Berechnungen nicht ausgeschlossen werden.",
      "Nutzerinnen und Nutzer müssen die Ergebnisse selbst auf Plausibilität prüfen.",
      "Änderungen von Betriebsvereinbarungen, Verträgen, Gesetzen oder Abrechnungsregeln werden nicht automatisch berücksichtigt.",
    ],
  },
  {
    title: "5. Personenbezogene und dienstliche Daten",
    paragraphs: [
      "Arvelo ist kein Bestandteil der BYOD- oder Microsoft-365-Umgebung des Arbeitgebers.",
      "Nutzerinnen und Nutzer prüfen selbst, welche Daten sie nach den für sie geltenden Vorgaben ihres Arbeitgebers auf einem privaten Gerät verarbeiten dürfen.",
      "Klarnamen betreuter Kinder oder anderer betreuter Personen dürfen nicht eingegeben werden.",
      "Für betreute Kinder sind ausschließlich neutrale Kürzel oder Pseudonyme zu verwenden.",
      "Es sollen nur Daten gespeichert werden, die für die persönliche Kontrolle tatsächlich erforderlich sind.",
      "Arbeitszeitdaten, die gespeichert werden dürfen: Stammdaten, Vertragszeiträume, Stundenpläne, Zeiteinträge, Abwesenheiten, Tätigkeiten und kurze sachliche Notizen.",
      "Daten pädagogischer Erhebungen, die gespeichert werden dürfen: Beobachtungsbögen, Schülerperspektiven und Umfeldanalysen unter Pseudonym mit sachlichen, beobachtungsbezogenen Notizen.",
      "Daten der Selbstreflexion, die gespeichert werden dürfen: eigene Einschätzungen und Notizen der Nutzerin oder des Nutzers zum eigenen Berufsalltag.",
    ],
  },
  {
    title: "6. Weitergabe von Daten",
    paragraphs: [
      "Arvelo ist als lokale Anwendung konzipiert; die Daten bleiben auf dem Gerät der Nutzerin oder des Nutzers.",
      "Daten werden nicht automatisch an den Anbieter, den Arbeitgeber oder Dritte übertragen.",
    ],
  },
  {
    title: "7. Updates und Support",
    paragraphs: [
      "Es besteht kein Anspruch auf Updates, neue Funktionen, Fehlerbehebungen, Weiterentwicklung oder bestimmte Supportzeiten.",
      `Support wird im Rahmen der verfügbaren Möglichkeiten über den Supportkontakt des Anbieters geleistet: ${PROVIDER.support}.`,
    ],
  },
  {
    title: "8. Haftung",
    paragraphs: [
      "Arvelo ist ein privates Kontroll- und Dokumentationswerkzeug.",
      "Ergebnisse sind auf Plausibilität zu prüfen und dürfen offizielle Daten des Arbeitgebers oder eine verbindliche Abrechnung nicht ungeprüft ersetzen.",
      "Die Haftung des Anbieters ist beschränkt, soweit dies gesetzlich zulässig ist.",
      "Zwingende gesetzliche Haftungsvorschriften bleiben unberührt.",
    ],
  },
  {
    title: "9. Drittanbieter",
    paragraphs: [
      "Arvelo enthält Softwarebestandteile anderer Anbieter, insbesondere Open-Source-Komponenten.",
      "Für diese Bestandteile gelten deren Lizenzbedingungen und die Hinweise der jeweiligen Rechteinhaber; die Lizenzinformationen werden mit der Anwendung ausgeliefert.",
      "Diese Nutzungsbedingungen schränken Rechte, die durch diese Lizenzen eingeräumt werden, nicht ein.",
    ],
  },
];

export const TERMS_OF_USE_SECTIONS: readonly TermsSection[] = TERMS;

const CASE_CARDS: CaseCard[] = [
  {
    title: "Schüler krank oder SbA ganzer Tag",
    when: "Das betreute Kind fehlt den ganzen Tag (Schüler krank) oder die Schulassistenz fällt aus schulischen Gründen aus (SbA).",
    entry: "Über „+ Abwesenheit“ „Schüler krank“ oder „SbA“ ohne Uhrzeit eintragen. Der unveränderte automatische Schulassistenz-Eintrag des Tages wird dabei ersetzt; stehen dort Einträge, die du geändert hast, fragt Arvelo, ob sie ersetzt werden sollen.",
    calculation: "Gutgeschrieben wird die Planzeit des Tages aus dem Stundenplan (Ausfallzeitprinzip). Sie erscheint zusätzlich als Ausfall SK/SbA.",
    note: "Nur an Tagen mit Planzeit sinnvoll; ohne geplante Schulassistenz erscheint ein Hinweis. Springst du stattdessen bei einem anderen Kind ein, trage zusätzlich „Vertretung“ mit Von und Bis ein: Dann zählt die längere Zeit, Planzeit oder Vertretung, nicht beide zusammen.",
  },
  {
    title: "Schüler wird während des Tages krank",
    when: "Das Kind geht im Laufe des Schultags nach Hause oder die Begleitung endet aus schulischen Gründen früher als geplant.",
    entry: "Ändere die Zuordnung des automatischen Schulassistenz-Eintrags auf „Abw. Schul-Schülerbedingt“ (die Zeiten bleiben stehen) und setze „Bis“ auf das tatsächliche Ende.",
    calculation: "Es zählt mindestens die Planzeit des Tages. Die nicht geleistete Zeit bis zum Planende wird als schulbedingter Ausfall ausgewiesen (Ausfall 1 in der Jahresauswertung).",
    note: "Nicht „Abweichung IA-bedingt“ wählen: Diese Zuordnung ist für Abweichungen aus eigenen Gründen und zählt nur die tatsächliche Zeit.",
  },
  {
    title: "Abweichung durch Mitarbeiter",
    when: "Du beginnst später oder gehst früher aus eigenen Gründen, zum Beispiel wegen eines Arzttermins.",
    entry: "Ändere die Zuordnung des automatischen Schulassistenz-Eintrags auf „Abweichung IA-bedingt“ und trage Von und Bis der tatsächlich geleisteten Zeit ein; die Zeiten werden beim Wechsel geleert.",
    calculation: "Nur die tatsächliche Zeit zählt, abzüglich der gesetzlichen Pause; die Planzeit wird an diesem Tag nicht gutgeschrieben. Weitere Tätigkeiten wie DB kommen hinzu.",
    note: "Ohne vollständige Von/Bis-Zeit zählt der Eintrag 0 Stunden und es erscheint ein Fehler. Die Differenz zur Planzeit wirkt auf deinen Saldo.",
  },
  {
    title: "Krank während Schulzeit",
    when: "Du bist an einem Schultag oder an einem regelmäßigen Arbeitstag außerhalb der Ferien krank.",
    entry: "Über „+ Abwesenheit“ „Krank“ ohne Uhrzeit eintragen. Der unveränderte automatische Schulassistenz-Eintrag des Tages wird dabei ersetzt; stehen dort Einträge, die du geändert hast, fragt Arvelo, ob sie ersetzt werden sollen.",
    calculation: "Gutgeschrieben wird die Planzeit des Tages; an einem regelmäßigen Arbeitstag ohne Planzeit die tägliche Vertragszeit (Wochenstunden geteilt durch Arbeitstage pro Woche).",
    note: "Krank und tatsächliche Arbeitszeit am selben Tag ergeben einen Fehler; bis zur Korrektur wird nur die Abwesenheit gutgeschrieben.",
  },
  {
    title: "Eigenes Kind krank",
    when: "Dein eigenes Kind ist krank und du bleibst deshalb zu Hause.",
    entry: "Über „+ Abwesenheit“ „eigenes Kind krank“ ohne Uhrzeit eintragen. Der unveränderte automatische Schulassistenz-Eintrag des Tages wird dabei ersetzt; stehen dort Einträge, die du geändert hast, fragt Arvelo, ob sie ersetzt werden sollen.",
    calculation: "Wie bei eigener Krankheit: die Planzeit des Tages, an einem regelmäßigen Arbeitstag ohne Planzeit die tägliche Vertragszeit, an einem Ferientag nichts.",
    note: "„eigenes Kind krank“ und „Kind krank“ bedeuten dasselbe. Gemeint ist dein eigenes Kind; fehlt das betreute Kind, ist „Schüler krank“ richtig.",
  },
  {
    title: "Krank in Ferien oder Urlaub",
    when: "Du wirst während der Schulferien oder während eines eingetragenen Urlaubs krank.",
    entry: "Ändere an den Krankheitstagen die Zuordnung „Urlaub“ auf „Krank“ oder trage „Krank“ ein. Lass nicht beides stehen: Zwei ganztägige Abwesenheiten am selben Tag sind ein Fehler.",
    calculation: "Ein Krankheitstag zählt nicht als Urlaubstag. An einem Ferientag gibt es für „Krank“ keine Gutschrift; an einem Schultag zählt die Planzeit, an einem Arbeitstag ohne Planzeit außerhalb der Ferien die tägliche Vertragszeit.",
    note: "Der Urlaub muss nachgeholt werden. Trifft es einen nach der Betriebsvereinbarung erwarteten Urlaubstag, rückt der nächste Ferientag des Blocks nach und wird als erwartet gemeldet, bis du dort „Urlaub“ einträgst.",
  },
  {
    title: "Vorgegebener Urlaub",
    when: "Urlaub zu Beginn der Ferien nach der Betriebsvereinbarung: Herbst, Weihnachten und Ostern je 5 Tage, der Restanspruch in den Sommerferien.",
    entry: "Im Monatsplan „Urlaub nach Betriebsvereinbarung eintragen“ oder in der Übersicht im Bereich „Urlaub nach Betriebsvereinbarung“ „… fehlende Tage eintragen“ wählen; einzelne Tage über „+ Abwesenheit“ „Urlaub“.",
    calculation: "Jeder Urlaubstag auf einem regelmäßigen Arbeitstag zählt die tägliche Vertragszeit im Soll und im Ist; der Saldo des Tages bleibt damit unverändert.",
    note: "Wochenenden und Feiertage (auch 24.12. und 31.12.) sind keine Urlaubstage. Ein regelmäßiger Arbeitstag in den Ferien ohne Eintrag zählt nur im Soll und senkt deinen Saldo. Tage, die schon einen Eintrag haben, füllt die Automatik nicht.",
  },
  {
    title: "Flexibler Urlaub, Sonderurlaub, Regeneration",
    when: "Urlaub außerhalb der vorgegebenen Ferienblöcke, Sonderurlaub oder ein Regenerationstag.",
    entry: "Über „+ Abwesenheit“ „Urlaub flexibel“, „Sonderurlaub“ oder „Regenerationstag“ ohne Uhrzeit eintragen.",
    calculation: "Jeder dieser Tage zählt auf einem regelmäßigen Arbeitstag die tägliche Vertragszeit. Flexibler Urlaub wird auf den Urlaubsanspruch angerechnet und verringert die Tage, die die Betriebsvereinbarung für die Ferien plant; Sonderurlaub und Regeneration werden getrennt gezählt.",
    note: "Mehr als zwei flexible Urlaubstage außerhalb der Ferien ergeben ab dem dritten Tag einen BV-Hinweis. Auf Wochenenden und Feiertagen wird nichts gutgeschrieben.",
  },
  {
    title: "Klassenfahrt",
    when: "Du begleitest eine Klassenfahrt.",
    entry: "Über „+ Weitere Tätigkeit“ „Klassenfahrt“ eintragen, ohne Uhrzeit oder mit vollständiger Von/Bis-Zeit; für Nächte „Übernachtung“, für den Reisetag mit tatsächlicher Zeit „Klassenfahrt Abreise“. Schulassistenz-Einträge des Tages werden bei „Klassenfahrt“ und „Übernachtung“ entfernt; „Klassenfahrt Abreise“ ersetzt den unveränderten automatischen Schulassistenz-Eintrag des Tages.",
    calculation: "„Klassenfahrt“ ohne Uhrzeit zählt 12 Stunden, mit Von/Bis die tatsächliche Zeit, höchstens 12 Stunden. „Übernachtung“ zählt immer 12 Stunden. „Klassenfahrt Abreise“ zählt die tatsächliche Zeit anstelle der Planzeit. Keiner dieser Einträge bekommt einen automatischen Pausenabzug.",
    note: "Weitere Arbeitszeit an einem Tag mit „Klassenfahrt“ oder „Übernachtung“ wird nicht zusätzlich gezählt und ergibt einen Fehler. Liegt die Fahrt über der Planzeit, erscheint der BV-Hinweis, Plusstunden ggf. im Folgemonat auszuzahlen; ausgezahlte Stunden trägst du unter „ausbezahlte Plusstunden“ ein.",
  },
  {
    title: "Schulveranstaltung während Schulzeit",
    when: "Eine Schulveranstaltung wie Ausflug, Projekttag oder Sportfest liegt in deiner geplanten Schulzeit und du begleitest das Kind.",
    entry: "Der automatische Schulassistenz-Eintrag bleibt stehen. Beginnt oder endet der Tag aus schulischen Gründen anders als geplant, trage die Zeit außerhalb der Planzeit zusätzlich als „Abw. Schul-Schülerbedingt“ ein, zum Beispiel 13:00-15:00, wenn der Tag statt um 13:00 erst um 15:00 endet.",
    calculation: "Es zählt mindestens die Planzeit. Verlängert die Veranstaltung den Schultag, zählt die ganze Spanne vom frühesten Beginn bis zum spätesten Ende abzüglich der gesetzlichen Pause; Lücken innerhalb der Spanne zählen als Arbeitszeit.",
    note: "„Schulveranstaltung“ ist für Zeit außerhalb der Planzeit gedacht. Zeit, die in der Planzeit liegt, wird ohnehin nur einmal gezählt.",
  },
  {
    title: "Schulveranstaltung außerhalb Schulzeit",
    when: "Eine Schulveranstaltung liegt außerhalb deiner geplanten Zeit, zum Beispiel ein Elternabend oder ein Schulfest am Nachmittag.",
    entry: "Über „+ Weitere Tätigkeit“ „Schulveranstaltung“ mit Von und Bis eintragen und kurz unter „Tätigkeit“ beschreiben.",
    calculation: "Die tatsächliche Zeit kommt zur Planzeit hinzu; Überschneidungen mit der Planzeit zählen nur einmal. Die gesetzliche Pause wird für den ganzen Tag gemeinsam berechnet.",
    note: "Ohne vollständige Von/Bis-Zeit werden 0 Stunden angerechnet (Fehler). Zeiten vor 06:00 oder nach 19:00 ergeben einen BV-Hinweis.",
  },
  {
    title: "Fortbildung",
    when: "Du nimmst an einer Fortbildung teil.",
    entry: "Über „+ Weitere Tätigkeit“ „Fortbildung“ mit Von und Bis eintragen. Fällt die Schulassistenz deshalb aus, löschst du den automatischen Schulassistenz-Eintrag des Tages oder änderst ihn auf „Fortbildung“ und trägst dort Von und Bis ein, statt eine zweite Fortbildung anzulegen.",
    calculation: "Steht an dem Tag nur die Fortbildung, ersetzt ihre tatsächliche Zeit die Planzeit, auch wenn sie kürzer ist. Neben Schulassistenz zählt sie als zusätzliche Arbeitszeit; Zeit innerhalb der Planzeit wird nur einmal gezählt.",
    note: "Findet die Fortbildung zusätzlich zur Schulassistenz statt, bleibt der Schulassistenz-Eintrag stehen. Ohne Von/Bis werden 0 Stunden angerechnet (Fehler).",
  },
  {
    title: "DB, HPG, Fahrzeit, Sonstiges",
    when: "Dienstbesprechung (DB), Hilfeplangespräch (HPG), Fahrzeit zwischen Einsatzorten, Verfügungsstunden oder sonstige Arbeit.",
    entry: "Über „+ Weitere Tätigkeit“ die passende Zuordnung („DB“, „HPG“, „Fahrzeiten“, „Verfügungsstd./Transferz.“ oder „Sonstiges“) mit Von und Bis eintragen. Bei Fahrzeiten eine kurze Begründung in „Notiz“ oder „Tätigkeit“ ergänzen.",
    calculation: "Die tatsächliche Zeit kommt zur Planzeit hinzu; Zeit, die in der Planzeit liegt, zählt nur einmal. Die gesetzliche Pause gilt für den ganzen Tag; fehlende Pausenminuten werden beim spätesten Eintrag abgezogen.",
    note: "Fahrzeit ohne kurze Begründung oder Mehrweg-Hinweis ergibt einen BV-Hinweis. Ohne vollständige Von/Bis-Zeit werden 0 Stunden angerechnet (Fehler).",
  },
];

const SECTIONS: HelpSection[] = [
  {
    title: "Schnellstart",
    kind: "workflow",
    intro: "Diese Schritte ersetzen den Excel-Ablauf mit OneDrive und Tabellenblättern.",
    steps: [
      "Beim ersten Start ein Passwort mit mindestens 8 Zeichen festlegen und die App damit entsperren.",
      "In den Stammdaten Name, Standard-Vertragsstunden, Arbeitstage und Urlaubsanspruch prüfen.",
      "Unter „Betreute Kinder“ jedes betreute Kind mit einem neutralen Kürzel oder Pseudonym anlegen, nie mit dem echten Namen.",
      "Unter „Vertragsstunden“ die Vertragszeiträume mit „gültig von“, Stunden/Woche und Arbeitstagen eintragen; „gültig bis“ darf leer bleiben.",
      "Im Stundenplan je Kind die Schulzeiten der geraden und ungeraden Woche mit Vorlauf und Nachlauf eintragen.",
      "Im Monatsplan mit „Schulassistenz vorschlagen“ die erwarteten Schultage aus dem Stundenplan für das ganze Schuljahr eintragen lassen.",
      "Den Monat Tag für Tag prüfen und nur Abweichungen ergänzen oder ändern.",
      "Warnungen klären, bevor du einen Monat sperrst oder exportierst.",
      "Optional unter „Mitarbeiter-Reflexion“ eine Selbstreflexion festhalten.",
      "Unter „Export“ die PDF-Ausgaben erstellen.",
    ],
  },
  {
    title: "Stammdaten einrichten",
    kind: "workflow",
    intro: "Die Stammdaten fließen in jeden Monat ein: Sollzeit, Urlaub und Gutschriften für Abwesenheiten werden daraus berechnet.",
    steps: [
      "Öffne in der Navigation „Stammdaten“.",
      "Trage Vorname und Nachname ein; sie erscheinen im Kopf der Ausdrucke.",
      "Lege die Standard-Vertragsstunden, die Arbeitstage für Sollzeit und Urlaub (Mo bis Fr ankreuzen; „Arbeitstage/Woche“ zählt sich daraus selbst) und den Urlaubsanspruch in Tagen fest.",
      "Fülle den Startsaldo nur aus, wenn du einen Saldo aus der Zeit vor Arvelo übernimmst; sonst bleibt er 0.",
      "Lege unter „Betreute Kinder“ jedes Kind mit einem neutralen Kürzel oder Pseudonym an.",
      "Lege unter „Vertragsstunden“ mindestens einen Vertragszeitraum mit „gültig von“ und Stunden/Woche an.",
      "Aktiviere unter „Schuljahre und Ferienkalender“ die benötigten Schuljahre und importiere für Schuljahre ohne eingebauten Kalender einen vollständigen Ferien-iCal.",
    ],
  },
  {
    title: "Stundenplan einrichten und ändern",
    kind: "workflow",
    intro: "Ein Stundenplan kann mehrere Kinder und mehrere Gültigkeitszeiträume enthalten. Aus ihm berechnet Arvelo für jeden Tag die Planzeit.",
    steps: [
      "Stelle unter „Zeugnisausgabe“ die Uhrzeit ein, zu der an Zeugnistagen Schluss ist; die Zeugnistage selbst berechnet Arvelo.",
      "Trage je Kind Vorlauf und Nachlauf ein (je höchstens 15 Minuten); sie kommen an jedem geplanten Tag dieses Kindes hinzu.",
      "Fülle zuerst die gerade Woche aus.",
      "Trage in der ungeraden Woche nur die Tage ein, die anders sind.",
      "Ein Tag, der in einer Woche leer bleibt, übernimmt die Zeit desselben Wochentags aus der anderen Woche („wie andere Woche“); schulfrei ist er nur, wenn er in beiden Wochen leer ist.",
      "Ändert sich der Stundenplan, lege mit „Zeitraum hinzufügen“ einen neuen Zeitraum an; er wird oben eingefügt.",
      "Setze beim alten Zeitraum „gültig bis“ und beim neuen „gültig von“, sodass sich die Zeiträume nicht überschneiden.",
      "Überschneiden sich die Zeiten zweier Kinder, zeigt der Stundenplan „Konflikt“; die gemeinsame Zeit wird trotzdem nie doppelt gezählt.",
    ],
  },
  {
    title: "Monat bearbeiten",
    kind: "workflow",
    intro: "Ein Tag kann mehrere Einträge haben, zum Beispiel Schulassistenz und danach eine Dienstbesprechung. Arvelo rechnet alle Einträge eines Tages zu einer Tagesgutschrift zusammen.",
    steps: [
      "Wähle oben in der Werkzeugleiste den Monat.",
      "Lass mit „Schulassistenz vorschlagen“ die Schultage aus dem Stundenplan eintragen.",
      "Trage mit „Urlaub nach Betriebsvereinbarung eintragen“ den erwarteten Urlaub am Ferienbeginn ein.",
      "An Tagen ohne Abweichung ist danach nichts weiter zu tun.",
      "Zusätzliche Zeiten trägst du mit „+ Assistenz“, „+ Abwesenheit“ oder „+ Weitere Tätigkeit“ ein.",
      "Wähle zuerst die Zuordnung und trage danach Von und Bis ein, denn ein Wechsel der Zuordnung kann die Zeiten leeren.",
      "Notiere Gründe kurz in „Tätigkeit“ oder „Notiz“, zum Beispiel bei Fahrzeiten.",
      "Prüfe vor dem Export die Warnungen des Monats.",
    ],
  },
  {
    title: "Monatsblatt und Übersicht prüfen",
    kind: "workflow",
    intro: "Das Monatsblatt zeigt den Monat in der Form des Stundennachweises, wie er zur Abrechnung abgegeben wird.",
    steps: [
      "Wechsle im Monatsplan auf den Reiter „Monatsblatt“.",
      "Prüfe den Kopf: Name, Bezeichnung/Pseudonym, vertragliche Stunden pro Woche und Arbeitstage pro Woche.",
      "Prüfe die Summen: Soll-Stunden, Ist-Stunden, ausbezahlte Plusstunden, Stundensaldo und Stundensaldo gesamt.",
      "Für Korrekturen wechselst du zurück auf den Reiter „Bearbeiten“.",
      "Unter „Export“ erstellst du das Monatsblatt vollständig als „Monatsnachweis“ oder ohne Tageszeilen als „Monatsnachweis kompakt“.",
    ],
  },
  {
    title: "Typische Fälle eintragen",
    kind: "cases",
    cards: CASE_CARDS,
  },
  {
    title: "Zweck der App",
    kind: "list",
    items: [
      "Arvelo dient der privaten Kontrolle der eigenen Arbeitszeit, der Urlaubsplanung und dem Blick auf den Jahressaldo; dazu kommen neutrale Beobachtungsbögen.",
      "Arvelo ersetzt nicht die offizielle Abrechnung des Arbeitgebers.",
      "Gerechnet wird nach der früheren Excel-Tabelle und der Betriebsvereinbarung, mit einer eigenen Pausenlogik je Tag.",
    ],
  },
  {
    title: "Quellen",
    kind: "list",
    items: [
      "Betriebsvereinbarung BV_2023-04, Anlage 9 (Schulassistenz): Urlaub am Ferienanfang, regelmäßiger Rahmen 06:00-19:00, Fahrzeiten und Klassenfahrten.",
      "Die frühere Excel-Tabelle dient als fachliche Referenz für Aufbau und Rechenweg des Monatsnachweises.",
      "Maßgeblich bleibt immer die offizielle Abrechnung des Arbeitgebers.",
    ],
  },
  {
    title: "Grunddaten",
    kind: "list",
    items: [
      "In den Stammdaten stehen Name, Standard-Vertragsstunden, Arbeitstage für Sollzeit und Urlaub, Urlaubsanspruch und Startsaldo; betreute Kinder werden nur mit Kürzel oder Pseudonym erfasst.",
      "Vertragsstunden und Arbeitstage gelten je Vertragszeitraum. Ein Arbeitstag ist Wochenstunden geteilt durch Arbeitstage pro Woche wert, zum Beispiel 27 Stunden bei Mo bis Fr = 5,40 h.",
      "Vor dem ersten Vertragsbeginn gibt es keine Sollzeit. In Lücken zwischen Vertragszeiträumen und nach dem letzten gilt der zuletzt beendete Vertrag weiter, dazu erscheint ein Fehler. Gibt es gar keinen Vertragszeitraum, gelten die Standardwerte der Stammdaten.",
    ],
  },
  {
    title: "Stundenplan und Planzeit",
    kind: "list",
    items: [
      "Der Stundenplan gilt je Kind und Zeitraum; jedes Kind hat eine gerade und eine ungerade Woche (nach der ISO-Kalenderwoche).",
      "Ein Tag, der in einer Woche leer ist, übernimmt die Zeit aus der anderen Woche; schulfrei ist er nur, wenn er in beiden Wochen leer ist.",
      "Plan- und Arbeitszeiten zählen nur im ausgewählten Schuljahr, das mit dem Ende der Sommerferien im folgenden Kalenderjahr endet. Neue Schultage nach diesen Sommerferien gehören schon zum nächsten Schuljahr.",
      "Einträge vor dem ersten Vertragsbeginn werden angezeigt, aber nicht angerechnet; dazu erscheint eine Warnung.",
      "Überschneiden sich die Zeiten zweier Kinder, erscheint ein Konflikthinweis; die gemeinsame Zeit zählt nur einmal.",
      "Vorlauf und Nachlauf (je höchstens 15 Minuten) werden vor dem Beginn und nach dem Ende angesetzt und zählen zur Schulassistenz.",
      "Planzeit = Stundenplanzeit plus geplante Abwesenheit (Urlaub, Regeneration und Sonderurlaub an Tagen ohne Stundenplanzeit). Die Planzeit wird angezeigt, der Saldo ergibt sich aber aus Ist minus Vertrag-Soll.",
    ],
  },
  {
    title: "Monatsnachweis",
    kind: "list",
    items: [
      "Pro Tag sind beliebig viele Einträge möglich.",
      "Aus allen Einträgen eines Tages entsteht die Tagessumme („Ist“); im Monatsblatt stehen die Stunden zusätzlich je Zuordnung.",
      "Wochenenden, Feiertage und Ferien sind farbig hinterlegt; die Legende steht über der Tagesliste.",
      "„Monat sperren“ friert alle Werte des Monats ein. Das geht erst nach Monatsende, der Reihe nach und nicht, solange Fehler offen sind.",
    ],
  },
  {
    title: "Pausenberechnung",
    kind: "list",
    items: [
      "Bei mehr als 6 Stunden Arbeitszeit am Tag sind mindestens 30 Minuten Pause nötig, bei mehr als 9 Stunden mindestens 45 Minuten.",
      "Lücken von mindestens 15 Minuten zwischen Einträgen zählen als Pause; kürzere Lücken zählen als Arbeitszeit.",
      "Eine Pause muss rechtzeitig liegen: Jeder zusammenhängende Arbeitsblock von mehr als 6 Stunden braucht seine eigene Pause, eine lange Lücke spät am Tag deckt einen früheren Block nicht ab.",
      "Abgezogen wird nur der fehlende Teil der Pause; Arvelo zieht ihn automatisch ab, zuerst beim spätesten Eintrag des Arbeitsblocks, in dem die Pause fehlt.",
      "Klassenfahrt, Klassenfahrt Abreise und Übernachtung bekommen keinen automatischen Pausenabzug.",
    ],
  },
  {
    title: "Betriebsvereinbarung Urlaub",
    kind: "list",
    items: [
      "Urlaub wird am Anfang der Ferien erwartet: Herbst 5 Tage, Weihnachten 5 Tage, Ostern 5 Tage, der Restanspruch in den Sommerferien. Flexibel genommene Urlaubstage verringern diesen Rest.",
      "Wochenenden und Feiertage sind keine Urlaubstage; gezählt werden nur deine regelmäßigen Arbeitstage.",
      "Wer im Urlaub krank wird, trägt „Krank“ ein: Der Tag zählt nicht als Urlaubstag, und statt eines erwarteten Urlaubstags wird der nächste Ferientag des Blocks erwartet.",
    ],
  },
  {
    title: "Betriebsvereinbarung Hinweise",
    kind: "list",
    items: [
      "Hinweise zur Betriebsvereinbarung erscheinen nur bei konkretem Anlass, also wenn ein Eintrag sie auslöst.",
      "Fahrzeiten brauchen eine kurze Begründung oder einen Mehrweg-Hinweis in „Notiz“ oder „Tätigkeit“.",
      "Der regelmäßige Rahmen 06:00-19:00 wird nur als Hinweis geprüft; Klassenfahrten sind davon ausgenommen.",
      "Plusstunden aus Klassenfahrten werden ggf. im Folgemonat ausgezahlt; trage sie dort unter „ausbezahlte Plusstunden“ ein, sie mindern den Saldo.",
      "Die Rundung auf die Viertelstunde betrifft nur die regelmäßige Wochenarbeitszeit; tägliche Zeiten werden minutengenau erfasst und berechnet.",
    ],
  },
  {
    title: "Warnungen und Fehler verstehen",
    kind: "list",
    items: [
      "Fehler blockieren das Sperren des Monats, zum Beispiel überschneidende Einträge, fehlende Von/Bis-Zeiten, ein fehlender Ferienkalender oder ein Tag ohne Vertragszeitraum.",
      "Warnungen markieren Situationen, die du prüfen solltest, etwa Planzeit ohne Eintrag oder Urlaub außerhalb der Ferien; sie blockieren nichts.",
      "Hinweise sind weniger kritisch. Viele lassen sich mit „gesehen“ quittieren und bleiben dann ausgeblendet, solange der Hinweis unverändert besteht; nicht jeder Hinweis der Betriebsvereinbarung ist quittierbar.",
      "Die Seite „Warnungen“ sammelt alle Punkte des Schuljahres mit Filtern; „öffnen“ springt direkt zum betroffenen Monat und Tag.",
      "Wirf vor einem PDF-Export einen Blick auf die Warnungsseite; der Export bleibt trotzdem immer möglich.",
    ],
  },
  {
    title: "Bewusste Unterschiede zur Excel",
    kind: "list",
    items: [
      "Arvelo beginnt mit dem Schuljahr 2026/2027; persönliche Altdaten aus der Excel werden nicht übernommen.",
      "Pausen werden je Tag über alle Einträge berechnet, nicht je Zeile.",
      "Dadurch können Tageswerte von der Excel abweichen: Zwei Einträge mit weniger als 15 Minuten Lücke zählen zusammen und können eine Pause auslösen, die einzeln keiner bräuchte; eine Lücke ab 15 Minuten zählt dagegen als Pause.",
      "Mehrere Kinder werden getrennt geführt; überschneidende Zeiten werden nicht doppelt gezählt.",
      "Fehlt das betreute Kind (Schüler krank, SbA), wird die Planzeit gutgeschrieben.",
      "Eigene Krankheit wird mit der Planzeit bewertet, an Arbeitstagen ohne Planzeit mit der täglichen Vertragszeit.",
      "Die Daten liegen verschlüsselt auf diesem Gerät; Backups stellen auch Passwort und Wiederherstellung wieder her.",
    ],
  },
  {
    title: "Zeugnistage und Schulkalender",
    kind: "list",
    items: [
      "Die Zeugnistage berechnet Arvelo selbst: der letzte Schultag vor den Halbjahresferien und der letzte Schultag vor den Sommerferien.",
      "Ferien und Feiertage gelten für Niedersachsen; der 24.12. und der 31.12. werden wie Feiertage als arbeitsfreie Tage behandelt.",
      "Aktivieren lassen sich die Schuljahre 2026/2027 bis 2040/2041.",
      "Eingebaut sind die Ferien bis zum Schuljahr 2029/2030. Spätere Schuljahre brauchen einen vollständigen Ferien-iCal; fehlt er, erscheint ein Fehler und Monate dieses Schuljahres lassen sich nicht sperren.",
      "Beim iCal-Import werden Termine als Ferien übernommen, die nach SUMMARY oder CATEGORIES als Ferien erkennbar sind (zum Beispiel „Herbstferien“). Andere Termine, die auf Schultage fallen (zum Beispiel „Tag nach Himmelfahrt“), zeigt der Import zur Auswahl: Angehakte Tage gelten im Schuljahr als unterrichtsfrei, alle anderen bleiben Schultage.",
      "Importierte Kalender lassen sich je Schuljahr mit „iCal löschen“ wieder entfernen.",
      "An Zeugnistagen endet die Planzeit zur eingestellten Uhrzeit der Zeugnisausgabe (Standard 10:40); Vorlauf und Nachlauf kommen wie sonst hinzu.",
    ],
  },
  {
    title: "Speicherung und Datenschutz",
    kind: "list",
    items: [
      "Beim ersten Start legst du ein Passwort mit mindestens 8 Zeichen fest.",
      "Alle Daten werden lokal auf diesem Gerät verschlüsselt gespeichert; jede Änderung wird kurz danach automatisch gespeichert.",
      "Gehen Passwort und eingerichtete Wiederherstellung verloren, sind die Daten endgültig verloren.",
      "Die Sicherheitseinstellungen findest du unter Stammdaten > Sicherheit und Wiederherstellung.",
      "Empfohlen ist ein Wiederherstellungsschlüssel: Er wird nur einmal angezeigt; notiere ihn oder drucke ihn aus.",
      "Zusätzlich kannst du drei eigene Sicherheitsfragen einrichten. Sie sind schwächer als der Schlüssel, weil Antworten erraten werden können, und ihr Fragetext wird unverschlüsselt gespeichert.",
      "Zum Ändern des Passworts brauchst du das aktuelle Passwort; der Wiederherstellungsschlüssel und die Sicherheitsfragen gelten danach weiter.",
      "Auf dem gesperrten Startbildschirm stehen „Wiederherstellungsschlüssel verwenden“ und „Sicherheitsfragen verwenden“ bereit, sobald sie eingerichtet sind; danach legst du ein neues Passwort fest.",
      "„Sperren“ speichert und sperrt die App; danach ist wieder das Passwort nötig.",
      "Ohne Eingabe sperrt sich die App nach 10 Minuten von selbst, im Fenster auch, wenn der Rechner in den Ruhezustand geht oder der Bildschirm gesperrt wird. Die Zeit (5, 10, 15, 30 Minuten oder nie) stellst du unter Stammdaten > Sicherheit und Wiederherstellung ein. Ein nicht gespeicherter Entwurf bleibt verschlüsselt erhalten und ist nach dem Entsperren wieder da.",
      "Ein Backup enthält die verschlüsselten Daten zusammen mit der Anmeldekonfiguration (Passwort und Wiederherstellung).",
      "Beim Import eines Backups werden Passwort und Wiederherstellung des Backups wiederhergestellt; danach gilt das Passwort des Backups.",
      "„Alle Nutzerdaten löschen“ entfernt deine eingegebenen Daten; Passwort, Wiederherstellung und Schulkalender bleiben erhalten.",
    ],
  },
  {
    title: "Selbstreflexion",
    kind: "list",
    items: [
      "Die Selbstreflexion ist von den Daten der Kinder getrennt und an kein Schuljahr gebunden.",
      "Sie ist privat und nur für dich gedacht.",
      "Es gibt zwei Bögen: „Fachkräfte-Reflexion“ und „Resilienz & Selbstfürsorge“. Jede Aussage schätzt du zweimal ein: wie sie gerade passt und wie wichtig sie gerade ist.",
      "Reflexionen werden lokal und verschlüsselt gespeichert.",
      "Die Darstellung ist neutral: sichtbar sind nur Antworten, Notizen und Zählungen.",
      "Es gibt keine Diagnose, keine Bewertung und keine Empfehlung.",
      "Gespeicherte Reflexionen kannst du wieder öffnen, bearbeiten und löschen.",
      "Backups enthalten gespeicherte Reflexionen, aber nie ungespeicherte Entwürfe.",
    ],
  },
  {
    title: "Entstehung der Bögen",
    kind: "list",
    items: [
      "Die Bögen sind aus der praktischen Arbeit in der Schulassistenz entstanden.",
      "Sie verbinden ergotherapeutische, pädagogische und teilhabeorientierte Sichtweisen.",
      "Sie sind bewusst alltagsnah und knapp gehalten, damit sie sich im Schulalltag ausfüllen lassen.",
      "Arvelo hält Zeiterfassung, pädagogische Erhebungen und Selbstreflexion getrennt.",
    ],
  },
  {
    title: "Beobachtungsbogen",
    kind: "list",
    items: [
      "Der Beobachtungsbogen hält strukturiert fest, wie das Kind im Schulalltag zurechtkommt.",
      "Eingeschätzt wird nur beobachtbares Verhalten in konkreten Situationen.",
      "Die Skala: 2 = stabil, 1 = wechselhaft, 0 = eingeschränkt; „nicht beobachtbar“ steht gesondert, wenn sich etwas nicht einschätzen lässt.",
      "Die Unterstützung (selbstständig, Erinnerung, Anleitung, intensive Hilfe) ist ein eigenes, freiwilliges Feld.",
      "Pro Monat sind mehrere Beobachtungen möglich.",
      "Der Bogen dokumentiert; er ist keine Diagnose.",
    ],
  },
  {
    title: "Schülerperspektive",
    kind: "list",
    items: [
      "Die Schülerperspektive hält die eigene Sicht des Kindes fest.",
      "Sie entsteht in einem beteiligenden Gespräch, das nicht gelenkt wird; es gibt keine richtigen oder falschen Antworten.",
      "Wichtigkeit und erlebtes Gelingen werden getrennt erfasst.",
      "Die Schüleransicht im Vollbild zeigt nur die Fragen und Antworten, keine Namen, keinen Verlauf und keine Notizen.",
      "Beenden lässt sich die Schüleransicht nur mit deinem Passwort, auch nach dem Speichern: So kommt das Kind nicht an die übrigen Daten.",
      "Die Schülerperspektive ist kein Test.",
    ],
  },
  {
    title: "Umfeldanalyse",
    kind: "list",
    items: [
      "Die Umfeldanalyse beschreibt, wie das Umfeld auf die Teilhabe des Kindes wirkt.",
      "Sie umfasst sieben Bereiche: Struktur und Organisation, Anpassung von Aufgaben und Anforderungen, soziale Umwelt, pädagogische Unterstützung, physisch-sensorische Umwelt, zeitliche Rahmenbedingungen und häuslicher Kontext.",
      "Förderliche und hemmende Faktoren werden benannt, ohne jemandem die Schuld zu geben.",
      "Die Einschätzung bezieht sich auf die aktuelle schulische Situation.",
      "Ziel ist eine bessere Passung zwischen Kind, Aufgabe und Umfeld.",
    ],
  },
  {
    title: "Wissenschaftliche Einordnung",
    kind: "list",
    items: [
      "Die Bögen sind teilhabeorientiert und verbinden mehrere Perspektiven: Beobachtung, Sicht des Kindes und Umfeld.",
      "Die ICF der Weltgesundheitsorganisation (WHO) beschreibt Funktionsfähigkeit als Zusammenspiel von Körperfunktionen, Aktivitäten, Teilhabe sowie Umwelt- und personbezogenen Faktoren.",
      "Das Model of Human Occupation (MOHO) erklärt Betätigung aus dem Zusammenwirken von Motivation, Gewohnheiten, Fähigkeiten und Umwelt.",
      "Ökologische und transaktionale Entwicklungsmodelle sehen Entwicklung als Wechselwirkung zwischen Kind und seinen Umwelten.",
      "Triangulation: Erst der Vergleich mehrerer Blickwinkel ergibt ein ausgewogenes Bild.",
      "Die Selbstreflexion folgt dem Prinzip einer privaten Selbsteinschätzung.",
      "Keiner der Bögen ist ein psychologischer oder medizinischer Test.",
      "Literatur (Auswahl): WHO (2001), International Classification of Functioning, Disability and Health (ICF); Kielhofner, G. (2008), Model of Human Occupation; Bronfenbrenner, U. (1979), The Ecology of Human Development; Sameroff, A. (Hrsg.) (2009), The Transactional Model of Development; Flick, U. (2011), Triangulation. Eine Einführung.",
    ],
  },
  {
    title: "Tastenkürzel",
    kind: "list",
    items: SHORTCUTS.map((shortcut) => `${shortcut.keys}: ${shortcut.what}`),
  },
  {
    title: "Exporte",
    kind: "list",
    items: [
      "Unter „Export“ gibt es: Monatsnachweis, Monatsnachweis kompakt, Jahresauswertung, Urlaub Betriebsvereinbarung, Stundenplan, Verlaufsdokumentation, Mitarbeiter-Reflexion und Berechnungsgrundlage. „PDF speichern“ legt im Fenster die Datei gleich unter einem passenden Namen ab (zum Beispiel „Monatsnachweis_2026-09_Berg.pdf“), im Browser über dessen Dialog „Als PDF speichern“; „Drucken“ öffnet den Druckdialog, schon auf A4 quer eingestellt. Den Monatsnachweis gibt es auch im Monatsplan unter „Monatsblatt“.",
      "„Tabelle (.xlsx)“ schreibt den Monat oder das Schuljahr als Tabelle für die Abrechnungsstelle und eigene Auswertungen: je Eintrag eine Zeile mit Datum, Zeiten und Stunden als Werten, darunter die Monatswerte; die Summen sind Formeln. Die Schuljahrestabelle hat zuerst das Blatt „Schuljahr“ mit einer Zeile je Monat, dann ein Blatt je Monat. Ein abgeschlossener Monat wird so geschrieben, wie er abgeschlossen wurde. Im Monatsplan steht „Als Tabelle“ neben dem Monatsblatt. Im Fenster fragt der Speichern-Dialog nach dem Ort, im Browser ist es ein Download.",
      "Die Ausgaben zeigen immer den aktuellen Stand der Daten; gesperrte Monate erscheinen mit ihren eingefrorenen Werten.",
    ],
  },
  {
    title: "Über Arvelo",
    kind: "list",
    items: [
      `Arvelo · Version: ${APP_VERSION}`,
      "Arvelo ist eine privat entwickelte Anwendung für die persönliche Kontrolle der eigenen Arbeitszeit und Abrechnung, die strukturierte Beobachtung und die private Selbstreflexion.",
      "Die Fragebögen stellen Eingaben neutral dar, ohne Diagnose, Empfehlung oder Bewertung.",
      "Arvelo ist kein offizielles Produkt, kein freigegebenes Arbeitsmittel und kein Abrechnungssystem des Arbeitgebers Stiftung Aulenfeld-Brenn.",
      "Die Stiftung Aulenfeld-Brenn ist weder Anbieterin noch Herausgeberin, Entwicklerin oder Supportstelle von Arvelo.",
      "Arvelo darf nicht als Teil oder Erweiterung des BYOD-Konzepts der Stiftung Aulenfeld-Brenn dargestellt werden.",
    ],
  },
  {
    title: "Nutzungsbedingungen",
    kind: "terms",
    terms: TERMS,
  },
  {
    title: "Datenschutzhinweise",
    kind: "list",
    items: [
      STAND,
      "Arvelo ist eine lokale Desktop-Anwendung. Es gibt kein Benutzerkonto und keinen Cloud-Dienst des Anbieters.",
      "Gespeichert werden können: Stammdaten, Vertragszeiträume, Stundenpläne, Zeiteinträge mit Abwesenheiten, Tätigkeiten und Notizen, pädagogische Erhebungen zu betreuten Kindern unter Pseudonym sowie private Selbstreflexionen.",
      "Die Eingaben werden nicht automatisch interpretiert; die Anwendung zeigt nur Eingaben, Berechnungen der Arbeitszeit und neutrale Zählungen.",
      "Betreute Kinder werden nur mit neutralen Kürzeln oder Pseudonymen erfasst, nie mit Klarnamen.",
      "Auch Pseudonyme können personenbezogene Daten sein, wenn sich eine Person mit weiterem Wissen zuordnen lässt.",
      "Die Daten werden lokal mit AES-GCM über die Kryptografie-Schnittstelle der eingebetteten Web-Ansicht verschlüsselt. Der Datenschlüssel ist mit einem Schlüssel gesichert, der mit PBKDF2-SHA-256 aus dem Passwort abgeleitet wird.",
      "Getrennt davon werden technische Metadaten gespeichert: was die Anmeldung benötigt (einschließlich der Fragetexte eingerichteter Sicherheitsfragen) und welche allgemeinen Hinweise als gesehen markiert wurden. Sie enthalten keine Arbeitszeit-, Vertrags-, Abwesenheits- oder Betreuungsdaten.",
      "Es findet keine automatische Übermittlung an den Anbieter, den Arbeitgeber oder Dritte statt.",
      "Exporte und Backups werden nur weitergegeben, wenn Nutzerinnen und Nutzer das selbst tun.",
      "Es gibt keine Analyse-, Werbe-, Tracking- oder Telemetriefunktionen.",
      "Backups erstellen Nutzerinnen und Nutzer selbst. Sie enthalten die verschlüsselten Daten einschließlich gespeicherter Selbstreflexionen und die Anmeldekonfiguration; beim Import werden Passwort und Wiederherstellung des Backups wiederhergestellt.",
      "Die Löschfunktion „Alle Nutzerdaten löschen“ entfernt die eingegebenen Daten; Passwort, Wiederherstellung und Schulkalender bleiben erhalten.",
      "Beim Deinstallieren werden lokal gespeicherte Daten nicht zwingend entfernt.",
      BYOD_SEPARATION_TEXT,
      "Nutzerinnen und Nutzer sind selbst dafür verantwortlich, die Datenschutz- und BYOD-Vorgaben ihres Arbeitgebers einzuhalten.",
      `Fragen zur Anwendung: ${PROVIDER.name}, ${PROVIDER.email}. Der Anbieter ist nicht die zuständige Stelle für den betrieblichen Datenschutz; dafür ist der Arbeitgeber zuständig.`,
    ],
  },
  {
    title: "Impressum / Anbieterinformationen",
    kind: "list",
    items: [
      STAND,
      `Anbieter: ${PROVIDER.name}, ${PROVIDER.address}`,
      `E-Mail: ${PROVIDER.email}`,
      "Arvelo wird privat entwickelt und unentgeltlich bereitgestellt.",
      "Die Stiftung Aulenfeld-Brenn ist weder Anbieterin noch Herausgeberin oder Entwicklerin von Arvelo.",
      "Arvelo ist kein offizielles Produkt der Stiftung Aulenfeld-Brenn.",
    ],
  },
  {
    title: "Support",
    kind: "list",
    items: [
      STAND,
      `Support: ${PROVIDER.support}`,
      "Support wird im Rahmen der verfügbaren Möglichkeiten geleistet; Reaktions- oder Lösungszeiten werden nicht zugesichert.",
      "Eine Fehlermeldung sollte enthalten: die Arvelo-Version (siehe „Über Arvelo“), Betriebssystem und Version, eine kurze Beschreibung, die Schritte bis zum Fehler und, falls vorhanden, einen Screenshot der Meldung.",
      "Bitte keine unverschlüsselten Backups, keine Klarnamen betreuter Personen und keine anderen vertraulichen personenbezogenen Daten per E-Mail senden.",
      `${EMPLOYER_SUPPORT_TEXT} Die IT-Abteilung des Arbeitgebers ist daher nicht der Support für Arvelo.`,
    ],
  },
  {
    title: "Open-Source-Lizenzen",
    kind: "list",
    items: [
      STAND,
      "Arvelo verwendet Open-Source-Komponenten. Die vollständigen Drittanbieter-Lizenzinformationen werden als Datei mit der Anwendung ausgeliefert.",
      `Wesentliche Open-Source-Technologien: ${OPEN_SOURCE_LICENSE_OVERVIEW.join(" · ")}.`,
      "Die Lizenzinformationen der mittelbar genutzten Komponenten wurden aus den lokalen Paketmetadaten geprüft. Die Nutzungsbedingungen von Arvelo schränken die Lizenzbedingungen dieser Komponenten nicht ein.",
    ],
  },
];

export const HELP_SECTIONS: readonly HelpSection[] = SECTIONS;

export const HELP_TOPICS: readonly HelpTopic[] = [
  {
    key: "setup",
    title: "Erste Einrichtung",
    description: "Passwort, Stammdaten, Kinder, Verträge, Stundenplan und Ferienkalender.",
    sections: ["Schnellstart", "Stammdaten einrichten", "Stundenplan einrichten und ändern"],
  },
  {
    key: "month",
    title: "Monat bearbeiten",
    description: "Einträge prüfen, Urlaub eintragen, Monatsblatt kontrollieren und abschließen.",
    sections: ["Monat bearbeiten", "Tastenkürzel", "Monatsblatt und Übersicht prüfen", "Exporte"],
  },
  {
    key: "cases",
    title: "Typische Fälle",
    description: "Krank, Schüler krank, SbA, Vertretung, Fahrzeit, DB, Fortbildung, Klassenfahrt.",
    sections: ["Typische Fälle eintragen"],
  },
  {
    key: "warnings",
    title: "Warnungen",
    description: "Was ist kritisch, was ist nur ein Hinweis und wo wird korrigiert?",
    sections: ["Warnungen und Fehler verstehen"],
  },
  {
    key: "assessments",
    title: "Pädagogische Erhebungen",
    description: "Entstehung, Beobachtungsbogen, Schülerperspektive, Umfeldanalyse und fachliche Einordnung.",
    sections: ["Entstehung der Bögen", "Beobachtungsbogen", "Schülerperspektive", "Umfeldanalyse", "Wissenschaftliche Einordnung"],
  },
  {
    key: "selfReflection",
    title: "Selbstreflexion",
    description: "Private Fachkräfte-Reflexion, Resilienz, Speicherung und Verlauf.",
    sections: ["Selbstreflexion"],
  },
  {
    key: "calculation",
    title: "Berechnung",
    description: "Sollzeit, Planzeit, Ist, Saldo, Pausen, Urlaub, Schulkalender und Zeugnistage.",
    sections: [
      "Grunddaten",
      "Stundenplan und Planzeit",
      "Monatsnachweis",
      "Pausenberechnung",
      "Betriebsvereinbarung Urlaub",
      "Betriebsvereinbarung Hinweise",
      "Zeugnistage und Schulkalender",
    ],
  },
];

export const INFO_TOPICS: readonly HelpTopic[] = [
  {
    key: "about",
    title: "Über Arvelo",
    description: "Version, Zweck und klare Trennung vom Arbeitgeber.",
    sections: ["Über Arvelo"],
  },
  {
    key: "sources",
    title: "Berechnungsgrundlagen & Quellen",
    description: "Betriebsvereinbarung, Excel-Referenz und bewusste Unterschiede.",
    sections: ["Zweck der App", "Quellen", "Grunddaten", "Stundenplan und Planzeit", "Bewusste Unterschiede zur Excel"],
  },
  {
    key: "privacy",
    title: "Datenschutz & Datensicherheit",
    description: "Lokale Speicherung, Verschlüsselung, Backup und Daten löschen.",
    sections: ["Datenschutzhinweise", "Speicherung und Datenschutz"],
  },
  {
    key: "terms",
    title: "Nutzungsbedingungen",
    description: "Nutzungsrecht, Zweck, Haftung und Drittanbieter.",
    sections: ["Nutzungsbedingungen"],
  },
  {
    key: "imprint",
    title: "Anbieterinformationen",
    description: "Anbieter, Kontakt und organisatorische Abgrenzung.",
    sections: ["Impressum / Anbieterinformationen"],
  },
  {
    key: "support",
    title: "Support",
    description: "Kontakt, Fehlermeldungen und Datenschutz beim Support.",
    sections: ["Support"],
  },
  {
    key: "open-source",
    title: "Open-Source-Lizenzen",
    description: "Drittanbieter-Komponenten und Lizenzhinweise.",
    sections: ["Open-Source-Lizenzen"],
  },
];

export const PRINT_HELP_SECTION_TITLES: readonly string[] = [
  "Zweck der App",
  "Quellen",
  "Grunddaten",
  "Stundenplan und Planzeit",
  "Monatsnachweis",
  "Pausenberechnung",
  "Betriebsvereinbarung Urlaub",
  "Betriebsvereinbarung Hinweise",
  "Zeugnistage und Schulkalender",
  "Entstehung der Bögen",
  "Beobachtungsbogen",
  "Schülerperspektive",
  "Umfeldanalyse",
  "Wissenschaftliche Einordnung",
  "Bewusste Unterschiede zur Excel",
];

const ASCII_SPELLING: Readonly<Record<string, string>> = {
  ä: "ae",
  Ä: "Ae",
  ö: "oe",
  Ö: "Oe",
  ü: "ue",
  Ü: "Ue",
  ß: "ss",
};

function asciiUmlauts(text: string): string {
  return text.replace(/[äÄöÖüÜß]/g, (letter) => ASCII_SPELLING[letter] ?? letter);
}

/** The terms of use as plain text for the installer: umlauts written out, one final line feed. */
export function renderInstallerTerms(): string {
  const lines: string[] = [TERMS_OF_USE_TITLE, STAND, ""];
  for (const section of TERMS_OF_USE_SECTIONS) {
    lines.push(section.title, "");
    for (const paragraph of section.paragraphs) lines.push(paragraph, "");
  }
  const text = lines.map((line) => asciiUmlauts(line).trimEnd()).join("\n");
  return `${text.trimEnd()}\n`;
}
