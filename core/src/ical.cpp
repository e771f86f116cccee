/*
 * Turns iCalendar text into vacation days per school year, and cleans such calendars when they
 * come back as stored JSON. On the first path the text is unfolded and cut into events, each event
 * is filtered by its words and reduced to an inclusive range of days, and the ranges are spread
 * over the school-year windows and checked for completeness. On the second path stored blocks and
 * dates are validated again, and the day list and completeness are computed afresh. The functions
 * share no mutable state, but unfolding must come before a property is read.
 */
#include "arvelo/ical.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "arvelo/dates.hpp"
#include "arvelo/numbers.hpp"

namespace arvelo {
namespace {

// Days an event may contribute: the span of the configurable school years.
constexpr std::string_view SPAN_FIRST = "2026-08-01";
constexpr std::string_view SPAN_LAST = "2041-08-31";

// Words are matched whole, so each compound needs its own entry: "ferien" does not match inside
// "sommerferien". Entries must be lower case, because the text is lowered before the search.
constexpr std::array<std::string_view, 10> VACATION_WORDS = {
    "ferien",          "ferientag",  "sommerferien", "herbstferien",  "weihnachtsferien",
    "winterferien", "halbjahresferien", "osterferien", "pfingstferien", "schulferien",
};

// Continuation lines (a line break followed by a blank or a tab) join their line.
std::string unfold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t next = i;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') next = i + 1;
        // A bare line feed and a CRLF both count as the break. Jumping to the blank and letting
        // the loop step past it drops the break and exactly one blank, so "Som\r\n merferien"
        // becomes "Sommerferien".
        if (text[next] == '\n' && next + 1 < text.size() && (text[next + 1] == ' ' || text[next + 1] == '\t')) {
            i = next + 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The result is a view into the caller's text and must not outlive it. Text made of blanks alone
// gives an empty view.
std::string_view trim(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A missing line and a matching line without a colon look the same to callers: found is false and
// the other fields are empty.
struct Property {
    bool found = false;
    std::vector<std::string> parameters;  // upper-case
    std::string value;
};

// The first line whose upper-case form begins with `name`.
Property property(std::string_view event, std::string_view name) {
    std::size_t start = 0;
    while (start <= event.size()) {
        std::size_t end = event.find('\n', start);
        std::string_view line = event.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.size() >= name.size() && upper(line.substr(0, name.size())) == name) {
            Property result;
            auto colon = line.find(':');
            if (colon == std::string_view::npos) return result;
            result.found = true;
            auto semicolon = line.find(';');
            // A semicolon starts parameters when it stands ahead of the colon; a later one belongs
            // to the value. "DTEND;VALUE=DATE:20261017" gives the parameter "VALUE=DATE" and the
            // value "20261017".
            if (semicolon != std::string_view::npos && semicolon < colon) {
                std::string_view parameters = line.substr(semicolon + 1, colon - semicolon - 1);
                std::size_t from = 0;
                while (true) {
                    auto cut = parameters.find(';', from);
                    result.parameters.push_back(upper(parameters.substr(from, cut == std::string_view::npos ? cut : cut - from)));
                    if (cut == std::string_view::npos) break;
                    from = cut + 1;
                }
            }
            // Lines are split at the line feed, so trimming also removes the carriage return that
            // a CRLF line still carries.
            result.value = std::string(trim(line.substr(colon + 1)));
            return result;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return {};
}

// Lower case for ASCII and the German capitals, as the vacation test needs.
std::string lowerGerman(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xC3 && i + 1 < text.size()) {
            unsigned char d = static_cast<unsigned char>(text[i + 1]);
            // In UTF-8 these capitals differ from their small letters by 0x20 in the second byte:
            // C3 84 becomes C3 A4. Both bytes are consumed together, so the second is not lowered
            // on its own.
            if (d == 0x84 || d == 0x96 || d == 0x9C) d += 0x20;  // Ä Ö Ü
            out += static_cast<char>(c);
            out += static_cast<char>(d);
            ++i;
        } else if (c == 0xE1 && text.substr(i, 3) == "\xE1\xBA\x9E") {  // capital sharp s
            out += "\xC3\x9F";
            // Two of the three bytes are skipped here, the last by the loop's own step.
            i += 2;
        } else {
            out += static_cast<char>(std::tolower(c));
        }
    }
    return out;
}

// Letters that continue a word: a-z, ä, ö, ü, ß (lower case, UTF-8).
bool letterBefore(std::string_view text, std::size_t at) {
    // Looks backwards from the match. For a two-byte letter the byte just before it is the
    // trailing one, so the lead byte is checked one place further back. Digits, hyphens and the
    // start of the text do not continue a word.
    if (at == 0) return false;
    unsigned char c = static_cast<unsigned char>(text[at - 1]);
    if (c >= 'a' && c <= 'z') return true;
    if (at >= 2 && static_cast<unsigned char>(text[at - 2]) == 0xC3) return c == 0xA4 || c == 0xB6 || c == 0xBC || c == 0x9F;
    return false;
}

bool letterAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= 'a' && c <= 'z') return true;
    if (c == 0xC3 && at + 1 < text.size()) {
        unsigned char d = static_cast<unsigned char>(text[at + 1]);
        return d == 0xA4 || d == 0xB6 || d == 0xBC || d == 0x9F;
    }
    return false;
}

// The date of a DTSTART or DTEND value: its first eight characters as YYYYMMDD.
std::optional<Days> eventDate(const Property& found) {
    // Time and zone are ignored: "20261005T080000Z" gives 2026-10-05. A missing property, a short
    // value or a non-digit among the first eight characters gives no date.
    if (!found.found || found.value.size() < 8) return std::nullopt;
    for (int i = 0; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(found.value[i]))) return std::nullopt;
    }
    const std::string& v = found.value;
    return parseIsoDate(v.substr(0, 4) + "-" + v.substr(4, 2) + "-" + v.substr(6, 2));
}

