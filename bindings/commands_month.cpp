// Commands of the month view: adding, changing and removing entries, the paid-out hours, closing and
// reopening, the two fill-ins and seeing a notice. Each checks its rules on the held record itself.

#include <algorithm>
#include <cmath>

#include "arvelo/accounting.hpp"
#include "arvelo/entries.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/vacation.hpp"
#include "api_shapes.hpp"
#include "commands.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// What an entry command did: "stored"; "refused" with the reason for the status line ("" where the view
// already shows it, as for a closed month); "ask" when the user must first choose how an absence joins its
// day; "incomplete" or "invalid" for a time pair that is not stored yet. `replaced`: the day's entries an
// absence took the place of.
api::TypeRef entryEditType() {
    // The static makes the declaration run once, on the first call; later calls reuse the
    // reference by name.
    static const api::TypeRef type = api::declare("EntryEdit", api::object({
            {"outcome", api::oneOf({api::literal("stored"), api::literal("refused"), api::literal("ask"),
                                    api::literal("incomplete"), api::literal("invalid")})},
            {"message", api::text()},
            {"replaced", api::number()}}));
    return type;
}

api::TypeRef filledInType() {
    static const api::TypeRef type = api::declare("FilledIn", api::object({{"created", api::number()}, {"dates", api::list(api::text())}}));
    return type;
}

// All three fields are written every time, because the declared shape has no optional ones.
json entryEdit(std::string_view outcome, std::string message = {}, std::size_t replaced = 0) {
    return {{"outcome", outcome}, {"message", std::move(message)}, {"replaced", replaced}};
}

// A missing month, or a value that is not a list, reads as an empty list, so the callers need no
// case of their own for a month without entries. Otherwise the reference points into `state`.
const json& monthList(const json& state, const std::string& key) {
    static const json none = json::array();
    const json& list = memberOf(memberOf(state, "entries"), key);
    return list.is_array() ? list : none;
}

json entryPath(const std::string& key) { return json::array({"entries", key}); }

// The commands that edit entries ask this before they look up an entry, so a closed month answers
// "refused" even when the id is unknown.
bool readOnly(const json& state, const std::string& key) { return isMonthReadOnly(RecordFacts(state), key); }

// A date without a slot in the plan is no error: the entry is then created without one.
std::optional<EntrySlot> slotOf(const json& state, const std::string& date) {
    const RecordFacts facts(state);
    const PlanSlot* slot = facts.planSlot(date);
    if (!slot) return std::nullopt;
    return entrySlotOf(*slot);
}

// Uses the same words as the placement argument, so that addEntry can hold the rule's proposal and
// the user's choice in one variable.
std::string placementName(AbsencePlacement placement) {
    switch (placement) {
        case AbsencePlacement::ReplaceUntouched: return "replace";
        case AbsencePlacement::Ask: return "ask";
        default: return "add";
    }
}

// (monthKey, date, assignment, placement?): a whole-day absence takes the place of the day's untouched
// timetable rows; where the user changed rows, the answer is "ask" until the placement says "add" or "replace".
json addEntry(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "addEntry";
    expectArgs(args, 3, 4, op);
    const std::string key = stringArg(args, 0, op);
    const std::string date = stringArg(args, 1, op);
    const std::string assignment = stringArg(args, 2, op);
    const json& chosen = arg(args, 3);
    // Null means that the user has not chosen yet. The word is checked before the month is, so a
    // malformed call fails even for a read-only month.
    if (!chosen.is_null() && chosen != "add" && chosen != "replace") {
        throw ArgumentError(op + ": Argument 4 muss \"add\" oder \"replace\" sein");
    }
    if (readOnly(state, key)) return entryEdit("refused");
    const json& list = monthList(state, key);
    std::string placement = "add";
    // Placement matters only for assignments that take over the planned day. For any other
    // assignment a given "replace" has no effect and the entry is simply added.
    if (replacesPlannedDay(assignment)) {
        // The user's word goes before the rule. A first call without placement may answer "ask";
        // repeated with "add" or "replace", it skips the rule and cannot ask again.
        placement = chosen.is_null() ? placementName(absencePlacement(list, date)) : chosen.get<std::string>();
        // Returns before an entry is created or a change recorded, so asking leaves the record as
        // it was.
        if (placement == "ask") return entryEdit("ask");
    }
    Json entry = createEntry(date, assignment, slotOf(state, date), idsOf(context));
    if (placement == "replace") {
        // Counts the rows of that date in the list as it was before the replacement: with three
        // rows on the day, the answer carries replaced = 3.
        const auto replaced = static_cast<std::size_t>(
            std::count_if(list.begin(), list.end(), [&](const json& item) { return entryDate(item) == date; }));
        changes.set(entryPath(key), replaceDayWithEntry(list, entry).entries);
        return entryEdit("stored", {}, replaced);
    }
    // The month itself may turn the entry down, and its message then becomes the reason shown to
    // the user. Nothing is recorded in that case.
    MonthEdit edit = addEntryToMonth(list, entry);
    if (!edit.accepted) return entryEdit("refused", edit.message);
    changes.set(entryPath(key), std::move(edit.entries));
    return entryEdit("stored");
}

