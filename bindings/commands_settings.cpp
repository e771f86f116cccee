// Commands of the master data: the profile, the children, the contract periods, the school years with their
// vacation calendars, and the idle lock. Each keeps the fields that follow from what it changes in step
// (the timetable's children, the joined child names, the calendar-bound lists).

#include <algorithm>
#include <cmath>
#include <set>

#include "arvelo/calendar.hpp"
#include "arvelo/contracts.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/ical.hpp"
#include "arvelo/load.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/state.hpp"
#include "api_shapes.hpp"
#include "commands.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

// A choice of weekdays or school years: refused with the status line's text when it would leave none.
api::TypeRef choiceType() {
    // The declaration runs once, on the first call; both weekday commands are signed with this
    // same reference afterwards.
    static const api::TypeRef type = api::declare("SettingsChoice", api::object({
            {"accepted", api::boolean()},
            {"message", api::text()}}));
    return type;
}

// `switched`: the current school year was no longer enabled, so the first enabled one was brought up.
api::TypeRef schoolYearsChoiceType() {
    static const api::TypeRef type = api::declare("SchoolYearsChoice", api::object({
            {"accepted", api::boolean()},
            {"message", api::text()},
            {"switched", api::boolean()}}));
    return type;
}

// Result of addContractPeriod. The start is declared as plain text because it can be "", which is
// no date.
api::TypeRef addedContractPeriodType() {
    static const api::TypeRef type = api::declare("AddedContractPeriod", api::object({
            {"id", api::text()},
            {"validFrom", api::text()}}));
    return type;
}

// One entry of the list that storeVacationCalendars takes. File name, time stamp and completeness
// are absent here because that command adds them itself.
api::TypeRef calendarChoiceType() {
    static const api::TypeRef type = api::declare("ChosenVacationCalendar", api::object({
            {"year", api::number()},
            {"blocks", api::list(api::object({{"start", api::text()}, {"end", api::text()}}))},
            {"dates", api::list(api::text())},
            {"schoolFreeDays", api::list(api::text())}}));
    return type;
}

// An answer, not an error: the dispatcher sends it as a successful result with "accepted" in it,
// whereas a thrown ArgumentError becomes an "ok": false response. The message stays empty when the
// choice is accepted.
json choice(bool accepted, std::string message = {}) { return {{"accepted", accepted}, {"message", std::move(message)}}; }

const json& profileOf(const json& state) { return memberOf(state, "profile"); }

// Lets callers loop over or measure a member without checking its type: whatever is no array reads
// as an empty list. The result refers to the argument itself or to the static empty array, so the
// argument has to outlive it.
const json& listIn(const json& value) {
    static const json none = json::array();
    return value.is_array() ? value : none;
}

// Both give a view into the record, not a copy. A command that wants to edit the list takes its
// own copy first, because the record passed in stays unchanged while the command runs.
const json& studentsOf(const json& state) { return listIn(memberOf(profileOf(state), "students")); }
const json& contractsOf(const json& state) { return listIn(memberOf(state, "contractPeriods")); }

// A finite number argument; `op` names the operation in the refusal.
double numberArg(const json& args, std::size_t index, const std::string& op) {
    const json& value = arg(args, index);
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        // Positions count from 0 in the code and from 1 in the message: index 1 is reported as
        // "Argument 2".
        throw ArgumentError(op + ": Argument " + std::to_string(index + 1) + " muss eine Zahl sein");
    }
    return value.get<double>();
}

// Ticked weekdays, Monday (1) to Friday (5), ascending and once each.
std::vector<int> weekdaysArg(const json& args, std::size_t index, const std::string& op) {
    std::set<int> days;
    for (const json& day : arrayArg(args, index, op)) {
        // The integer test comes first, so text or a number held as floating point is refused
        // before it is read as an int. One bad entry refuses the whole list.
        if (!day.is_number_integer() || day.get<int>() < 1 || day.get<int>() > 5) {
            throw ArgumentError(op + ": Wochentage sind 1 (Montag) bis 5 (Freitag)");
        }
        // The set does the sorting and drops repeats: [5, 1, 5] comes out as 1, 5.
        days.insert(day.get<int>());
    }
    return {days.begin(), days.end()};
}

// Finds the entry whose id is the argument at `index` and gives its place in `list`. Callers put
// that place into a change path, so the list must have the order of the one in the record. An
// unknown id is thrown as an error, with `what` as the noun in the message.
std::size_t placeOf(const json& list, const json& args, std::size_t index, const std::string& op, const char* what) {
    auto found = indexWithId(list, stringArg(args, index, op));
    if (!found) throw ArgumentError(op + ": " + what + " nicht gefunden");
    return *found;
}

