// The observation questionnaires, letter for letter. A revised questionnaire is added as a further
// version in QUESTIONNAIRES and becomes the current one; earlier versions stay.

#include "arvelo/observation_catalogue.hpp"

namespace arvelo {
namespace {

// Holds the fixed wording of the three observation questionnaires as constexpr tables: items,
// answer scales and help texts, all compiled into the program. Item arrays are wrapped in version
// lists, and those in a registry that finds a questionnaire by type key and version number. Help
// tables stand apart and are joined at lookup time by item id or, for T3, by dimension name, so
// those strings act as keys and must match exactly. The spans at the end are views of the tables;
// they copy nothing and stay valid for the whole run, since the arrays have static storage.
constexpr ObservationType types[] = {
    {"t1", "Beobachtungsbogen", "Monat", "regelmäßig"},
    {"t2", "Schülerperspektive", "Halbjahr", "halbjährlich"},
    {"t3", "Umfeldanalyse", "Zeitraum", "bei Bedarf"},
};

// T1: the child in the school day, per month.
constexpr ObservationItem t1Items[] = {
    {"a1", "Kognition & Aufmerksamkeit",
     "Hält die Aufmerksamkeit über einen für die Aufgabe erforderlichen Zeitraum aufrecht."},
    {"a2", "Kognition & Aufmerksamkeit",
     "Plant Handlungen innerhalb bekannter Abläufe."},
    {"a3", "Kognition & Aufmerksamkeit",
     "Kann zwischen verschiedenen Aufgaben wechseln."},
    {"a4", "Kognition & Aufmerksamkeit",
     "Beginnt Arbeitsaufgaben selbstständig."},
    {"b1", "Emotionale Regulation",
     "Beteiligt sich aktiv am Unterricht."},
    {"b2", "Emotionale Regulation",
     "Drückt Gefühle angemessen aus."},
    {"b3", "Emotionale Regulation",
     "Reagiert auf Kritik oder Leistungsanforderungen ohne starke Überforderung."},
    {"b4", "Emotionale Regulation",
     "Nimmt angebotene Unterstützung an."},
    {"b5", "Emotionale Regulation",
     "Kommuniziert eigene Bedürfnisse."},
    {"c1", "Soziale Interaktion",
     "Nimmt Kontakt zu Mitschülerinnen und Mitschülern auf."},
    {"c2", "Soziale Interaktion",
     "Arbeitet in Partner- oder Gruppenarbeit mit."},
    {"c3", "Soziale Interaktion",
     "Bleibt bei Meinungsverschiedenheiten oder Konflikten handlungsfähig."},
    {"c4", "Soziale Interaktion",
     "Geht angemessen mit Meinungsverschiedenheiten oder Konflikten um."},
    {"d1", "Selbstorganisation & Alltag",
     "Führt tägliche schulische Abläufe selbstständig aus."},
    {"d2", "Selbstorganisation & Alltag",
     "Übernimmt Verantwortung für eigene Aufgaben."},
};

// T2: the child's own view; every item is answered for importance and for ability.
constexpr ObservationItem t2Items[] = {
    {"t2-1", "", "Ich komme im Schulalltag gut alleine zurecht."},
    {"t2-2", "", "Ich gehe sorgfältig mit meinen Sachen um."},
    {"t2-3", "", "Ich finde selbstständig die Orte in der Schule, an denen ich sein soll."},
    {"t2-4", "", "Ich verstehe meine schulischen Aufgaben."},
    {"t2-5", "", "Ich kann mich längere Zeit auf eine Aufgabe konzentrieren."},
    {"t2-6", "", "Ich schaffe meine Aufgaben in der vorgesehenen Zeit."},
    {"t2-7", "", "Ich frage nach Hilfe oder Erklärungen, wenn ich etwas nicht verstehe."},
    {"t2-8", "", "Ich bleibe ruhig, auch wenn etwas schwierig ist."},
    {"t2-9", "", "Ich bleibe auch bei schwierigen Aufgaben dran und gebe nicht schnell auf."},
    {"t2-10", "", "Ich kann meine Gedanken, Wünsche und Ideen verständlich mitteilen."},
    {"t2-11", "", "Ich komme mit meinen Mitschülerinnen und Mitschülern gut zurecht."},
    {"t2-12", "", "Ich halte Regeln und Absprachen im schulischen Alltag ein."},
    {"t2-13", "", "Ich kann meinen Körper gut einsetzen, zum Beispiel beim Schreiben oder Sport."},
    {"t2-14", "", "Ich kann mit meinen Händen gut arbeiten, zum Beispiel schreiben oder schneiden."},
};

// T3: environmental factors in seven dimensions; each text is completed by the chosen effect.
constexpr ObservationItem t3Items[] = {
    {"t3a1", "A. Struktur & Organisation",
     "Die schulischen Abläufe sind für das Kind:"},
    {"t3a2", "A. Struktur & Organisation",
     "Die Kommunikation von Anforderungen und Erwartungen im Unterricht ist für das Kind:"},
    {"t3a3", "A. Struktur & Organisation",
     "Die Organisation von Übergängen zwischen Unterrichtssituationen ist für das Kind:"},
    {"t3b1", "B. Aufgaben- & Anforderungsanpassung",
     "Die Möglichkeit, Aufgaben im Umfang oder in der Schwierigkeit anzupassen, ist für das Kind:"},
    {"t3b2", "B. Aufgaben- & Anforderungsanpassung",
     "Die Möglichkeit, differenzierte Aufgaben oder alternative Arbeitsformen zu nutzen, ist für das Kind:"},
    {"t3b3", "B. Aufgaben- & Anforderungsanpassung",
     "Die Möglichkeit, Leistungsüberprüfungen an individuelle Bedürfnisse anzupassen, ist für das Kind:"},
    {"t3c1", "C. Soziale Umwelt",
     "Die soziale Atmosphäre im Klassenverband ist für das Kind:"},
    {"t3c2", "C. Soziale Umwelt",
     "Die Klarheit sozialer Erwartungen und Regeln im Klassenverband ist für das Kind:"},
    {"t3c3", "C. Soziale Umwelt",
     "Die Begleitung und Bearbeitung von Konflikten im Klassenverband ist für das Kind:"},
    {"t3d1", "D. Pädagogische Unterstützung",
     "Die Anpassung von Unterstützung an individuelle Bedarfe des Kindes ist für das Kind:"},
    {"t3d2", "D. Pädagogische Unterstützung",
     "Die Abstimmung von Unterstützungsmaßnahmen zwischen den Beteiligten ist für das Kind:"},
    {"t3d3", "D. Pädagogische Unterstützung",
     "Der Austausch von Informationen zwischen Lehrkräften, Unterstützungspersonen und Eltern ist für das Kind:"},
    {"t3e1", "E. Physisch-sensorische Umwelt",
     "Der Geräuschpegel und die räumlichen Bedingungen sind für das Kind:"},
    {"t3e2", "E. Physisch-sensorische Umwelt",
     "Geeignete Sitzplätze und Rückzugsmöglichkeiten sind für das Kind:"},
    {"t3e3", "E. Physisch-sensorische Umwelt",
     "Die Verfügbarkeit und Funktionsfähigkeit technischer oder unterstützender Hilfsmittel ist für das Kind:"},
    {"t3f1", "F. Zeitliche Rahmenbedingungen",
     "Die Möglichkeit, Bearbeitungszeiten und Pausen anzupassen, ist für das Kind:"},
    {"t3f2", "F. Zeitliche Rahmenbedingungen",
     "Die Möglichkeit, Zeitdruck bei Aufgaben zu reduzieren, ist für das Kind:"},
    {"t3f3", "F. Zeitliche Rahmenbedingungen",
     "Die Möglichkeit zur Nacharbeit oder Entlastung ist für das Kind:"},
    {"t3g1", "G. Häuslicher Kontext",
     "Die häuslichen Strukturen im Zusammenhang mit schulischen Anforderungen sind für das Kind:"},
    {"t3g2", "G. Häuslicher Kontext",
     "Die Verfügbarkeit von Materialien und Arbeitsmöglichkeiten für schulbezogene Aufgaben im häuslichen Umfeld ist für das Kind:"},
    {"t3g3", "G. Häuslicher Kontext",
     "Der Austausch schulbezogener Informationen zwischen Schule und Elternhaus ist für das Kind:"},
    {"t3g4", "G. Häuslicher Kontext",
     "Aktuelle Belastungen im familiären Umfeld sind für die schulische Situation des Kindes:"},
    {"t3g5", "G. Häuslicher Kontext",
     "Vorhandene Unterstützungspersonen im häuslichen Umfeld sind für das Kind:"},
};

// Highest is most favourable: "2" is stable.
constexpr ScaleOption t1Scale[] = {
    {"2", "stabil"},
    {"1", "wechselhaft"},
    {"0", "eingeschränkt"},
    {"na", "nicht beobachtbar"},
};

// The form of help a T1 situation needed; "" is "Keine Angabe" and counts as no answer.
constexpr ScaleOption supportLevels[] = {
    {"", "Keine Angabe"},
    {"selbst", "selbstständig"},
    {"erinn", "Erinnerung"},
    {"anltg", "Anleitung"},
    {"intens", "intensive Hilfe"},
};

// The first of the two answers a T2 item takes, listed from most to least important. Its codes
// start with "w" and those of the ability scale with "k", so a stored code shows by itself which
// question it answers. Neither scale has an entry for "no answer": an unanswered item simply has
// an empty field, and observationCompletion counts it only once both fields are filled.
constexpr ScaleOption t2ImportanceScale[] = {
    {"w1", "am wichtigsten"},
    {"w2", "sehr wichtig"},
    {"w3", "wichtig"},
    {"w4", "nicht so wichtig"},
};

// The second T2 answer, from best to weakest. The codes are what entries store and the labels are
// only shown, so a label can be reworded without touching stored answers, while a changed code
// would leave the old answers without a matching option. Unlike T1, where the highest number is
// the favourable end, the lowest number is favourable here: "k1" is "klappt super" and "k4" is
// "klappt kaum".
constexpr ScaleOption t2AbilityScale[] = {
    {"k1", "klappt super"},
    {"k2", "klappt gut"},
    {"k3", "klappt manchmal"},
    {"k4", "klappt kaum"},
};

// Lowest is most favourable: "0" supports participation.
constexpr ScaleOption t3Scale[] = {
    {"0", "förderlich"},
    {"1", "eher förderlich"},
    {"2", "eher hemmend"},
    {"3", "stark hemmend"},
    {"none", "keine Rolle"},
    {"na", "nicht einschätzbar"},
};

// One row per T1 item: the item id, a short title, then a description of what stable, variable and
// limited behaviour look like, in that order. observationHelpForItem files the three texts under
// the scale codes "2", "1" and "0", so swapping two of them would attach a description to the
// wrong score; "na" has none. For "a4", code "1" yields "Beginnt nach Erinnerung, Startsignal oder
// kurzer Unterstützung." Rows are found by id without regard to the questionnaire version, so an
// id used again in a later version brings this same help along.
constexpr T1ItemHelp t1Help[] = {
    {"a1", "Aufmerksamkeit halten",
     "Bleibt über längere Arbeitsphasen konzentriert und arbeitet zuverlässig weiter.",
     "Arbeitet phasenweise konzentriert, braucht gelegentliche Erinnerung und findet mit Hilfe zur Aufgabe zurück.",
     "Verliert Aufmerksamkeit nach kurzer Zeit, verlässt häufig den Arbeitsplatz oder braucht sehr enge Begleitung."},
    {"a2", "Bekannte Abläufe planen",
     "Kennt bekannte Abläufe und plant die nächsten Handlungsschritte selbstständig.",
     "Orientierung gelingt mit Erinnerung oder Strukturhilfe; einzelne Schritte werden gelegentlich vergessen.",
     "Weiß in bekannten Abläufen häufig nicht, was als Nächstes zu tun ist, und braucht intensive Unterstützung."},
    {"a3", "Aufgabenwechsel",
     "Wechselt nach Aufforderung oder selbstständig zu neuen Aufgaben und arbeitet weiter.",
     "Wechsel gelingen mit Ankündigung, Erinnerung oder kurzer Begleitung.",
     "Aufgabenwechsel führen häufig zu Abbruch, Verweigerung oder deutlicher Desorientierung."},
    {"a4", "Arbeitsbeginn",
     "Beginnt Aufgaben selbstständig oder nach kurzer Aufforderung und arbeitet weiter.",
     "Beginnt nach Erinnerung, Startsignal oder kurzer Unterstützung.",
     "Beginnt Aufgaben trotz Aufforderung häufig nicht und bleibt oft passiv."},
    {"b1", "Aktive Beteiligung",
     "Nimmt aufmerksam und aktiv teil, meldet sich und arbeitet mit.",
     "Beteiligung gelingt phasenweise mit Ermutigung, direkter Ansprache oder Unterstützung.",
     "Wirkt häufig passiv oder zieht sich über weite Strecken zurück."},
    {"b2", "Gefühle ausdrücken",
     "Gefühle werden im Alltag überwiegend angemessen gezeigt und ausgedrückt.",
     "Gefühle werden teilweise angemessen ausgedrückt; in Belastung braucht es Begleitung.",
     "Gefühle entladen sich häufig unangemessen oder sehr impulsiv."},
    {"b3", "Belastung und Anforderungen",
     "Bleibt auch in schwierigen Situationen handlungsfähig und nutzt bekannte Strategien.",
     "Regulation gelingt teilweise mit Erinnerung, Ansprache oder unterstützender Struktur.",
     "Gerät bei Belastung schnell in starke Anspannung; Beruhigung gelingt kaum ohne intensive Begleitung."},
    {"b4", "Unterstützung annehmen",
     "Nimmt angebotene Unterstützung in der Regel an und kann sie nutzen.",
     "Unterstützung wird teilweise angenommen; Akzeptanz hängt von Situation, Person oder Form ab.",
     "Lehnt Unterstützung häufig ab oder reagiert mit Widerstand."},
    {"b5", "Bedürfnisse mitteilen",
     "Kommuniziert eigene Bedürfnisse überwiegend verständlich und rechtzeitig.",
     "Bedürfnisse werden teilweise erkennbar oder mit Hilfe benannt.",
     "Bedürfnisse werden selten oder erst in zugespitzten Situationen sichtbar."},
    {"c1", "Kontaktaufnahme",
     "Nimmt von sich aus Kontakt auf oder reagiert offen auf Kontaktangebote.",
     "Nimmt phasenweise Kontakt auf oder reagiert auf Ansprache.",
     "Kontaktaufnahme gelingt selten oder nur sehr begrenzt."},
    {"c2", "Partner- und Gruppenarbeit",
     "Arbeitet kooperativ mit und bleibt im gemeinsamen Arbeitsprozess.",
     "Mitarbeit gelingt teilweise mit Struktur, Ansprache oder Unterstützung.",
     "Mitarbeit gelingt kaum; Rückzug, Konflikte oder Verweigerung treten häufig auf."},
    {"c3", "In Konflikten handlungsfähig bleiben",
     "Kann Konflikte überwiegend aushalten, ansprechen und mit Unterstützung oder selbst lösen.",
     "Konflikte können teilweise bearbeitet werden; Unterstützung bei Einordnung oder Sprache hilft.",
     "Konflikte führen häufig zu Eskalation, Rückzug oder längerer Belastung."},
    {"c4", "Mit Konflikten umgehen",
     "Orientiert sich überwiegend angemessen an sozialen Regeln und Lösungen.",
     "Regeln und soziale Klärung gelingen teilweise mit Erinnerung oder situativer Begleitung.",
     "Grenzüberschreitungen, Störungen oder unangemessene Reaktionen kommen wiederholt vor."},
    {"d1", "Schulischer Tagesablauf",
     "Orientiert sich überwiegend sicher an bekannten Strukturen.",
     "Orientierung gelingt teilweise mit Hinweisen, Visualisierung oder Erinnerung.",
     "Verliert im Tagesablauf häufig die Orientierung und braucht intensive Strukturhilfe."},
    {"d2", "Verantwortung übernehmen",
     "Übernimmt Verantwortung für eigene Aufgaben und Materialien überwiegend selbstständig.",
     "Verantwortung wird teilweise übernommen; Erinnerung, Kontrolle oder Unterstützung helfen.",
     "Aufgaben, Materialien oder Zuständigkeiten werden häufig nicht übernommen."},
};

// One row per T2 item: id, title, a prompt and up to three follow-up questions for talking with
// the child. The prompt is a separate text and may be simpler than the item: "t2-10" drops the
// "Wünsche" and "verständlich" of the item's sentence. The question list has three slots, and an
// unused one is written as "" and skipped when the help is built, so "t2-1" gives three questions
// and "t2-3" gives two. As with T1, the id is the only link to the item.
constexpr T2ItemHelp t2Help[] = {
    {"t2-1", "Alleine zurechtkommen", "Ich komme in der Schule gut alleine zurecht.",
     {"Was machst du morgens, wenn der Schultag beginnt?", "Weißt du meistens selbst, was du als Nächstes tun sollst?", "Wann brauchst du Unterstützung im Schulalltag?"}},
    {"t2-2", "Auf meine Sachen achten", "Ich passe gut auf meine Sachen auf.",
     {"Findest du deine Sachen schnell wieder?", "Was hilft dir, Ordnung zu halten?", "Wann wird es manchmal unordentlich?"}},
    {"t2-3", "Den Weg finden", "Ich finde in der Schule die Orte, an die ich gehen soll.",
     {"Findest du den Weg zu Klassenraum, Toilette oder Pausenhof?", "Gibt es Orte in der Schule, die schwierig zu finden sind?", ""}},
    {"t2-4", "Aufgaben verstehen", "Ich verstehe meine Aufgaben in der Schule.",
     {"Was machst du, wenn eine Aufgabe unklar ist?", "Wann verstehst du Aufgaben besonders gut?", ""}},
    {"t2-5", "Mich konzentrieren", "Ich kann mich gut auf eine Aufgabe konzentrieren.",
     {"Wodurch wirst du manchmal abgelenkt?", "Was hilft dir, bei einer Aufgabe zu bleiben?", ""}},
    {"t2-6", "Rechtzeitig fertig werden", "Ich schaffe meine Aufgaben in der geplanten Zeit.",
     {"Was hilft dir, rechtzeitig fertig zu werden?", "Wann brauchst du mehr Zeit oder Pausen?", ""}},
    {"t2-7", "Um Hilfe fragen", "Ich frage nach Hilfe, wenn ich etwas nicht verstehe.",
     {"Merkst du, wann du Hilfe brauchst?", "Bei wem holst du dir am ehesten Hilfe?", ""}},
    {"t2-8", "Ruhig bleiben", "Ich bleibe ruhig, auch wenn etwas schwierig ist.",
     {"Was hilft dir, ruhig zu bleiben?", "Wann ist das eher schwierig?", ""}},
    {"t2-9", "Dranbleiben", "Ich gebe bei schwierigen Aufgaben nicht schnell auf.",
     {"Was hilft dir, dranzubleiben?", "Wann möchtest du am liebsten abbrechen?", ""}},
    {"t2-10", "Mich mitteilen", "Ich kann meine Gedanken und Ideen gut sagen.",
     {"Wie zeigst du anderen, was du möchtest?", "Wann fällt dir das leicht?", ""}},
    {"t2-11", "Mit anderen klarkommen", "Ich komme mit anderen Kindern gut zurecht.",
     {"Mit wem arbeitest oder spielst du gerne?", "Was hilft dir, wenn es Streit oder Unsicherheit gibt?", ""}},
    {"t2-12", "Regeln einhalten", "Ich halte Regeln und Absprachen in der Schule ein.",
     {"Welche Regeln sind für dich klar?", "Wann brauchst du eine Erinnerung?", ""}},
    {"t2-13", "Meinen Körper einsetzen", "Ich kann meinen Körper gut einsetzen.",
     {"Was klappt beim Schreiben, Sport oder Bewegen gut?", "Wo brauchst du Unterstützung?", ""}},
    {"t2-14", "Mit den Händen arbeiten", "Ich kann mit meinen Händen gut arbeiten.",
     {"Was klappt beim Schreiben, Schneiden oder Basteln gut?", "Welche Hilfsmittel helfen dir?", ""}},
};

// T3 help is given per dimension rather than per item, so all items of a group share one text:
// "t3c1", "t3c2" and "t3c3" all lead to the row "C. Soziale Umwelt". The first string is compared
// with the item's group letter for letter, including the leading capital and the "&". A heading
// changed in the items but not here would leave every item of that dimension without help.
constexpr DimensionHelp t3Help[] = {
    {"A. Struktur & Organisation",
     "Klarheit, Vorhersehbarkeit und transparente Abläufe erleichtern Orientierung und Teilhabe."},
    {"B. Aufgaben- & Anforderungsanpassung",
     "Geprüft wird, ob Umfang, Schwierigkeit, Arbeitsform oder Leistungsanforderungen passend angepasst werden können."},
    {"C. Soziale Umwelt",
     "Im Blick steht das soziale Klima, die Klarheit von Regeln und die Begleitung von Konflikten."},
    {"D. Pädagogische Unterstützung",
     "Bewertet wird die Passung und Abstimmung von Unterstützung zwischen den Beteiligten."},
    {"E. Physisch-sensorische Umwelt",
     "Räumliche, sensorische und technische Bedingungen werden auf ihre Wirkung für Teilhabe betrachtet."},
    {"F. Zeitliche Rahmenbedingungen",
     "Im Fokus stehen Bearbeitungszeiten, Pausen, Zeitdruck und Möglichkeiten zur Entlastung."},
    {"G. Häuslicher Kontext",
     "Es geht um Bedingungen im häuslichen Umfeld, die schulisches Lernen und Teilhabe beeinflussen können."},
};

// Each list pairs a version number with the items that were asked under it. A stored entry carries
// its questionnaireVersion and is read against that version's items, which is why an older row
// must keep its number and its array unchanged. A second version would be a new array and a new
// row, for instance {2, ...} after {1, t1Items}. Editing t1Items in place would instead change
// what existing answers appear to have been given to.
constexpr QuestionnaireVersion<ObservationItem> t1Versions[] = {{1, t1Items}};
constexpr QuestionnaireVersion<ObservationItem> t2Versions[] = {{1, t2Items}};
constexpr QuestionnaireVersion<ObservationItem> t3Versions[] = {{1, t3Items}};
// Ties each type key to its version list. The keys have to equal those in the types table, because
// observationTypesToJson takes a key from there and asks this registry for the current version.
// The number beside the key is written out by hand and not derived from the list, so it needs a
// look whenever a version is added. The "t3" row must exist: observationHelpForItem uses the
// result of that lookup directly, without a null check.
constexpr Questionnaire<ObservationItem> registry[] = {
    {"t1", 1, t1Versions},
    {"t2", 1, t2Versions},
    {"t3", 1, t3Versions},
};

}  // namespace

// A const object at namespace scope is private to its source file unless an earlier declaration
// makes it extern, so these definitions depend on the header being included above. Each span takes
// its length from the array, so added rows are picked up without a count to maintain.
const std::span<const ObservationType> OBSERVATION_TYPES{types};
const std::span<const Questionnaire<ObservationItem>> QUESTIONNAIRES{registry};
// These three views are bound to the version 1 arrays themselves and not to the registry. Adding a
// version to QUESTIONNAIRES does not move them, so code that has to follow an entry's version
// should go through the registry, as observations.cpp does.
const std::span<const ObservationItem> T1_ITEMS{t1Items};
const std::span<const ObservationItem> T2_ITEMS{t2Items};
const std::span<const ObservationItem> T3_ITEMS{t3Items};
// The scale views serve two purposes in observations.cpp: observationAnswerFields attaches them to
// the answer fields, and summarizeObservationEntry counts answers by them. A new option in a table
// therefore reaches both.
const std::span<const ScaleOption> T1_SCALE{t1Scale};
const std::span<const ScaleOption> SUPPORT_LEVELS{supportLevels};
const std::span<const ScaleOption> T2_IMPORTANCE_SCALE{t2ImportanceScale};
const std::span<const ScaleOption> T2_ABILITY_SCALE{t2AbilityScale};
const std::span<const ScaleOption> T3_SCALE{t3Scale};
const std::span<const T1ItemHelp> T1_ITEM_HELP{t1Help};
const std::span<const T2ItemHelp> T2_ITEM_HELP{t2Help};
const std::span<const DimensionHelp> T3_DIMENSION_HELP{t3Help};

// Scans the type table for an exact key, so "T1" or " t1" is not found and callers must trim
// beforehand. The result points into the static table: it is never to be freed and does not
// expire. An unknown key gives nullptr, which observationQuestionnaire turns into known = false
// with empty titles.
const ObservationType* findObservationType(std::string_view key) {
    for (const auto& type : OBSERVATION_TYPES) {
        // Taking the address is only valid because the loop variable is a reference to the table's
        // element; with a copy the pointer would dangle on return.
        if (type.key == key) return &type;
    }
    return nullptr;
}

}  // namespace arvelo