// The month's list and the place of the entry with the id; refuses an id the month does not hold.
std::size_t entryAt(const json& list, const json& args, const std::string& op) {
    // The id is read from argument 2, so each command that calls this must take its id there. An
    // unknown id throws instead of answering "refused", because it is a faulty call and not a rule
    // of the month.
    auto index = indexWithId(list, stringArg(args, 1, op));
    if (!index) throw ArgumentError(op + ": Eintrag nicht gefunden");
    return *index;
}

json removeEntry(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "removeEntry";
    expectArgs(args, 2, 2, op);
    const std::string key = stringArg(args, 0, op);
    if (readOnly(state, key)) return entryEdit("refused");
    // The path ends in the entry's position, as in ["entries", "2024-03", 2], so just that element
    // is removed and the rest of the month is not sent.
    changes.remove(json::array({"entries", key, entryAt(monthList(state, key), args, op)}));
    return entryEdit("stored");
}

json setEntryAssignment(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setEntryAssignment";
    expectArgs(args, 3, 3, op);
    const std::string key = stringArg(args, 0, op);
    if (readOnly(state, key)) return entryEdit("refused");
    const json& list = monthList(state, key);
    // Called only for its exception on an unknown id; the position is not needed, since the change
    // below finds the entry by id.
    entryAt(list, args, op);
    MonthEdit edit = changeEntryAssignment(list, stringArg(args, 1, op), stringArg(args, 2, op));
    if (!edit.accepted) return entryEdit("refused", edit.message);
    // The edit answers the month's complete list, so the whole list is set, not the single entry.
    changes.set(entryPath(key), std::move(edit.entries));
    return entryEdit("stored");
}

// (monthKey, id, from, to): the pair is stored only when it is complete and valid.
json setEntryTimes(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setEntryTimes";
    expectArgs(args, 4, 4, op);
    const std::string key = stringArg(args, 0, op);
    if (readOnly(state, key)) return entryEdit("refused");
    const std::size_t index = entryAt(monthList(state, key), args, op);
    // The two times are passed on as they came, without stringArg, and the outcome decides whether
    // they make a pair.
    TimePairResult result = applyEntryTimePair(monthList(state, key)[index], args[2], args[3]);
    // The outcome's name goes straight into the answer, so it has to be one of the words that
    // EntryEdit declares.
    if (result.outcome != TimePairOutcome::Stored) return entryEdit(timePairOutcomeName(result.outcome));
    changes.set(json::array({"entries", key, index}), std::move(result.entry));
    return entryEdit("stored");
}

// (monthKey, id, field, text): "Tätigkeit" and "Notiz" are stored as typed.
json setEntryText(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setEntryText";
    expectArgs(args, 4, 4, op);
    const std::string key = stringArg(args, 0, op);
    const std::string field = stringArg(args, 2, op);
    // The field name becomes the last step of the path below, so this test limits the command to
    // the two text fields. A field such as "from" is rejected here and has to go through
    // setEntryTimes.
    if (field != "activity" && field != "note") throw ArgumentError(op + ": Argument 3 muss \"activity\" oder \"note\" sein");
    if (readOnly(state, key)) return entryEdit("refused");
    const std::size_t index = entryAt(monthList(state, key), args, op);
    // Only this one field is set. An empty text is stored as "", and the field is not removed.
    changes.set(json::array({"entries", key, index, field}), stringArg(args, 3, op));
    return entryEdit("stored");
}

// (monthKey, hours): a negative amount is stored as 0; answers what is stored, null for a read-only month.
json setPaidPlusHours(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setPaidPlusHours";
    expectArgs(args, 2, 2, op);
    const std::string key = stringArg(args, 0, op);
    const json& hours = arg(args, 1);
    // The kind is tested first because get<double> throws on a value that is not a number.
    // Infinity and NaN are turned away since JSON cannot express them.
    if (!hours.is_number() || !std::isfinite(hours.get<double>())) throw ArgumentError(op + ": Argument 2 muss eine Zahl sein");
    if (readOnly(state, key)) return nullptr;
    // -2.5 becomes 0, while 3 or 1.5 is kept as it came. The same value is stored and answered, so
    // the page can show what was really kept.
    json value = hours.get<double>() < 0 ? json(0) : hours;
    changes.set(json::array({"monthSettings", key, "paidPlusHours"}), value);
    return value;
}

// Shared by closing and reopening. The answer is the same whether or not anything is stored; only
// an accepted change with `store` set reaches the record.
json closing(const MonthSettingsChange& change, const std::string& key, bool store, Changes& changes) {
    if (change.accepted && store) changes.set(json::array({"monthSettings", key}), change.settings);
    return toJson(change);
}

json closeMonthCommand(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "closeMonth";
    expectArgs(args, 1, 1, op);
    const std::string key = stringArg(args, 0, op);
    return closing(closeMonth(RecordFacts(state), key, context.today, context.now), key, true, changes);
}