bool isPlainDate(const std::string& value) {
    return value.size() == 8 && std::all_of(value.begin(), value.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Both ends are inclusive and keep the full extent of the event, even where it leaves the span.
// The list of days holds just the clipped part, in ascending order.
struct VacationEvent {
    Days first;
    Days last;
    std::vector<Days> days;  // inside the span
};

// Gives nothing for an event without vacation words, without a readable start, with an end before
// its start after the adjustments below, or with no day inside the span. The caller counts all of
// these as ignored.
std::optional<VacationEvent> readEvent(std::string_view event) {
    Property summary = property(event, "SUMMARY");
    Property categories = property(event, "CATEGORIES");
    if (!isVacationEventText(summary.value + " " + categories.value)) return std::nullopt;
    Property startProperty = property(event, "DTSTART");
    auto start = eventDate(startProperty);
    if (!start) return std::nullopt;
    Property endProperty = property(event, "DTEND");
    // Without a DTEND the event lasts one day, since none of the adjustments below then applies.
    Days end = eventDate(endProperty).value_or(*start);

    Days last = end;
    // An all-day end is recognised by its parameter or, for files that omit it, by a value of
    // eight bare digits.
    const bool allDay = std::find(endProperty.parameters.begin(), endProperty.parameters.end(), "VALUE=DATE") !=
                            endProperty.parameters.end() ||
                        isPlainDate(endProperty.value);
    const std::string& value = endProperty.value;
    if (endProperty.found && allDay) {
        // The end of an all-day event is exclusive in iCalendar: start 20261005 and end 20261017
        // make 2026-10-16 the last day. If both dates are equal, the last day falls before the
        // start and the event is dropped below.
        last = end - std::chrono::days(1);
    } else if (end < *start) {
        // A timed event that ends on an earlier day than it starts is kept as a single day.
        last = *start;
    } else if (value.find('T') != std::string::npos && value.size() >= 15 && value.compare(9, 6, "000000") == 0) {
        // An end at midnight does not touch the day it names: "20261017T000000" also makes
        // 2026-10-16 the last day. Characters 9 to 14 of the value hold the time.
        last = end - std::chrono::days(1);
    }
    if (last < *start) return std::nullopt;

    // Only the part inside the span is walked, so a block of any length costs at most the span.
    const Days spanFirst = *parseIsoDate(SPAN_FIRST);
    const Days spanLast = *parseIsoDate(SPAN_LAST);
    VacationEvent result{*start, last, {}};
    for (Days day = std::max(*start, spanFirst); day <= std::min(last, spanLast); day += std::chrono::days(1)) {
        result.days.push_back(day);
    }
    if (result.days.empty()) return std::nullopt;
    return result;
}

// A window runs thirteen months, from 1 August to 31 August of the next year, so neighbouring
// windows share an August. A day in August 2027 belongs to both 2026 and 2027.
Days windowStart(int year) { return *parseIsoDate(isoDate(year, 8, 1)); }
Days windowEnd(int year) { return *parseIsoDate(isoDate(year + 1, 8, 31)); }

Json blocksJson(const std::vector<VacationBlock>& blocks, bool withDayCount) {
    Json list = Json::array();
    for (const auto& block : blocks) {
        Json item = {{"start", block.start}, {"end", block.end}};
        // Both ends count, so 2026-10-05 to 2026-10-16 is 12 days. The count covers the whole
        // block, including days outside the school-year window.
        if (withDayCount) item["dayCount"] = daysBetween(block.start, block.end) + 1;
        list.push_back(std::move(item));
    }
    return list;
}

// The key as a configurable year without a built-in calendar.
std::optional<int> importYear(const std::string& key) {
    auto number = toNumber(Json(key));
    auto year = number ? toInteger<int>(*number) : std::nullopt;
    // The blank test refuses an empty key whatever number it converts to, and the comparison
    // refuses a key whose value changed on becoming an integer, such as a fraction.
    if (!year || trim(key).empty() || *year != *number) return std::nullopt;
    if (*year < MIN_SCHOOL_YEAR || *year > MAX_SCHOOL_YEAR || hasBuiltInVacationCalendar(*year)) return std::nullopt;
    return year;
}

// Returns null when no day survives, which tells the caller to drop the record. The school-year
// window limits the dates, while kept blocks retain their stored ends.
Json normalizedImport(int year, const Json& stored) {
    const Json& blocksStored = stored.is_object() && stored.contains("blocks") ? stored["blocks"] : Json();
    const Json& datesStored = stored.is_object() && stored.contains("dates") ? stored["dates"] : Json();
    // Blocks may lie up to a month ahead of the window. For 2026, a block from 2026-07-27 to
    // 2026-09-08 is kept whole, but its dates begin at 2026-08-01.
    const Days reachFirst = *parseIsoDate(isoDate(year, 7, 1));
    const Days first = windowStart(year);
    const Days last = windowEnd(year);

    std::vector<VacationBlock> blocks;
    if (blocksStored.is_array()) {
        for (const auto& item : blocksStored) {
            if (!item.is_object()) continue;
            const Json& start = item.contains("start") ? item["start"] : Json();
            const Json& end = item.contains("end") ? item["end"] : Json();
            if (!isValidIsoDate(start) || !isValidIsoDate(end)) continue;
            auto from = *parseIsoDate(start.get<std::string>());
            auto to = *parseIsoDate(end.get<std::string>());
            if (to < from || to < reachFirst || from > last) continue;
            blocks.push_back({start.get<std::string>(), end.get<std::string>()});
        }
    }
    // ISO dates of equal length sort as text in calendar order, so no parsing is needed here.
    std::sort(blocks.begin(), blocks.end(), [](const VacationBlock& a, const VacationBlock& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });

    // The set merges overlapping blocks and repeated dates and yields the days in ascending order.
    std::set<std::string> dates;
    // Blocks take precedence: the stored dates are consulted just when no valid block is left.
    if (!blocks.empty()) {
        for (const auto& block : blocks) {
            for (Days day = std::max(*parseIsoDate(block.start), first); day <= std::min(*parseIsoDate(block.end), last);
                 day += std::chrono::days(1)) {
                dates.insert(formatIsoDate(day));
            }
        }
    } else if (datesStored.is_array()) {
        for (const auto& date : datesStored) {
            if (!isValidIsoDate(date)) continue;
            auto day = *parseIsoDate(date.get<std::string>());
            if (day >= first && day <= last) dates.insert(date.get<std::string>());
        }
    }
    if (dates.empty()) return Json();

    std::vector<std::string> dateList(dates.begin(), dates.end());
    // Completeness is worked out from the cleaned data; a completeness flag in the stored record
    // is not read.
    VacationCompleteness completeness = vacationCompletenessForSchoolYear(year, dateList, blocks);
    const Json fileName = stored.is_object() ? stored.value("fileName", Json()) : Json();
    const Json importedAt = stored.is_object() ? stored.value("importedAt", Json()) : Json();
    return {
        {"fileName", fileName.is_string() && !fileName.get<std::string>().empty() ? fileName : Json("Ferienkalender.ics")},
        {"importedAt", importedAt.is_string() ? importedAt : Json("")},
        {"complete", completeness.complete},
        {"missingGroups", completeness.missingGroups},
        {"blocks", blocksJson(blocks, true)},
        {"dates", dateList},
    };
}

}  // namespace

bool isVacationEventText(std::string_view summaryAndCategories) {
    const std::string text = lowerGerman(summaryAndCategories);
    for (std::string_view word : VACATION_WORDS) {
        // A rejected hit does not end the search. In "Ferienkurs Ferien" the hit at 0 is followed
        // by a letter, but the one at 11 stands alone and matches.
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            if (!letterBefore(text, at) && !letterAt(text, at + word.size())) return true;
        }
    }
    return false;
}