// --- profile ---------------------------------------------------------------------------------------------

// (field, value): the names as typed; hours and vacation days as numbers, a negative one as 0. Answers
// what is stored.
json setProfileField(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setProfileField";
    expectArgs(args, 2, 2, op);
    const std::string field = stringArg(args, 0, op);
    json value;
    // Only the fields listed here get through. The name goes straight into the change path below,
    // so an unchecked one could overwrite any member of the profile, the list of children
    // included.
    if (field == "firstName" || field == "lastName") {
        value = stringArg(args, 1, op);
    } else if (field == "contractHours" || field == "vacationDays") {
        // An input of -3.5 is stored as 0 and 38.5 stays 38.5. Text is refused here, although the
        // signature allows text or number for every field.
        value = jsNumber(std::max(0.0, numberArg(args, 1, op)));
    } else {
        throw ArgumentError(op + ": unbekanntes Feld " + field);
    }
    // Applying a change creates missing objects along its path. Without this test a record without
    // a profile would get one that holds nothing but this field.
    if (!profileOf(state).is_object()) throw ArgumentError(op + ": Zustand ohne Profil");
    changes.set(json::array({"profile", field}), value);
    return value;
}

// Unlike the contract hours, a negative amount is kept as given and not raised to 0.
json setOpeningBalance(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setOpeningBalance";
    expectArgs(args, 1, 1, op);
    json value = jsNumber(numberArg(args, 0, op));
    if (!profileOf(state).is_object()) throw ArgumentError(op + ": Zustand ohne Profil");
    changes.set(json::array({"profile", "openingBalance"}), value);
    return value;
}

// The regular weekdays and their count move together: the count is what older records kept.
json setWorkWeekdays(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setWorkWeekdays";
    expectArgs(args, 1, 1, op);
    const std::vector<int> days = weekdaysArg(args, 0, op);
    // Invalid days have already been thrown as errors by weekdaysArg; an empty choice is an
    // ordinary input and is answered with a message, before any change is recorded.
    if (days.empty()) return choice(false, "Mindestens ein regelmäßiger Arbeitstag muss ausgewählt sein");
    if (!profileOf(state).is_object()) throw ArgumentError(op + ": Zustand ohne Profil");
    changes.set(json::array({"profile", "workWeekdays"}), days);
    // Counted after repeats are dropped: [1, 3, 3] stores the days 1 and 3 and the count 2.
    // Writing one of the two without the other would let them disagree.
    changes.set(json::array({"profile", "workDays"}), days.size());
    return choice(true);
}

// --- children --------------------------------------------------------------------------------------------

// The children's names joined, as the normal form keeps them beside the list.
std::string joinedNames(const json& students) {
    std::string joined;
    for (const json& student : listIn(students)) {
        std::string name = trimmedText(memberOf(student, "name"));
        // Children without a name are skipped before the separator is added, so "Mia", "" and
        // "Ben" give "Mia, Ben" with no empty place between the commas.
        if (name.empty()) continue;
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return joined;
}

// What follows from the students: their joined names and the children of every timetable period.
void followStudents(const json& state, const json& students, const RequestContext& context, Changes& changes) {
    // `students` must be the list as it will be after the command. `state` still holds the old
    // one, since recorded changes are applied only once the command has returned.
    const std::string joined = joinedNames(students);
    if (memberOf(profileOf(state), "studentName") != joined) changes.set(json::array({"profile", "studentName"}), joined);
    const json& periods = memberOf(state, "schedulePeriods");
    json synced = syncScheduleChildrenWithStudents(periods, students, idsOf(context));
    // The timetable periods are replaced as a whole, and only when the synchronised list differs,
    // so that a change without effect on them adds nothing to the answer.
    if (synced != periods) changes.set(json::array({"schedulePeriods"}), std::move(synced));
}

// Answers the new child's id.
json addStudent(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "addStudent");
    if (!profileOf(state).is_object()) throw ArgumentError("addStudent: Zustand ohne Profil");
    // A working copy: it takes the new child for followStudents, while the record itself changes
    // only through the recorded path.
    json students = studentsOf(state);
    json student = {{"id", idsOf(context).newUuid()}, {"name", ""}};
    // Taken before the child is moved into the list below; it is also the command's answer.
    const std::string id = student["id"];
    // An index equal to the list's length means append when the change is applied: with two
    // children the path ends in 2. The length therefore has to be read before the copy grows on
    // the next line.
    changes.set(json::array({"profile", "students", students.size()}), student);
    students.push_back(std::move(student));
    followStudents(state, students, context, changes);
    return id;
}