// (monthKey, confirmed?): without the user's word only the rule is checked, so a refusal comes before the question.
json reopenMonthCommand(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "reopenMonth";
    expectArgs(args, 1, 2, op);
    const std::string key = stringArg(args, 0, op);
    // Only a literal true confirms. A missing argument, null or the text "true" leaves the month
    // closed.
    const bool confirmed = arg(args, 1).is_boolean() && arg(args, 1).get<bool>();
    // The rule runs again on the confirmed call, so a month that may no longer be reopened is
    // refused then as well.
    return closing(reopenMonth(RecordFacts(state), key), key, confirmed, changes);
}

json filledIn(const GeneratedEntries& generated) { return {{"created", generated.created}, {"dates", generated.dates}}; }

// (includeVacation, confirmed?): the whole school year's missing entries; without the user's word only counted.
json fillInSchoolYear(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "fillInSchoolYear";
    expectArgs(args, 1, 2, op);
    if (!arg(args, 0).is_boolean()) throw ArgumentError(op + ": Argument 1 muss wahr oder falsch sein");
    SuggestOptions options;
    options.includeVacation = arg(args, 0).get<bool>();
    // The entries are generated into a record of their own, generated.state, whether confirmed or
    // not. That is how the unconfirmed call can name the count and dates without touching the held
    // record.
    GeneratedEntries generated = generateSuggestedEntries(state, options, idsOf(context));
    const bool confirmed = arg(args, 1).is_boolean() && arg(args, 1).get<bool>();
    // With nothing created the step is skipped altogether, so the normalizing below does not
    // change the record on its own.
    if (confirmed && generated.created > 0) {
        Json after = generated.state;
        // The entries are first normalized for the school year and the result is then brought into
        // its stored form. Both happen before the comparison, so whatever they alter is recorded
        // along with the new entries.
        after["entries"] = normalizePersistedEntries(normalizeEntriesForSchoolYear(generated.state), idsOf(context));
        recordDifferences(state, after, changes);
    }
    return filledIn(generated);
}

json applyBvVacation(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "applyBvVacation");
    GeneratedEntries generated = applyMissingBvVacationEntries(state, idsOf(context));
    // This fill-in does not ask for confirmation. If the generated record equals the held one, the
    // comparison records nothing and the answer still tells the count.
    recordDifferences(state, generated.state, changes);
    return filledIn(generated);
}

json acknowledgeNotice(const json&, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "acknowledgeNotice";
    expectArgs(args, 1, 1, op);
    const std::string key = stringArg(args, 0, op);
    // The key becomes a member name in the record, and an empty one would name no notice.
    if (key.empty()) throw ArgumentError(op + ": Argument 1 darf nicht leer sein");
    // The time of the request is stored under the key, so acknowledging the same notice again
    // replaces the earlier time.
    changes.set(json::array({"warningAcknowledgements", key}), context.now);
    return nullptr;
}

}  // namespace

// Each command is registered together with its signature, since writing the TypeScript API throws
// for an operation without one. The page passes arguments by position, so the parameters must
// stand in the order in which the functions above read them, leaving out the state record. An
// optional parameter matches a range in expectArgs: addEntry takes 3 to 4 arguments and declares
// three required ones and `placement`.
void registerMonthCommands(OperationTable& table) {
    const auto month = api::Param{"monthKey", api::text()};
    const auto id = api::Param{"id", api::text()};
    table.command("addEntry", addEntry);
    table.sign("addEntry", {month, {"date", api::text()}, {"assignment", api::text()},
                            api::opt("placement", api::oneOf({api::literal("add"), api::literal("replace")}))}, entryEditType());
    table.command("removeEntry", removeEntry);
    table.sign("removeEntry", {month, id}, entryEditType());
    table.command("setEntryAssignment", setEntryAssignment);
    table.sign("setEntryAssignment", {month, id, {"assignment", api::text()}}, entryEditType());
    table.command("setEntryTimes", setEntryTimes);
    table.sign("setEntryTimes", {month, id, {"from", api::text()}, {"to", api::text()}}, entryEditType());
    table.command("setEntryText", setEntryText);
    table.sign("setEntryText", {month, id, {"field", api::oneOf({api::literal("activity"), api::literal("note")})},
                                {"text", api::text()}}, entryEditType());
    table.command("setPaidPlusHours", setPaidPlusHours);
    // Null is part of the result because a read-only month answers it in place of an amount.
    table.sign("setPaidPlusHours", {month, {"hours", api::number()}}, api::maybe(api::number()));
    table.command("closeMonth", closeMonthCommand);
    table.sign("closeMonth", {month}, api::monthClosingType());
    table.command("reopenMonth", reopenMonthCommand);
    table.sign("reopenMonth", {month, api::opt("confirmed", api::boolean())}, api::monthClosingType());
    table.command("fillInSchoolYear", fillInSchoolYear);
    table.sign("fillInSchoolYear", {{"includeVacation", api::boolean()}, api::opt("confirmed", api::boolean())}, filledInType());
    table.command("applyBvVacation", applyBvVacation);
    table.sign("applyBvVacation", {}, filledInType());
    table.command("acknowledgeNotice", acknowledgeNotice);
    table.sign("acknowledgeNotice", {{"key", api::text()}}, api::null());
}

}  // namespace arvelo::bindings
