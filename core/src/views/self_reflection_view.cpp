/*
 * Prepares self-reflection entries for display, printing and export, and turns a draft into a new
 * section to store. Reading builds cards per type, figures per entry and an export selection that
 * can be limited to one type. Saving validates the date, normalises the draft, merges it into the
 * entries and normalises the section again. The state is passed in as const and results are
 * returned, so storing them is up to the caller. Entries that cannot be rendered stay in the lists
 * with warnings in place of their answers.
 */
#include "arvelo/self_reflection_view.hpp"

#include <cmath>

#include "arvelo/dates.hpp"
#include "arvelo/self_reflection.hpp"

namespace arvelo {
namespace {

const std::string REFUSED = "Selbstreflexion nicht gespeichert: ";

const Json& entriesOf(const Json& state) { return listOf(member(member(state, "selfReflection"), "entries")); }

// The stored status alone decides whether the date counts as invalid; the date itself is not
// checked again here. An invalid entry shows its raw text, or "-" when there is none, so the hint
// does not stand alone.
std::string dateText(const Json& entry) {
    std::string date = textOrEmpty(member(entry, "date"));
    if (textOrEmpty(member(entry, "dateStatus")) == "invalid") return (date.empty() ? "-" : date) + " (Datum prüfen)";
    return formatDate(date);
}

// Fully answered items count towards the fraction and partly answered ones are added behind it: 3
// answered, 2 partial and 10 in total give "3/10 vollständig · 2 teilweise". With no partial
// answers that part is left out.
std::string completionText(const Json& entry) {
    Json completion = selfReflectionCompletion(entry);
    std::string text = std::to_string(completion["answered"].get<int>()) + "/" + std::to_string(completion["total"].get<int>()) +
                       " vollständig";
    int partial = completion["partial"].get<int>();
    if (partial != 0) text += " · " + std::to_string(partial) + " teilweise";
    return text;
}

// An empty or unknown value gives "-", so a row shows a sign for a missing choice and not a blank.
std::string labelOf(std::span<const ScaleOption> scale, const Json& value) {
    std::string text = trimmedText(value);
    for (const auto& option : scale) {
        if (option.value == text) return std::string(option.label);
    }
    return "-";
}

// Builds one stacked bar from the counts of a scale. Each option needs a numeric count, since the
// conversion to int throws on null or text, and the colour table has to be at least as long as the
// scale because the position indexes both.
Json bar(const char* label, const Json& counts, std::span<const ScaleOption> scale) {
    int total = 0;
    for (const auto& option : scale) total += member(counts, option.value).get<int>();
    Json segments = Json::array();
    for (std::size_t position = 0; position < scale.size(); ++position) {
        const auto& option = scale[position];
        int count = member(counts, option.value).get<int>();
        // Widths are whole percentages, rounded one by one, so they need not add up to 100: counts
        // of 1, 1 and 1 give 33 each and 99 together. The test for zero keeps an unanswered bar
        // from dividing by zero.
        int width = (count == 0 || total == 0) ? 0 : static_cast<int>(std::lround(count * 100.0 / total));
        segments.push_back(makeRecord({{"value", option.value},
                                       {"label", option.label},
                                       {"count", count},
                                       {"width", width},
                                       {"position", static_cast<int>(position)},
                                       {"color", SELF_REFLECTION_BAR_COLORS[position]},
                                       {"tooltip", std::string(option.label) + ": " + std::to_string(count)}}));
    }
    return makeRecord({{"label", label},
                       {"total", total},
                       {"totalText", total == 0 ? std::string("Noch keine Antwort")
                                                : countText(std::to_string(total), "Antwort", "Antworten")},
                       {"segments", std::move(segments)}});
}

Json barsOf(const Json& entry) {
    Json summary = summarizeSelfReflectionEntry(entry);
    // An empty summary has no counts to read, so there are no bars at all. A summary with zero
    // counts still gives both bars, with the text for no answers.
    if (summary.empty()) return Json::array();
    return Json::array({bar("Passt gerade", summary["competence"], SELF_REFLECTION_COMPETENCE_SCALE),
                        bar("Wichtigkeit", summary["importance"], SELF_REFLECTION_IMPORTANCE_SCALE)});
}

// Everything that depends on the questionnaire hangs on whether type and version can be rendered.
// If not, the rows and the completion stay empty, the warnings are filled in, and the list line
// names type and version in place of the completion.
Json entryFigures(const Json& entry) {
    const std::string type = trimmedText(member(entry, "type"));
    const SelfReflectionType* known = findSelfReflectionType(type);
    const Json& version = member(entry, "questionnaireVersion");
    const bool renders = selfReflectionCanRender(type, version);
    const std::string date = dateText(entry);
    const std::string completion = renders ? completionText(entry) : "";
    Json rows = Json::array();
    if (renders) {
        const Json& answers = member(entry, "answers");
        int number = 0;
        // The items of the entry's own version set the rows and their order, so unanswered
        // statements appear too. Numbers start at 1 because the counter is raised before use.
        for (const auto& item : selfReflectionItemsForType(type, version)) {
            const Json& answer = member(answers, item["id"].get_ref<const std::string&>());
            rows.push_back(makeRecord({{"number", ++number},
                                       {"text", item["text"]},
                                       {"competence", labelOf(SELF_REFLECTION_COMPETENCE_SCALE, member(answer, "competence"))},
                                       {"importance", labelOf(SELF_REFLECTION_IMPORTANCE_SCALE, member(answer, "importance"))},
                                       {"note", trimmedText(member(answer, "note"))}}));
        }
    }
    // Both texts stay empty for an entry that can be rendered. The wording differs because the
    // detail view names the version or says that editing is impossible, while the printout just
    // states that the data were kept.
    std::string detailWarning, printWarning;
    if (!renders) {
        detailWarning = known ? "Nicht unterstützte Fragebogenversion " + storedVersionText(version) + ". Antworten bleiben gespeichert."
                              : "Unbekannter Fragebogentyp. Antworten bleiben gespeichert und können mit dieser "
                                "Programmversion nicht bearbeitet werden.";
        printWarning = known ? "Diese Fragebogenversion wird von dieser Programmversion nicht unterstützt. Die gespeicherten "
                               "Daten wurden erhalten."
                             : "Unbekannter Fragebogentyp – die gespeicherten Daten wurden erhalten.";
    }
    return makeRecord({{"id", textOrEmpty(member(entry, "id"))},
                       {"type", type},
                       {"known", known != nullptr},
                       {"canRender", renders},
                       {"title", known ? std::string(known->title) : std::string("Unbekannter Fragebogentyp")},
                       {"dateText", date},
                       {"completionText", completion},
                       {"listLine", renders ? date + " · " + completion
                                            : date + " · Typ " + type + " · Fragebogenversion " + storedVersionText(version)},
                       {"version", storedVersionText(version)},
                       {"note", trimmedText(member(entry, "note"))},
                       {"bars", barsOf(entry)},
                       {"rows", std::move(rows)},
                       {"detailWarning", detailWarning},
                       {"printWarning", printWarning}});
}

}  // namespace

// The export type narrows the export part alone; the cards and the entry figures cover the whole
// section whatever is chosen. Entries keep the order in which they are stored.
Json selfReflectionWorkspaceFigures(const Json& state, std::string_view exportType) {
    const Json& entries = entriesOf(state);
    Json types = Json::array();
    for (const auto& type : SELF_REFLECTION_TYPES) {
        Json latest = latestSelfReflectionEntry(entries, type.key);
        // An empty section is told apart from one that has entries but no latest one for this
        // type. The null test has to come before the last branch, which reads the date and
        // completion of the latest entry.
        std::string latestText = entries.empty() ? "Noch keine Reflexion gespeichert"
                                 : latest.is_null()
                                     ? "Letzte gültig datierte Reflexion: keine"
                                     : "Letzte gültig datierte Reflexion: " + dateText(latest) + " · " +
                                           std::to_string(selfReflectionCompletion(latest)["answered"].get<int>()) + "/" +
                                           std::to_string(selfReflectionCompletion(latest)["total"].get<int>()) +
                                           " vollständig beantwortet";
        // Called without a version, unlike the rows of a stored entry, because the card describes
        // the questionnaire type and not a particular entry.
        auto items = selfReflectionItemsForType(type.key);
        types.push_back(makeRecord({{"key", type.key},
                                    {"title", type.title},
                                    {"subtitle", type.subtitle},
                                    {"cadence", type.cadence},
                                    {"countText", countText(std::to_string(items.size()), "Aussage", "Aussagen")},
                                    {"latestId", latest.is_null() ? Json(nullptr) : latest["id"]},
                                    {"latestText", latestText}}));
    }
    Json figures = Json::array();
    for (const auto& entry : entries) figures.push_back(entryFigures(entry));

    // An export type that is not known selects every entry and is reported back as "all", so the
    // selection and the list of ids agree.
    const SelfReflectionType* chosen = findSelfReflectionType(exportType);
    std::string selection = chosen ? std::string(exportType) : "all";
    Json ids = Json::array();
    for (const auto& entry : entries) {
        if (!chosen || textOrEmpty(member(entry, "type")) == exportType) ids.push_back(textOrEmpty(member(entry, "id")));
    }
    const std::string choice = chosen ? std::string(chosen->title) : "alle Bögen";
    // The braced list is evaluated from left to right, so the number of ids is read before the ids
    // are moved out in the last member. Moving "entryIds" further up would make the context line
    // count an emptied array.
    Json exportFigures = makeRecord({{"selection", selection},
                                     {"contextLine", "Private Selbstreflexion · " + choice + " · " +
                                                         countText(std::to_string(ids.size()), "Eintrag", "Einträge")},
                                     {"printSubtitle", "Private Selbstreflexion · " +
                                                           (chosen ? std::string(chosen->title) : std::string("Alle Reflexionsbögen"))},
                                     {"entryIds", std::move(ids)}});
    return makeRecord({{"types", std::move(types)}, {"entries", std::move(figures)}, {"export", std::move(exportFigures)}});
}

// Null tells the caller that normalising changed nothing and the stored section can stay.
// Otherwise the result replaces the whole section.
Json normalizedStateSelfReflection(const Json& state, IdSource& ids, const std::string& now) {
    const Json& stored = member(state, "selfReflection");
    Json normalized = normalizeSelfReflectionState(stored, ids, now);
    return normalized == stored ? Json(nullptr) : normalized;
}

// An unknown type falls back to "fachkraefte", and the version is looked up for that key so that
// type and version match. The id stays empty until the save draws one.
Json newSelfReflectionDraft(std::string_view type, std::string_view today, const std::string& now) {
    std::string_view key = findSelfReflectionType(type) ? type : "fachkraefte";
    return makeRecord({{"id", ""},
                       {"type", key},
                       {"date", today.substr(0, std::min<std::size_t>(10, today.size()))},
                       {"questionnaireVersion", currentSelfReflectionVersion(key)},
                       {"answers", Json::object()},
                       {"note", ""},
                       {"createdAt", now},
                       {"updatedAt", now}});
}

// Returns either an error text or the complete new section with the id of the saved entry. An
// editedId is handed on as it is, without a look at the stored entry first.
Json saveSelfReflectionDraft(const Json& state, const Json& draft, std::string_view editedId, IdSource& ids,
                             const std::string& now) {
    auto refuse = [](std::string error) { return makeRecord({{"ok", false}, {"error", std::move(error)}}); };
    // Comes before the rest, so a bad date is reported even when the draft is empty as well, and
    // no id is drawn for it.
    if (!isValidSelfReflectionDate(member(draft, "date"))) return refuse(REFUSED + "Bitte ein gültiges Datum auswählen.");
    const std::string type = trimmedText(member(draft, "type"));
    const Json& storedVersion = member(draft, "questionnaireVersion");
    // Draft versions are kept and the current one fills a gap. This has to happen before the
    // answers are normalised, since their items depend on the version.
    Json version = isMissingVersion(storedVersion) ? Json(currentSelfReflectionVersion(type)) : storedVersion;
    if (auto number = explicitVersion(version)) version = *number;
    std::string id = trimmedText(member(draft, "id"));
    if (id.empty()) id = ids.newUuid();
    // A usable creation time in the draft survives the edit; otherwise the entry counts as created
    // now.
    std::string createdAt = storedTimestamp(member(draft, "createdAt"));
    if (createdAt.empty()) createdAt = now;
    Json raw = makeRecord({{"id", id},
                           {"type", type},
                           {"date", trimmedText(member(draft, "date"))},
                           {"questionnaireVersion", version},
                           {"answers", normalizeSelfReflectionAnswers(type, member(draft, "answers"), version)},
                           {"note", trimmedText(member(draft, "note"))},
                           {"createdAt", createdAt},
                           {"updatedAt", now}});
    // Tests the assembled record and not the raw draft, so what counts is the answers after
    // normalisation and the trimmed note.
    if (!selfReflectionHasContent(raw)) {
        return refuse(REFUSED + "Bitte mindestens eine Auswahl oder Notiz erfassen.");
    }
    auto entry = normalizeSelfReflectionEntry(raw, ids, now);
    if (!entry) return refuse(REFUSED + "Bitte ein gültiges Datum auswählen.");

    // Starts from a copy, so other members of the section are carried over into the normalisation
    // below.
    Json sub = member(state, "selfReflection").is_object() ? member(state, "selfReflection") : Json::object();
    sub["entries"] = withSavedEntry(entriesOf(state), *entry, editedId);
    return makeRecord({{"ok", true},
                       {"selfReflection", normalizeSelfReflectionState(sub, ids, now)},
                       {"entryId", (*entry)["id"]}});
}

}  // namespace arvelo