// (id, name): the name as typed.
json renameStudent(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "renameStudent";
    expectArgs(args, 2, 2, op);
    json students = studentsOf(state);
    const std::size_t index = placeOf(students, args, 0, op, "Kind");
    students[index]["name"] = stringArg(args, 1, op);
    // Only the name is written, so the child's id and other members stay as they are. The copy is
    // edited as well because followStudents joins the names from it.
    changes.set(json::array({"profile", "students", index, "name"}), students[index]["name"]);
    followStudents(state, students, context, changes);
    return nullptr;
}

// (id): the last child stays (answers false). Observations keep their records; the child chosen for
// them moves to the first remaining one.
json removeStudent(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "removeStudent";
    expectArgs(args, 1, 1, op);
    json students = studentsOf(state);
    const std::size_t index = placeOf(students, args, 0, op, "Kind");
    // An unknown id has already been refused at this point. The return comes before anything is
    // recorded, so the record stays as it was.
    if (students.size() < 2) return false;
    // Copied out, because erasing shifts the later entries and this place would then hold another
    // child or none.
    const json removed = students[index]["id"];
    students.erase(index);
    changes.remove(json::array({"profile", "students", index}));
    const json& observations = memberOf(state, "observations");
    if (observations.is_object() && memberOf(observations, "activeStudentId") == removed) {
        // Read after the erase: if the first child was removed, this is the former second one. The
        // size test above guarantees that one is left.
        changes.set(json::array({"observations", "activeStudentId"}), students[0]["id"]);
    }
    followStudents(state, students, context, changes);
    return true;
}

// --- contract periods ------------------------------------------------------------------------------------

// A new period continues after the last one (from the school year's first school day when there is none),
// with the weekdays that apply on its start and the profile's standard hours. Answers its id and start,
// which is "" when no continuation follows unambiguously.
json addContractPeriod(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "addContractPeriod");
    const json& periods = contractsOf(state);
    const RecordFacts facts(state);
    const int year = memberOf(state, "schoolYearStart").is_number_integer() ? memberOf(state, "schoolYearStart").get<int>()
                                                                             : DEFAULT_SCHOOL_YEAR;
    // The last argument is the 31 August that follows the start of the school year: for 2024 it is
    // "2025-08-31". An empty result means that no start could be given.
    const std::string start =
        nextDateAfterPeriods(periods, firstSchoolDayForSchoolYear(facts), std::to_string(year + 1) + "-08-31");
    // Without a start there is no day for which to look up the weekdays that apply, so the
    // profile's regular ones are taken.
    const json weekdays = start.empty() ? listIn(memberOf(profileOf(state), "workWeekdays"))
                                        : json(regularWorkweekDays(facts, start));
    // The label counts the list: with two periods present the new one is "Vertrag 3". It is only a
    // text to show; the other commands find a period by its id.
    json period = {{"id", idsOf(context).newUuid()},
                   {"label", "Vertrag " + std::to_string(periods.size() + 1)},
                   {"validFrom", start},
                   {"validTo", ""},
                   {"hoursPerWeek", jsNumber(nonNegativeNumber(memberOf(profileOf(state), "contractHours")))},
                   {"workWeekdays", weekdays}};
    // Built before the period is moved into the change, which would leave nothing to read the id
    // from.
    json answer = {{"id", period["id"]}, {"validFrom", start}};
    // With no list in the record, a path ending in a number would not fit: applying it creates
    // objects on the way, never arrays. The list is therefore set as a whole with its first entry;
    // otherwise the period is appended at the index equal to the length.
    if (periods.empty() && !memberOf(state, "contractPeriods").is_array()) {
        changes.set(json::array({"contractPeriods"}), json::array({std::move(period)}));
    } else {
        changes.set(json::array({"contractPeriods", periods.size()}), std::move(period));
    }
    return answer;
}

// Removes this one entry and leaves the dates of the others alone. Unlike the children, the last
// period may go too, which leaves an empty list.
json removeContractPeriod(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "removeContractPeriod";
    expectArgs(args, 1, 1, op);
    changes.remove(json::array({"contractPeriods", placeOf(contractsOf(state), args, 0, op, "Vertragszeitraum")}));
    return nullptr;
}