VacationICalResult parseVacationICal(std::string_view input) {
    VacationICalResult result;
    const std::string text = unfold(input);
    std::vector<VacationEvent> events;
    constexpr std::string_view BEGIN = "BEGIN:VEVENT";
    constexpr std::string_view END = "END:VEVENT";
    for (auto begin = text.find(BEGIN); begin != std::string::npos;) {
        auto end = text.find(END, begin + BEGIN.size());
        // An event without its end marker stops the scan and is not counted.
        if (end == std::string::npos) break;
        ++result.eventCount;
        if (auto event = readEvent(std::string_view(text).substr(begin + BEGIN.size(), end - begin - BEGIN.size()))) {
            events.push_back(std::move(*event));
        }
        begin = text.find(BEGIN, end + END.size());
    }
    result.vacationEventCount = static_cast<int>(events.size());
    result.ignoredEventCount = result.eventCount - result.vacationEventCount;

    std::set<std::string> completeDates;
    for (int year = MIN_SCHOOL_YEAR; year <= MAX_SCHOOL_YEAR; ++year) {
        const Days first = windowStart(year);
        const Days last = windowEnd(year);
        std::set<Days> days;
        VacationYearCalendar calendar;
        calendar.year = year;
        for (const auto& event : events) {
            // An event that crosses a window's edge is listed as a block in each window it
            // touches, with its full extent; its days are clipped to the window below.
            if (event.last < first || event.first > last) continue;
            calendar.blocks.push_back({formatIsoDate(event.first), formatIsoDate(event.last)});
            for (Days day : event.days) {
                if (day >= first && day <= last) days.insert(day);
            }
        }
        if (days.empty()) continue;
        for (Days day : days) calendar.dates.push_back(formatIsoDate(day));
        calendar.completeness = vacationCompletenessForSchoolYear(year, calendar.dates, calendar.blocks);
        // Incomplete years still get a calendar, but they add nothing to the overall school years
        // and dates. The set is needed because complete neighbouring years can share August days.
        if (calendar.completeness.complete) {
            result.schoolYears.push_back(year);
            completeDates.insert(calendar.dates.begin(), calendar.dates.end());
        }
        result.yearCalendars.push_back(std::move(calendar));
    }
    result.dates.assign(completeDates.begin(), completeDates.end());
    return result;
}

