// Commands of the timetable editor: a child's slots and lead/lag, a period's label and dates, adding and
// removing periods, taking over last year's timetable and the certificate end time. Each checks its rules on
// the held record and keeps what follows from the change (the period's own weeks, the certificate days).

#include <array>

#include "arvelo/contracts.hpp"
#include "arvelo/dates.hpp"
#include "arvelo/facts.hpp"
#include "arvelo/months.hpp"
#include "arvelo/schedule.hpp"
#include "arvelo/state.hpp"
#include "arvelo/values.hpp"
#include "api_shapes.hpp"
#include "commands.hpp"
#include "operations.hpp"

namespace arvelo::bindings {
namespace {

constexpr std::array<std::string_view, 5> WEEKDAYS = {"Mo", "Di", "Mi", "Do", "Fr"};

// What a slot edit did: "stored" or "cleared"; "incomplete" or "invalid" for a pair that is not stored.
// `message` is the status line's text.
api::TypeRef slotEditType() {
    static const api::TypeRef type = api::declare("ScheduleSlotEdit", api::object({
            {"outcome", api::oneOf({api::literal("stored"), api::literal("cleared"), api::literal("incomplete"),
                                    api::literal("invalid")})},
            {"message", api::text()}}));
    return type;
}

// The value a period field now holds, and a warning for the status line ("" when none).
api::TypeRef periodEditType() {
    static const api::TypeRef type =
        api::declare("SchedulePeriodEdit", api::object({{"value", api::text()}, {"message", api::text()}}));
    return type;
}

// The new period's id, and a note for the status line when its dates could not be derived.
api::TypeRef periodAddedType() {
    static const api::TypeRef type =
        api::declare("SchedulePeriodAdded", api::object({{"id", api::text()}, {"message", api::text()}}));
    return type;
}

const json& periodList(const json& state) {
    static const json none = json::array();
    const json& list = memberOf(state, "schedulePeriods");
    return list.is_array() ? list : none;
}

std::size_t periodAt(const json& state, const json& args, const std::string& op) {
    auto index = indexWithId(periodList(state), stringArg(args, 0, op));
    if (!index) throw ArgumentError(op + ": Stundenplan nicht gefunden");
    return *index;
}

std::size_t childAt(const json& period, const json& args, const std::string& op) {
    auto index = indexWithId(memberOf(period, "children"), stringArg(args, 1, op));
    if (!index) throw ArgumentError(op + ": Kind nicht gefunden");
    return *index;
}

std::string weekArg(const json& args, std::size_t index, const std::string& op) {
    std::string week = stringArg(args, index, op);
    if (week != "evenWeek" && week != "oddWeek") {
        throw ArgumentError(op + ": Argument " + std::to_string(index + 1) + " muss \"evenWeek\" oder \"oddWeek\" sein");
    }
    return week;
}

std::string dayArg(const json& args, std::size_t index, const std::string& op) {
    std::string day = stringArg(args, index, op);
    for (std::string_view known : WEEKDAYS) {
        if (day == known) return day;
    }
    throw ArgumentError(op + ": Argument " + std::to_string(index + 1) + " muss ein Wochentag von Mo bis Fr sein");
}

json slotEdit(std::string_view outcome, std::string_view message = {}) {
    return {{"outcome", outcome}, {"message", message}};
}

// (periodId, childId, week, day, from, to): both times empty clears the day; a pair is stored only when both
// are times of day, keeping the day's pause. The period's own weeks follow its first child (records without
// children hold them on the period).
json setScheduleSlot(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setScheduleSlot";
    expectArgs(args, 6, 6, op);
    const std::size_t p = periodAt(state, args, op);
    const json& period = periodList(state)[p];
    const std::size_t c = childAt(period, args, op);
    const std::string week = weekArg(args, 2, op);
    const std::string day = dayArg(args, 3, op);
    const std::string from = stringArg(args, 4, op);
    const std::string to = stringArg(args, 5, op);

    const json& children = period["children"];
    const json& stored = memberOf(children[c], week);
    json changed = stored;  // the child's week after the edit
    json outcome;
    if (from.empty() && to.empty()) {
        if (stored.is_object() && stored.contains(day)) {
            changes.remove(json::array({"schedulePeriods", p, "children", c, week, day}));
            changed.erase(day);
        }
        outcome = slotEdit("cleared", "Stundenplanzeit gelöscht");
    } else if (from.empty() || to.empty()) {
        return slotEdit("incomplete",
                        "Stundenplanzeit nicht gespeichert: Von und Bis müssen beide ausgefüllt oder beide leer sein.");
    } else if (!timeToMinutes(json(from)) || !timeToMinutes(json(to))) {
        return slotEdit("invalid", "Stundenplanzeit nicht gespeichert: Uhrzeiten bitte wie 8, 13.40 oder 13:40 eingeben.");
    } else {
        const double pause = nonNegativeNumber(memberOf(memberOf(stored, day), "pauseMinutes"));
        if (!changed.is_object()) changed = json::object();
        changed[day] = {{"from", from}, {"to", to}, {"pauseMinutes", jsNumber(pause)}};
        // A missing week is made on the way; one that is no object is replaced whole.
        if (stored.is_object() || stored.is_null()) {
            changes.set(json::array({"schedulePeriods", p, "children", c, week, day}), changed[day]);
        } else {
            changes.set(json::array({"schedulePeriods", p, "children", c, week}), changed);
        }
        outcome = slotEdit("stored");
    }
    for (const char* key : {"evenWeek", "oddWeek"}) {
        const json& first = c == 0 && key == week ? changed : memberOf(children[0], key);
        json mirrored = first.is_null() ? json::object() : first;
        if (memberOf(period, key) != mirrored) changes.set(json::array({"schedulePeriods", p, key}), std::move(mirrored));
    }
    return outcome;
}

// (periodId, childId, field, minutes): rounded and held to 0..15; answers what is stored.
json setScheduleChildMinutes(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setScheduleChildMinutes";
    expectArgs(args, 4, 4, op);
    const std::size_t p = periodAt(state, args, op);
    const std::size_t c = childAt(periodList(state)[p], args, op);
    const std::string field = stringArg(args, 2, op);
    if (field != "preLeadMinutes" && field != "postLeadMinutes") {
        throw ArgumentError(op + ": Argument 3 muss \"preLeadMinutes\" oder \"postLeadMinutes\" sein");
    }
    const int minutes = normalizeLeadLagMinutes(arg(args, 3));
    changes.set(json::array({"schedulePeriods", p, "children", c, field}), minutes);
    return minutes;
}

// (periodId, field, value): the label as typed; a date that is no date is stored as "" (not set).
json setSchedulePeriodField(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setSchedulePeriodField";
    expectArgs(args, 3, 3, op);
    const std::size_t p = periodAt(state, args, op);
    const std::string field = stringArg(args, 1, op);
    if (field != "label" && field != "validFrom" && field != "validTo") {
        throw ArgumentError(op + ": Argument 2 muss \"label\", \"validFrom\" oder \"validTo\" sein");
    }
    std::string value = stringArg(args, 2, op);
    if (field != "label" && !isValidIsoDateString(json(value))) value.clear();
    changes.set(json::array({"schedulePeriods", p, field}), value);
    std::string message;
    if (field == "validFrom" && value.empty()) message = "Warnung: Beim Stundenplan fehlt gültig von; Zeitraum bitte prüfen";
    return {{"value", value}, {"message", message}};
}

// A new period in front, continuing after the others up to the end of the accounting year where that is
// clear, with one blank child per student.
json addSchedulePeriod(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "addSchedulePeriod");
    const json& existing = periodList(state);
    const std::string accountingEnd = schoolYearAccountingEnd(RecordFacts(state));
    const std::string start = nextDateAfterPeriods(existing, isoDate(schoolYearStartOf(state), 8, 1), accountingEnd);
    const std::string id = idsOf(context).newUuid();
    json added = {{"id", id},
                  {"label", "Stundenplan " + std::to_string(existing.size() + 1)},
                  {"validFrom", start},
                  {"validTo", start.empty() ? std::string() : accountingEnd},
                  {"evenWeek", json::object()},
                  {"oddWeek", json::object()},
                  {"children", json::array()}};
    json periods = json::array();
    periods.push_back(std::move(added));
    for (const json& period : existing) periods.push_back(period);
    changes.set(json::array({"schedulePeriods"}), syncScheduleChildrenWithStudents(
                                                       periods, memberOf(memberOf(state, "profile"), "students"), idsOf(context)));
    std::string message;
    if (start.empty() && !existing.empty()) {
        message = "Neuer Stundenplan angelegt: Gültigkeitszeitraum bitte festlegen; eine überschneidungsfreie "
                  "Fortsetzung war nicht eindeutig ableitbar";
    }
    return {{"id", id}, {"message", message}};
}

// (periodId): the last period stays; answers whether the period was removed.
json removeSchedulePeriod(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "removeSchedulePeriod";
    expectArgs(args, 1, 1, op);
    const std::size_t p = periodAt(state, args, op);
    if (periodList(state).size() < 2) return false;
    changes.remove(json::array({"schedulePeriods", p}));
    return true;
}

// Last school year's timetable, moved into this one with fresh ids; answers whether there was one.
json copyPreviousScheduleCommand(const json& state, const json& args, const RequestContext& context, Changes& changes) {
    expectArgs(args, 0, 0, "copyPreviousSchedule");
    ScheduleCopy copy = copyPreviousSchedule(state, idsOf(context));
    if (!copy.copied) return false;
    changes.set(json::array({"schedulePeriods"}), std::move(copy.state["schedulePeriods"]));
    return true;
}

// (time): a text that is no time of day means the default; the certificate days carry the new time.
json setCertificateEndTime(const json& state, const json& args, const RequestContext&, Changes& changes) {
    const std::string op = "setCertificateEndTime";
    expectArgs(args, 1, 1, op);
    json time = normalizeTimeOrDefault(json(stringArg(args, 0, op)), json(DEFAULT_CERTIFICATE_END_TIME));
    // The days follow the calendar alone; the end time is only stamped on them.
    json days = computeCertificateDays(RecordFacts(state));
    for (json& day : days) day["endTime"] = time;
    changes.set(json::array({"certificateEndTime"}), time);
    changes.set(json::array({"certificateDays"}), std::move(days));
    return time;
}

}  // namespace