// (id, field, value): the label as typed; a date that is no valid date is stored as "" (the period then
// counts as without it); hours as a number, a negative one as 0. Answers what is stored.
json setContractPeriodField(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setContractPeriodField";
    expectArgs(args, 3, 3, op);
    const std::string field = stringArg(args, 1, op);
    json value;
    if (field == "label") {
        value = stringArg(args, 2, op);
    } else if (field == "validFrom" || field == "validTo") {
        // Two kinds of bad input differ here: a value that is no text is thrown as an error, while
        // text that is no valid date clears the field. The answer tells the page which of the two
        // values was kept.
        value = isValidIsoDateString(stringArg(args, 2, op)) ? arg(args, 2) : json("");
    } else if (field == "hoursPerWeek") {
        value = jsNumber(std::max(0.0, numberArg(args, 2, op)));
    } else {
        throw ArgumentError(op + ": unbekanntes Feld " + field);
    }
    // Looked up after field and value have passed their checks, so an unknown field is reported
    // even when the id is unknown as well.
    const std::size_t index = placeOf(contractsOf(state), args, 0, op, "Vertragszeitraum");
    changes.set(json::array({"contractPeriods", index, field}), value);
    return value;
}

json setContractPeriodWeekdays(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setContractPeriodWeekdays";
    expectArgs(args, 2, 2, op);
    const std::vector<int> days = weekdaysArg(args, 1, op);
    // Placed before the test for an empty choice, so an unknown period is an error whatever days
    // were sent.
    const std::size_t index = placeOf(contractsOf(state), args, 0, op, "Vertragszeitraum");
    if (days.empty()) {
        return choice(false, "Mindestens ein Arbeitstag für Sollzeit und Urlaub muss je Vertragszeitraum ausgewählt sein");
    }
    // Only the list is written; a period has no day count beside it here, as the profile has.
    changes.set(json::array({"contractPeriods", index, "workWeekdays"}), days);
    return choice(true);
}

// --- school years and vacation calendars -----------------------------------------------------------------

std::vector<int> yearsArg(const json& args, std::size_t index, const std::string& op) {
    std::vector<int> years;
    for (const json& year : arrayArg(args, index, op)) {
        if (!year.is_number_integer()) throw ArgumentError(op + ": Schuljahre sind ganze Zahlen");
        // Order and repeats are kept as sent. The callers pass the list through
        // normalizeEnabledSchoolYears before it is stored.
        years.push_back(year.get<int>());
    }
    return years;
}

// Appends `more` to the existing years and normalises the result. A `list` that is no array counts
// as empty, and with an empty `more` this only normalises.
json withYears(const json& list, const std::vector<int>& more) {
    json years = listIn(list);
    for (int year : more) years.push_back(year);
    return normalizeEnabledSchoolYears(years);
}

// (years): the current year is archived first; when it is no longer enabled the first enabled one comes up,
// otherwise the calendar-bound lists follow the new choice.
json setEnabledSchoolYears(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "setEnabledSchoolYears";
    expectArgs(args, 1, 1, op);
    const std::vector<int> years = yearsArg(args, 0, op);
    if (years.empty()) {
        // Written out instead of using choice(), because this result also declares `switched`.
        return {{"accepted", false}, {"message", "Mindestens ein Schuljahr muss aktiv bleiben"}, {"switched", false}};
    }
    // `after` is the working copy from here on, and `state` stays untouched as the other side of
    // the comparison at the end. Archiving must precede the switch, which replaces the current
    // year's data.
    json after = rememberSchoolYear(state, idsOf(context));
    const std::vector<int> enabled = normalizeEnabledSchoolYears(json(years));
    after["enabledSchoolYears"] = enabled;
    const json& current = memberOf(after, "schoolYearStart");
    // With 2024 as the current year and 2025 and 2026 chosen, 2024 is not found and the switch
    // follows. A current year that is no integer counts as not enabled. The result is settled here
    // because `current` refers into `after`, which is moved from below.
    const bool switched = !current.is_number_integer() ||
                          std::find(enabled.begin(), enabled.end(), current.get<int>()) == enabled.end();
    if (switched) {
        after = switchSchoolYear(std::move(after), enabled.front(), idsOf(context), context.now);
        repairRestoredYearSnapshots(after);
    } else {
        after = seedOriginalLists(std::move(after), idsOf(context));
    }
    // The working copy is dropped when the command returns; what reaches the record is what this
    // comparison puts into `changes`.
    recordDifferences(state, after, changes);
    return {{"accepted", true}, {"message", ""}, {"switched", switched}};
}

