// Commands of the two questionnaire workspaces and of the warnings page: choosing the observed person and
// the reflection type, saving and removing observations and reflections, and forgetting acknowledgements
// of notices that no longer occur. Each works on the held record itself.

#include <string>

#include "arvelo/facts.hpp"
#include "arvelo/months.hpp"
#include "arvelo/observation_view.hpp"
#include "arvelo/observations.hpp"
#include "arvelo/self_reflection.hpp"
#include "arvelo/self_reflection_view.hpp"
#include "arvelo/year_view.hpp"
#include "api_shapes.hpp"
#include "commands.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// What saving a questionnaire did: ok with the stored entry's id, or refused with the reason ("" where the
// draft simply holds no answer or no person, for which the view has its own text).
api::TypeRef questionnaireSaveType() {
    static const api::TypeRef type = api::declare("QuestionnaireSave", api::object({
            {"ok", api::boolean()},
            {"error", api::text()},
            {"entryId", api::text()}}));
    return type;
}

// The changes that turn the record's part `key` into `after`: key by key, and a list that keeps its length
// item by item, so that changing one saved entry sends that entry and not the whole history.
void recordPartChanges(const json& state, const std::string& key, const json& after, Changes& changes) {
    const json& before = memberOf(state, key);
    if (before == after) return;
    if (!sameKeys(before, after)) {
        changes.set(json::array({key}), after);
        return;
    }
    for (auto field = after.begin(); field != after.end(); ++field) {
        const json& old = before[field.key()];
        const json& now = field.value();
        if (old == now) continue;
        if (old.is_array() && now.is_array() && old.size() == now.size()) {
            for (std::size_t i = 0; i < now.size(); ++i) {
                if (old[i] != now[i]) changes.set(json::array({key, field.key(), i}), now[i]);
            }
        } else {
            changes.set(json::array({key, field.key()}), now);
        }
    }
}

// The outcome of saving; on success the part the save computed replaces the stored one.
json saved(const json& state, const std::string& key, const Json& result, Changes& changes) {
    if (!result.value("ok", false)) {
        return {{"ok", false}, {"error", result.value("error", "")}, {"entryId", ""}};
    }
    recordPartChanges(state, key, result[key], changes);
    return {{"ok", true}, {"error", ""}, {"entryId", result.value("entryId", "")}};
}

// Removes the entry with the id from the part's list; refuses an id the list does not hold.
json removeFrom(const json& state, const std::string& key, const json& args, const std::string& op, Changes& changes) {
    expectArgs(args, 1, 1, op);
    auto index = indexWithId(memberOf(memberOf(state, key), "entries"), stringArg(args, 0, op));
    if (!index) throw ArgumentError(op + ": Eintrag nicht gefunden");
    changes.remove(json::array({key, "entries", *index}));
    return nullptr;
}

// (studentId): a person of the school year's options, or "" for none (the first option is then shown).
json chooseObservationStudent(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "chooseObservationStudent";
    expectArgs(args, 1, 1, op);
    const std::string id = stringArg(args, 0, op);
    const json& observations = memberOf(state, "observations");
    if (!id.empty()) {
        const Json options = observationStudentOptions(memberOf(observations, "entries"),
                                                       memberOf(memberOf(state, "profile"), "students"),
                                                       Json(schoolYearStartOf(state)));
        bool known = false;
        for (const auto& option : options) known = known || option["id"] == id;
        if (!known) throw ArgumentError(op + ": Person nicht gefunden");
    }
    if (memberOf(observations, "activeStudentId") != id) changes.set(json::array({"observations", "activeStudentId"}), id);
    return nullptr;
}

// (draft, entryId, studentId): entryId names the stored entry the draft edits ("" for a new one); studentId is
// the workspace's person, for a draft that names none.
json saveObservation(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "saveObservation";
    expectArgs(args, 3, 3, op);
    const Json result = saveObservationDraft(state, objectArg(args, 0, op), keyArg(args, 1), keyArg(args, 2),
                                             idsOf(context), context.now);
    return saved(state, "observations", result, changes);
}

json removeObservation(const json& state, const json& args, const RequestContext&, Changes& changes) {
    return removeFrom(state, "observations", args, "removeObservation", changes);
}

// (type): a type this version cannot draw falls back to "fachkraefte"; answers the type stored.
json chooseSelfReflectionType(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "chooseSelfReflectionType";
    expectArgs(args, 1, 1, op);
    std::string type = stringArg(args, 0, op);
    if (!selfReflectionCanRender(type)) type = "fachkraefte";
    if (memberOf(memberOf(state, "selfReflection"), "activeType") != type) {
        changes.set(json::array({"selfReflection", "activeType"}), type);
    }
    return type;
}

// (draft, entryId): entryId names the stored reflection the draft edits ("" for a new one).
json saveSelfReflection(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "saveSelfReflection";
    expectArgs(args, 2, 2, op);
    const Json result = saveSelfReflectionDraft(state, objectArg(args, 0, op), keyArg(args, 1), idsOf(context), context.now);
    return saved(state, "selfReflection", result, changes);
}

json removeSelfReflection(const json& state, const json& args, const RequestContext&, Changes& changes) {
    return removeFrom(state, "selfReflection", args, "removeSelfReflection", changes);
}

// Acknowledgements of the school year's notices that no longer occur are dropped; answers how many.
json forgetStaleAcknowledgements(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "forgetStaleAcknowledgements");
    const Json warnings = schoolYearWarningItems(RecordFacts(state), context.today);
    if (!warnings.value("acknowledgementsChanged", false)) return 0;
    const json& stored = memberOf(state, "warningAcknowledgements");
    const json& kept = warnings["acknowledgements"];
    int forgotten = 0;
    for (auto item = stored.begin(); item != stored.end(); ++item) {
        if (kept.contains(item.key())) continue;
        changes.remove(json::array({"warningAcknowledgements", item.key()}));
        ++forgotten;
    }
    return forgotten;
}

}  // namespace

void registerNotesCommands(OperationTable& table) {
    const auto entryId = api::Param{"entryId", api::text()};
    table.command("chooseObservationStudent", chooseObservationStudent);
    table.sign("chooseObservationStudent", {{"studentId", api::text()}}, api::null());
    table.command("saveObservation", saveObservation);
    table.sign("saveObservation", {{"draft", api::observationDraftType()}, entryId, {"studentId", api::text()}},
               questionnaireSaveType());
    table.command("removeObservation", removeObservation);
    table.sign("removeObservation", {entryId}, api::null());
    table.command("chooseSelfReflectionType", chooseSelfReflectionType);
    table.sign("chooseSelfReflectionType", {{"type", api::text()}}, api::text());
    table.command("saveSelfReflection", saveSelfReflection);
    table.sign("saveSelfReflection", {{"draft", api::selfReflectionDraftType()}, entryId}, questionnaireSaveType());
    table.command("removeSelfReflection", removeSelfReflection);
    table.sign("removeSelfReflection", {entryId}, api::null());
    table.command("forgetStaleAcknowledgements", forgetStaleAcknowledgements);
    table.sign("forgetStaleAcknowledgements", {}, api::number());
}

}  // namespace arvelo::bindings