void registerScheduleCommands(OperationTable& table) {
    const auto period = api::Param{"periodId", api::text()};
    const auto child = api::Param{"childId", api::text()};
    const auto week = api::Param{"week", api::oneOf({api::literal("evenWeek"), api::literal("oddWeek")})};
    table.command("setScheduleSlot", setScheduleSlot);
    table.sign("setScheduleSlot", {period, child, week, {"day", api::text()}, {"from", api::text()}, {"to", api::text()}},
               slotEditType());
    table.command("setScheduleChildMinutes", setScheduleChildMinutes);
    table.sign("setScheduleChildMinutes",
               {period, child, {"field", api::oneOf({api::literal("preLeadMinutes"), api::literal("postLeadMinutes")})},
                {"minutes", api::number()}},
               api::number());
    table.command("setSchedulePeriodField", setSchedulePeriodField);
    table.sign("setSchedulePeriodField",
               {period, {"field", api::oneOf({api::literal("label"), api::literal("validFrom"), api::literal("validTo")})},
                {"value", api::text()}},
               periodEditType());
    table.command("addSchedulePeriod", addSchedulePeriod);
    table.sign("addSchedulePeriod", {}, periodAddedType());
    table.command("removeSchedulePeriod", removeSchedulePeriod);
    table.sign("removeSchedulePeriod", {period}, api::boolean());
    table.command("copyPreviousSchedule", copyPreviousScheduleCommand);
    table.sign("copyPreviousSchedule", {}, api::boolean());
    table.command("setCertificateEndTime", setCertificateEndTime);
    table.sign("setCertificateEndTime", {{"time", api::text()}}, api::text());
}

}  // namespace arvelo::bindings