// (fileName, enable, calendars): the years of the file are enabled, and each calendar the user took is
// stored for its year, stamped now. A calendar that is not complete for its year is refused.
json storeVacationCalendars(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "storeVacationCalendars";
    expectArgs(args, 3, 3, op);
    const std::string fileName = stringArg(args, 0, op);
    json after = state;
    // Years that are already enabled remain so; those of the file are added to them.
    after["enabledSchoolYears"] = withYears(memberOf(state, "enabledSchoolYears"), yearsArg(args, 1, op));
    // The type test also guards the access behind it: on a constant object the index operator must
    // not be used with a key that is absent.
    json imports = memberOf(state, "vacationCalendarImports").is_object() ? state["vacationCalendarImports"] : json::object();
    // Nothing is recorded until the loop is done, so a single refused calendar rejects the whole
    // import, the enabled years included.
    for (const json& calendar : arrayArg(args, 2, op)) {
        const json& year = memberOf(calendar, "year");
        if (!year.is_number_integer()) throw ArgumentError(op + ": Kalender ohne Schuljahr");
        json stored = {{"fileName", fileName},
                       {"importedAt", context.now},
                       {"complete", true},
                       {"missingGroups", json::array()},
                       {"blocks", listIn(memberOf(calendar, "blocks"))},
                       {"dates", listIn(memberOf(calendar, "dates"))}};
        const json& schoolFreeDays = listIn(memberOf(calendar, "schoolFreeDays"));
        // The member is left out when there are no such days, instead of being stored as an empty
        // list.
        if (!schoolFreeDays.empty()) stored["schoolFreeDays"] = schoolFreeDays;
        const std::string key = std::to_string(year.get<int>());
        // The entry claims to be complete, and the normaliser's view of it decides. Its output
        // serves only for this test; what is stored below is the entry as built above.
        const json checked = normalizeVacationCalendarImports(json{{key, stored}});
        // The first test also covers an entry that did not come through normalisation, and keeps
        // the lookup after it on an existing key.
        if (!memberOf(memberOf(checked, key), "complete").is_boolean() || !checked[key]["complete"].get<bool>()) {
            throw ArgumentError(op + ": Ferienkalender für " + key + " ist unvollständig");
        }
        // Calendars are keyed by the year as text, such as "2024". An earlier import for the same
        // year is replaced, and those of other years stay.
        imports[key] = std::move(stored);
    }
    after["vacationCalendarImports"] = std::move(imports);
    // Runs once years and calendars are both in place, because the lists are derived from the
    // record as it will be.
    recordDifferences(state, seedOriginalLists(std::move(after), idsOf(context)), changes);
    return nullptr;
}

// (year): the year stays enabled; its calendar-bound lists follow.
json removeVacationCalendar(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "removeVacationCalendar";
    expectArgs(args, 1, 1, op);
    json after = state;
    // The key is the year as text, so 2024 erases "2024"; a year without a calendar erases
    // nothing.
    if (after["vacationCalendarImports"].is_object()) after["vacationCalendarImports"].erase(std::to_string(intArg(args, 0, op)));
    recordDifferences(state, seedOriginalLists(std::move(after), idsOf(context)), changes);
    return nullptr;
}

// (enabledSchoolYears, imports): both as they were before an import that could not be kept.
json restoreVacationCalendars(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    const std::string op = "restoreVacationCalendars";
    expectArgs(args, 2, 2, op);
    json after = state;
    // Replaces the enabled years instead of adding to them, so years that the import had enabled
    // disappear again.
    after["enabledSchoolYears"] = withYears(json(yearsArg(args, 0, op)), {});
    // The map is replaced as a whole, which also drops calendars that are not in the argument. It
    // comes from the page and is normalised before it is stored.
    after["vacationCalendarImports"] = normalizeVacationCalendarImports(objectArg(args, 1, op));
    recordDifferences(state, seedOriginalLists(std::move(after), idsOf(context)), changes);
    return nullptr;
}

// --- security --------------------------------------------------------------------------------------------