Json toJson(const VacationICalResult& result) {
    Json calendars = Json::array();
    for (const auto& calendar : result.yearCalendars) {
        Json completeness = toJson(calendar.completeness);
        calendars.push_back({{"year", calendar.year},
                             {"dates", calendar.dates},
                             {"blocks", blocksJson(calendar.blocks, false)},
                             {"complete", completeness["complete"]},
                             {"missingGroups", completeness["missingGroups"]},
                             {"groups", completeness["groups"]}});
    }
    return {{"dates", result.dates},
            {"schoolYears", result.schoolYears},
            {"yearCalendars", calendars},
            {"eventCount", result.eventCount},
            {"vacationEventCount", result.vacationEventCount},
            {"ignoredEventCount", result.ignoredEventCount}};
}

Json normalizeVacationCalendarImports(const Json& imports) {
    Json result = Json::object();
    if (!imports.is_object()) return result;
    for (const auto& [key, value] : imports.items()) {
        auto year = importYear(key);
        if (!year) continue;
        const std::string name = std::to_string(*year);
        // Differently written keys can stand for the same year; the first one that yields a record
        // wins. A rejected record leaves the place free for a later key.
        if (result.contains(name)) continue;
        Json record = normalizedImport(*year, value);
        if (!record.is_null()) result[name] = std::move(record);
    }
    return result;
}

}  // namespace arvelo
