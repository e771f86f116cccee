// The self-reflection questionnaires, letter for letter. A revised questionnaire is added as a further
// version in SELF_REFLECTION_QUESTIONNAIRES and becomes the current one; earlier versions stay.

#include "arvelo/self_reflection_catalogue.hpp"

namespace arvelo {
namespace {

// Each row gives key, title, subtitle and cadence. The key is what entries store as their type and
// what the registry below is searched by, so changing it would separate existing entries from
// their questionnaire. The rows are listed to callers in this order by selfReflectionTypesToJson.
constexpr SelfReflectionType types[] = {
    {"fachkraefte", "Fachkräfte-Reflexion", "Berufsalltag, Grenzen, Unterstützung und Erholung", "nach Bedarf"},
    {"resilienz", "Resilienz & Selbstfürsorge", "Kraft, Grenzen, Erholung und Umgang mit Belastung", "nach Bedarf"},
};

// How well a statement fits at the moment.
constexpr ScaleOption competenceScale[] = {
    {"k0", "trifft nicht zu"},
    {"k1", "trifft eher nicht zu"},
    {"k2", "teils / teils"},
    {"k3", "trifft eher zu"},
    {"k4", "trifft zu"},
};

// How important its subject is at the moment.
constexpr ScaleOption importanceScale[] = {
    {"w0", "gar nicht"},
    {"w1", "eher nicht"},
    {"w2", "mittel"},
    {"w3", "wichtig"},
    {"w4", "sehr wichtig"},
};

// The summary bar's segment colour of each scale position.
constexpr std::string_view barColors[] = {"#8b5d70", "#b27b79", "#d6b77d", "#7aa891", "#24706f"};

// Each row gives id, statement and example. Answers are stored under the id, and normalisation
// drops those whose id is not in the list: if "f-3" were renamed, a stored answer to "f-3" would
// vanish the next time its entry is normalised. An id must therefore stay with its statement and
// be unique within the list. The 18 rows are also the total that completion reports.
constexpr SelfReflectionItem fachkraefteItems[] = {
    {"f-1", "Ich kann gut mit schwierigen Situationen im Berufsalltag umgehen.",
     "Wenn ein Kind laut oder unruhig ist, bleibe ich ruhig und klar."},
    {"f-2", "Ich finde Unterstützung bei meinen Kolleg*innen.",
     "Ich kann mit anderen über Probleme oder Unsicherheiten sprechen."},
    {"f-3", "Ich kenne meine beruflichen Grenzen.",
     "Ich weiß, was zu meinen Aufgaben gehört - und was nicht."},
    {"f-4", "Ich weiß, wo ich Hilfe bekomme, wenn ich sie brauche.",
     "Ich kenne Ansprechpersonen oder Stellen für Beratung."},
    {"f-5", "Ich kann sachlich bleiben, auch wenn es stressig ist.",
     "Ich verliere nicht die Fassung, wenn jemand laut oder unfair wird."},
    {"f-6", "Ich habe das Gefühl, dass meine Arbeit Sinn macht.",
     "Ich sehe, wie meine Arbeit anderen Menschen hilft."},
    {"f-7", "Ich kann nach der Arbeit abschalten.",
     "Ich nehme Probleme nicht mit nach Hause."},
    {"f-8", "Ich kann meine Gefühle im Beruf gut steuern.",
     "Ich zeige Mitgefühl, aber bleibe dabei bei mir."},
    {"f-9", "Ich nehme mir bewusst Zeit für Erholung.",
     "Ich achte darauf, regelmäßig kleine Pausen zu machen."},
    {"f-10", "Ich schaffe es, Berufliches und Privates zu trennen.",
     "Ich habe einen klaren Feierabend."},
    {"f-11", "Ich spreche offen über Belastungen.",
     "Ich sage, wenn mir etwas zu viel wird."},
    {"f-12", "Ich sehe kleine Erfolge in meinem Alltag.",
     "Ich freue mich, wenn jemand durch meine Hilfe weiterkommt."},
    {"f-13", "Ich kann Aufgaben gut priorisieren.",
     "Ich erkenne, was zuerst erledigt werden muss."},
    {"f-14", "Ich kenne meine Stärken im Beruf.",
     "Ich weiß, dass ich z. B. gut erklären oder vermitteln kann."},
    {"f-15", "Ich nutze Möglichkeiten zur Weiterentwicklung.",
     "Ich besuche Fortbildungen oder tausche mich fachlich aus."},
    {"f-16", "Ich reflektiere mein Verhalten im Arbeitsalltag.",
     "Ich denke darüber nach, wie ich auf andere wirke."},
    {"f-17", "Ich unterstütze andere, wenn es ihnen schwerfällt.",
     "Ich biete Hilfe an, wenn Kolleg*innen überfordert wirken."},
    {"f-18", "Ich kann Aufgaben an andere abgeben.",
     "Ich weiß, dass ich nicht alles allein machen muss."},
};

// The same rules hold for these 20 rows. Answers are checked against the items of the entry's own
// type, so an "r-" id in an entry of type "fachkraefte" is dropped.
constexpr SelfReflectionItem resilienzItems[] = {
    {"r-1", "Ich kann nach belastenden Erlebnissen wieder neue Kraft schöpfen.",
     "Ich finde Wege, um mich nach schwierigen Zeiten zu erholen."},
    {"r-2", "Ich habe Vertrauen in meine Fähigkeit, Herausforderungen zu meistern.",
     "Auch wenn es schwierig wird, glaube ich an meine Möglichkeiten."},
    {"r-3", "Ich gehe freundlich und verständnisvoll mit mir selbst um.",
     "Ich verzeihe mir Fehler und lerne daraus."},
    {"r-4", "Ich erkenne meine persönlichen Grenzen und achte sie.",
     "Ich sage Nein, wenn es mir zu viel wird."},
    {"r-5", "Ich kann eigene Bedürfnisse wahrnehmen und ernst nehmen.",
     "Ich achte darauf, was mir guttut und was mir schadet."},
    {"r-6", "Ich lasse mich von Rückschlägen nicht dauerhaft entmutigen.",
     "Nach Fehlern oder Enttäuschungen mache ich weiter."},
    {"r-7", "Ich kann offen um Hilfe bitten.",
     "Ich wende mich an nahestehende Menschen oder Fachstellen."},
    {"r-8", "Ich habe Menschen, bei denen ich mich sicher und unterstützt fühle.",
     "Ich tausche mich mit vertrauten Personen aus."},
    {"r-9", "Ich kann in schwierigen Situationen ruhig und klar bleiben.",
     "Auch wenn es turbulent wird, bewahre ich innere Ruhe."},
    {"r-10", "Ich finde neue Wege, wenn alte Lösungen nicht mehr helfen.",
     "Ich probiere bei Bedarf andere Möglichkeiten aus."},
    {"r-11", "Ich nehme mir bewusst Zeit für Erholung und Entspannung.",
     "Ich plane regelmäßige Auszeiten ein."},
    {"r-12", "Ich schaffe mir kleine Momente der Freude im Alltag.",
     "Ich gönne mir Dinge, die mir guttun."},
    {"r-13", "Ich kann mit Unsicherheiten und Veränderungen umgehen.",
     "Ich lasse mich von neuen Situationen nicht völlig aus der Bahn werfen."},
    {"r-14", "Ich erkenne eigene Warnsignale (z. B. Erschöpfung) rechtzeitig.",
     "Ich bemerke, wenn ich überlastet bin."},
    {"r-15", "Ich kann Verantwortung teilen und Aufgaben abgeben.",
     "Ich lasse mich unterstützen und muss nicht alles alleine schaffen."},
    {"r-16", "Ich gehe achtsam mit meinen Kräften um.",
     "Ich plane meine Aufgaben so, dass noch genug Energie für mich bleibt."},
    {"r-17", "Ich kann schwierige Gefühle aushalten und verarbeiten.",
     "Ich lasse auch Traurigkeit oder Angst zu und gehe bewusst damit um."},
    {"r-18", "Ich kann mir selbst Mut zusprechen.",
     "In schwierigen Momenten erinnere ich mich an meine Stärken."},
    {"r-19", "Ich bewahre mir einen hoffnungsvollen Blick auf die Zukunft.",
     "Ich glaube daran, dass sich auch schwierige Zeiten wieder verändern."},
    {"r-20", "Ich nehme meine Erfolge und Fortschritte bewusst wahr.",
     "Ich erkenne, was ich geschafft habe und freue mich darüber."},
};

// Pairs a version number with its item list. A revision needs an item array of its own and a
// further pair here; editing the existing array would change the wording under answers that were
// already given to it.
constexpr QuestionnaireVersion<SelfReflectionItem> fachkraefteVersions[] = {{1, fachkraefteItems}};
// Versioned separately, so one questionnaire can be revised without touching the other.
constexpr QuestionnaireVersion<SelfReflectionItem> resilienzVersions[] = {{1, resilienzItems}};
// Connects each key with its versions. Nothing but the spelling of the key links a row to the
// types table above, so both tables need the same keys; a type that is missing here would be
// listed without a questionnaire of its own.
constexpr Questionnaire<SelfReflectionItem> registry[] = {
    {"fachkraefte", 1, fachkraefteVersions},
    {"resilienz", 1, resilienzVersions},
};

}  // namespace

// The exported spans copy nothing and refer to the arrays above. Those have static storage, so the
// views and pointers into them stay valid for the whole run.
const std::span<const SelfReflectionType> SELF_REFLECTION_TYPES{types};
// The table that self_reflection.cpp passes to the shared lookups for items and current versions.
const std::span<const Questionnaire<SelfReflectionItem>> SELF_REFLECTION_QUESTIONNAIRES{registry};
// Names the item arrays directly, not through the registry, so a new version's array does not
// appear here by itself.
const SelfReflectionItemLists SELF_REFLECTION_ITEMS{fachkraefteItems, resilienzItems};
// The values "k0" to "k4" are what answers store. Renaming one would make isScaleValue reject it,
// and normalisation would then blank the ratings saved under the old name. The labels can change
// without affecting stored data.
const std::span<const ScaleOption> SELF_REFLECTION_COMPETENCE_SCALE{competenceScale};
// Uses a different prefix from the competence scale, so a rating saved in the wrong field is
// rejected: "k3" is no importance value.
const std::span<const ScaleOption> SELF_REFLECTION_IMPORTANCE_SCALE{importanceScale};
// Matched to both scales by position, so "k0" and "w0" share the first colour. There are five
// colours for five options; a longer scale needs a further colour, or its last option goes without
// one.
const std::span<const std::string_view> SELF_REFLECTION_BAR_COLORS{barColors};

// Returns a pointer into the static table, which the caller must not free, or null for an unknown
// key. Callers use the null to fall back to empty texts or to the default type.
const SelfReflectionType* findSelfReflectionType(std::string_view key) {
    for (const auto& type : SELF_REFLECTION_TYPES) {
        // Compares the text exactly, without trimming or folding case, so "Fachkraefte" or a key
        // with a trailing blank is not found.
        if (type.key == key) return &type;
    }
    return nullptr;
}

}  // namespace arvelo