// (minutes): 0 stands for "never".
json setIdleLockMinutes(const json&, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setIdleLockMinutes";
    expectArgs(args, 1, 1, op);
    const int minutes = intArg(args, 0, op);
    // The upper bound is one day: 24 * 60 = 1440, which is itself still accepted.
    if (minutes < 0 || minutes > 24 * 60) throw ArgumentError(op + ": Minuten von 0 bis 1440");
    // Kept at the top level of the record, not in the profile as the appearance is.
    changes.set(json::array({"idleLockMinutes"}), minutes);
    return nullptr;
}

// Light, dark or as the desktop: a view setting of the profile.
json setAppearance(const json&, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setAppearance";
    expectArgs(args, 1, 1, op);
    const std::string choice = stringArg(args, 0, op);
    // The spelling must match exactly; any other text is refused before it can be stored. The same
    // three words stand in the signature below.
    if (choice != "system" && choice != "light" && choice != "dark") throw ArgumentError(op + ": system, light oder dark");
    changes.set(json::array({"profile", "appearance"}), choice);
    return nullptr;
}

}  // namespace

// Each command is entered twice under the same name: with its function and with its signature.
// Signature parameters stand in the order in which the function reads its arguments. Builds with
// ARVELO_CHECK_ANSWERS refuse a command without a signature and compare each result with the
// declared type before its changes are applied.
void registerSettingsCommands(OperationTable& table) {
    const auto id = api::Param{"id", api::text()};
    const auto days = api::Param{"days", api::list(api::number())};
    // Both field commands answer with the value as stored, which is text for names, labels and
    // dates and a number for hours and vacation days.
    const auto stored = api::oneOf({api::text(), api::number()});
    table.command("setProfileField", setProfileField);
    // The literals repeat the fields that setProfileField accepts; a new field has to be added in
    // both places.
    table.sign("setProfileField", {{"field", api::oneOf({api::literal("firstName"), api::literal("lastName"),
                                                         api::literal("contractHours"), api::literal("vacationDays")})},
                                   {"value", stored}}, stored);
    table.command("setOpeningBalance", setOpeningBalance);
    table.sign("setOpeningBalance", {{"amount", api::number()}}, api::number());
    table.command("setWorkWeekdays", setWorkWeekdays);
    table.sign("setWorkWeekdays", {days}, choiceType());

    table.command("addStudent", addStudent);
    table.sign("addStudent", {}, api::text());
    table.command("renameStudent", renameStudent);
    table.sign("renameStudent", {id, {"name", api::text()}}, api::null());
    table.command("removeStudent", removeStudent);
    table.sign("removeStudent", {id}, api::boolean());

    table.command("addContractPeriod", addContractPeriod);
    table.sign("addContractPeriod", {}, addedContractPeriodType());
    table.command("removeContractPeriod", removeContractPeriod);
    table.sign("removeContractPeriod", {id}, api::null());
    table.command("setContractPeriodField", setContractPeriodField);
    // The same pairing holds here: these four names are the branches of setContractPeriodField.
    table.sign("setContractPeriodField", {id, {"field", api::oneOf({api::literal("label"), api::literal("validFrom"),
                                                                    api::literal("validTo"), api::literal("hoursPerWeek")})},
                                          {"value", stored}}, stored);
    table.command("setContractPeriodWeekdays", setContractPeriodWeekdays);
    table.sign("setContractPeriodWeekdays", {id, days}, choiceType());

    table.command("setEnabledSchoolYears", setEnabledSchoolYears);
    table.sign("setEnabledSchoolYears", {{"years", api::list(api::number())}}, schoolYearsChoiceType());
    table.command("storeVacationCalendars", storeVacationCalendars);
    table.sign("storeVacationCalendars", {{"fileName", api::text()}, {"enable", api::list(api::number())},
                                          {"calendars", api::list(calendarChoiceType())}}, api::null());
    table.command("removeVacationCalendar", removeVacationCalendar);
    table.sign("removeVacationCalendar", {{"year", api::number()}}, api::null());
    table.command("restoreVacationCalendars", restoreVacationCalendars);
    // The imports are declared without a shape; the command itself demands an object and
    // normalises it.
    table.sign("restoreVacationCalendars", {{"enabledSchoolYears", api::list(api::number())}, {"imports", api::any()}}, api::null());

    table.command("setIdleLockMinutes", setIdleLockMinutes);
    table.sign("setIdleLockMinutes", {{"minutes", api::number()}}, api::null());
    table.command("setAppearance", setAppearance);
    table.sign("setAppearance", {{"choice", api::oneOf({api::literal("system"), api::literal("light"), api::literal("dark")})}},
               api::null());
}

}  // namespace arvelo::bindings
