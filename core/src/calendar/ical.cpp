/*
 * Turns the bytes of an iCalendar file into vacation calendars per school year, and normalizes
 * such imports once they are stored. parseVacationICal decodes the input, unfolds its lines,
 * collects the properties of each event and sorts the events into vacations, skipped events and
 * refusals; one refusal replaces the whole result. Accepted vacations are filed under school
 * years, expanded to days and tested for completeness. The properties are views into the unfolded
 * text, which therefore has to outlive them. normalizeVacationCalendarImports rebuilds stored
 * records and works out their completeness anew.
 */
#include "arvelo/ical.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/numbers.hpp"

namespace arvelo {
namespace {

// Days an event may contribute: the span of the configurable school years.
constexpr Days SPAN_FIRST_DAY = std::chrono::year(MIN_SCHOOL_YEAR) / 8 / 1;
constexpr Days SPAN_LAST_DAY = std::chrono::year(MAX_SCHOOL_YEAR + 1) / 8 / 31;

// The entries are in lower case because they are compared with the output of lowerGerman.
// Compounds need entries of their own: "ferien" inside "sommerferien" has a letter before it and
// does not match as a word.
constexpr std::array<std::string_view, 10> VACATION_WORDS = {
    "ferien",          "ferientag",  "sommerferien", "herbstferien",  "weihnachtsferien",
    "winterferien", "halbjahresferien", "osterferien", "pfingstferien", "schulferien",
};

// Line ends (CRLF, LF or CR alone) become LF, and continuation lines (a line end followed by a blank or a
// tab) join their line.
std::string unfold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        std::size_t next = i + 1;
        if (c == '\r' && next < text.size() && text[next] == '\n') ++next;
        if (next < text.size() && (text[next] == ' ' || text[next] == '\t')) {
            // Leaves i on the blank or tab, and the loop's increment steps past it. Just that one
            // character is removed; further blanks belong to the content.
            i = next;
            continue;
        }
        out += '\n';
        // The loop's increment then lands on `next`, so the LF of a CRLF is not seen as a second
        // line end.
        i = next - 1;
    }
    return out;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is converted, so the second argument has to be given in upper case already.
bool equalsUpper(std::string_view text, std::string_view upperName) {
    if (text.size() != upperName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upperAscii(text[i]) != upperName[i]) return false;
    }
    return true;
}

bool startsWithUpper(std::string_view text, std::string_view upperName) {
    return text.size() >= upperName.size() && equalsUpper(text.substr(0, upperName.size()), upperName);
}

// The result is a view into `text` and is valid only as long as the characters behind it.
std::string_view strip(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// True for an empty text as well, so callers check the length first.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The properties an event is read by, each taken from its first line.
enum PropertyName { SUMMARY, CATEGORIES, DTSTART, DTEND, RRULE, PROPERTY_COUNT };
constexpr std::array<std::string_view, PROPERTY_COUNT> PROPERTY_NAMES = {"SUMMARY", "CATEGORIES", "DTSTART", "DTEND",
                                                                         "RRULE"};

struct Property {
    bool found = false;             // the first line of that name has a colon
    std::string_view parameters;    // between the first ";" and the colon, as written
    std::string_view value;         // trimmed
};

// The first ";" or ":" ends the name; the value starts after the first colon outside a quoted parameter
// value (TZID="…:…").
std::optional<std::pair<PropertyName, Property>> contentLine(std::string_view line) {
    // A line without either character is all name: find_first_of gives npos, which min turns into
    // the line length.
    const auto nameEnd = std::min(line.find_first_of(";:"), line.size());
    const std::string_view name = line.substr(0, nameEnd);
    auto known = std::find_if(PROPERTY_NAMES.begin(), PROPERTY_NAMES.end(),
                              [&](std::string_view candidate) { return equalsUpper(name, candidate); });
    if (known == PROPERTY_NAMES.end()) return std::nullopt;
    const auto which = static_cast<PropertyName>(known - PROPERTY_NAMES.begin());
    Property result;
    bool quoted = false;
    for (std::size_t i = nameEnd; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            result.found = true;
            // With the colon directly after the name there are no parameters. In
            // "DTSTART;VALUE=DATE:20250707" the parameters are "VALUE=DATE" and the value is
            // "20250707".
            if (i > nameEnd) result.parameters = line.substr(nameEnd + 1, i - nameEnd - 1);
            result.value = strip(line.substr(i + 1));
            break;
        }
    }
    // A known name without a colon is still returned, with `found` false, so it takes up the place
    // of that property and a later line of the same name is not used.
    return std::pair{which, result};
}

// Compares whole pieces between semicolons, ignoring ASCII case, so "VALUE=DATE" is not found in
// "VALUE=DATE-TIME". After the last piece `from` is one past the length, which ends the loop.
bool hasParameter(std::string_view parameters, std::string_view upperParameter) {
    for (std::size_t from = 0; from <= parameters.size();) {
        const std::size_t cut = std::min(parameters.find(';', from), parameters.size());
        if (equalsUpper(parameters.substr(from, cut - from), upperParameter)) return true;
        from = cut + 1;
    }
    return false;
}

// Lower case for ASCII and the German capitals, as the vacation test needs.
std::string lowerGerman(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Both bytes of the character are copied here, so that tolower does not see the second one
        // on its own.
        if (c == 0xC3 && i + 1 < text.size()) {
            unsigned char d = static_cast<unsigned char>(text[i + 1]);
            if (d == 0x84 || d == 0x96 || d == 0x9C) d += 0x20;  // Ä Ö Ü
            out += static_cast<char>(c);
            out += static_cast<char>(d);
            ++i;
        } else if (c == 0xE1 && text.substr(i, 3) == "\xE1\xBA\x9E") {  // capital sharp s
            out += "\xC3\x9F";
            i += 2;
        } else {
            out += static_cast<char>(std::tolower(c));
        }
    }
    return out;
}

// Letters that continue a word: a-z, ä, ö, ü, ß (lower case, UTF-8).
bool letterBefore(std::string_view text, std::size_t at) {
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

// The wall clock in Europe/Berlin at a moment in UTC, by the EU rule: UTC+2 from the last Sunday of March
// 01:00 UTC until the last Sunday of October 01:00 UTC, else UTC+1. The rule needs no zone database, which
// the WebAssembly build does not have.
std::chrono::sys_seconds berlinWallClock(std::chrono::sys_seconds utc) {
    using namespace std::chrono;
    // The year of the UTC moment is enough, since both changes lie far from the turn of the year.
    const year y = year_month_day{floor<days>(utc)}.year();
    const sys_seconds summerFrom = sys_days{y / March / Sunday[last]} + 1h;
    const sys_seconds summerUntil = sys_days{y / October / Sunday[last]} + 1h;
    // The start of summer time is inclusive and its end exclusive. On 31 March 2024, 00:59 UTC is
    // 01:59 in Berlin and 01:00 UTC is 03:00.
    return utc + (utc >= summerFrom && utc < summerUntil ? 2h : 1h);
}

// A DTSTART or DTEND value: the date of its first eight characters (YYYYMMDD), or for a time in UTC
// (YYYYMMDDTHHMMSSZ) the date in Berlin; and whether it is midnight there.
struct Stamp {
    std::optional<Days> date;
    bool midnight = false;
};

Stamp readStamp(std::string_view value) {
    Stamp stamp;
    if (value.size() >= 8 && allDigits(value.substr(0, 8))) {
        // Eight digits need not be a date: parseIsoDate decides, and for something like 20250231
        // the stamp stays without one.
        stamp.date = parseIsoDate(std::string(value.substr(0, 4)) + "-" + std::string(value.substr(4, 2)) + "-" +
                                  std::string(value.substr(6, 2)));
    }
    // Position 8 holds the "T", positions 9 to 14 the time and position 15 the "Z". The length
    // test comes first and keeps these accesses in range.
    const bool utc = value.size() >= 16 && upperAscii(value[8]) == 'T' && allDigits(value.substr(9, 6)) &&
                     upperAscii(value[15]) == 'Z';
    if (stamp.date && utc) {
        auto number = [&](std::size_t at) { return (value[at] - '0') * 10 + (value[at + 1] - '0'); };
        const int h = number(9), m = number(11), s = number(13);
        // Second 60 is allowed because iCalendar permits leap seconds. An impossible time such as
        // 250000 skips the conversion, and the written date is kept.
        if (h < 24 && m < 60 && s <= 60) {
            using namespace std::chrono;
            const sys_seconds local = berlinWallClock(sys_seconds{*stamp.date} + hours(h) + minutes(m) + seconds(s));
            // The date has to be replaced before the midnight test, which compares with the Berlin
            // day. 20250706T220000Z becomes 7 July 2025, 00:00, so the date is the 7th and
            // `midnight` is true.
            stamp.date = floor<days>(local);
            stamp.midnight = local == *stamp.date;
            return stamp;
        }
    }
    // A local time, with or without TZID, is taken as written.
    stamp.midnight = value.find_first_of("Tt") != std::string_view::npos && value.size() >= 15 &&
                     value.compare(9, 6, "000000") == 0;
    return stamp;
}

// The properties of one event, outside its nested components (alarms).
struct EventText {
    // An empty optional means that no line of that name has been read, which differs from a line
    // read without a colon.
    std::array<std::optional<Property>, PROPERTY_COUNT> properties;
    // Number of components currently open inside the event; properties are taken only while it is
    // 0.
    int nesting = 0;

    void read(std::string_view line) {
        const std::string_view trimmed = strip(line);
        if (startsWithUpper(trimmed, "BEGIN:")) {
            ++nesting;
        } else if (startsWithUpper(trimmed, "END:")) {
            // The lower limit of 0 keeps a stray END line from pushing the count below zero, after
            // which no property of the event would be read.
            nesting = std::max(0, nesting - 1);
        } else if (nesting == 0) {
            auto found = contentLine(line);
            // The first line of a name wins; repeated ones are ignored.
            if (found && !properties[found->first]) properties[found->first] = found->second;
        }
    }
    Property get(PropertyName name) const { return properties[name].value_or(Property{}); }
};

struct Block {
    Days first;
    Days last;
};

// An event ends up as a vacation, as skipped or as a refusal, or with none of these set. In the
// last case it adds nothing but still counts as an event.
struct EventReading {
    std::optional<Block> vacation;      // taken as a vacation event
    std::optional<Block> skipped;       // a dated event without a vacation word
    std::string summary;                // of a skipped event, as messages show it
    VacationICalRefusal refusal;        // the event refuses the whole file
};

// The summary as the refusal names it: escapes undone, control characters and broken UTF-8 replaced,
// at most 60 characters.
std::string summaryForMessage(std::string_view value);

// First and last day of an event, both inclusive; nothing without a valid start or when the end lies
// before it.
std::optional<Block> eventDays(const EventText& event) {
    const Stamp start = readStamp(event.get(DTSTART).value);
    if (!start.date) return std::nullopt;
    const Property endProperty = event.get(DTEND);
    const Stamp end = readStamp(endProperty.value);
    // Without a readable end the start date stands in, so an event with only DTSTART lasts one
    // day.
    const Days endDay = end.date.value_or(*start.date);

    Days last = endDay;
    // An end counts as a whole day either by its parameter or by its form, as some values are
    // eight digits without VALUE=DATE.
    const bool allDay = hasParameter(endProperty.parameters, "VALUE=DATE") ||
                        (endProperty.value.size() == 8 && allDigits(endProperty.value));
    if (endProperty.found && allDay) {
        // The end of an all-day event is exclusive in iCalendar: DTSTART 20250707 with DTEND
        // 20250710 covers the 7th to the 9th.
        last = endDay - std::chrono::days(1);
    } else if (endDay < *start.date) {
        // An event with a timed end before its start day is kept as a single day, whereas an
        // all-day one is dropped by the check below.
        last = *start.date;
    } else if (end.midnight) {
        // An event that ends at 00:00 does not touch that day: ending on the 10th at midnight, its
        // last day is the 9th.
        last = endDay - std::chrono::days(1);
    }
    // Also reached when the exclusive end equals the start, as with DTSTART and DTEND both
    // 20250707: the last day would be the 6th, so there is no block.
    if (last < *start.date) return std::nullopt;
    return Block{*start.date, last};
}

EventReading readEvent(const EventText& event) {
    EventReading reading;
    const Property summary = event.get(SUMMARY);
    const Property categories = event.get(CATEGORIES);
    // The blank between the two texts keeps the end of the summary and the start of the categories
    // from running together into one word.
    const bool vacation = isVacationEventText(std::string(summary.value) + " " + std::string(categories.value));
    // Read once, a recurring vacation would silently lose all its other occurrences; a recurring
    // appointment is no single free day.
    if (event.get(RRULE).found) {
        if (vacation) reading.refusal.code = VacationICalRefusalCode::Recurring;
        return reading;
    }
    const std::optional<Block> days = eventDays(event);
    if (!days) return reading;
    // The difference leaves out one end, hence the + 1. Only a vacation of that length refuses the
    // file; another long event is dropped without notice.
    if ((days->last - days->first).count() + 1 > MAX_ICAL_EVENT_DAYS) {
        if (vacation) {
            reading.refusal = {VacationICalRefusalCode::EventTooLong, summaryForMessage(summary.value),
                               formatIsoDate(days->first), formatIsoDate(days->last)};
        }
        return reading;
    }
    // This comes after the length check, so an overlong vacation refuses the file even when it
    // lies outside the configurable years.
    if (days->last < SPAN_FIRST_DAY || days->first > SPAN_LAST_DAY) return reading;
    if (vacation) {
        reading.vacation = days;
    } else {
        reading.skipped = days;
        reading.summary = summaryForMessage(summary.value);
    }
    return reading;
}

constexpr Days windowStart(int year) { return std::chrono::year(year) / 8 / 1; }
constexpr Days windowEnd(int year) { return std::chrono::year(year + 1) / 8 / 31; }

// The day count is added for stored imports and left out of parse results. It includes both ends,
// hence the + 1.
Json blocksJson(const std::vector<VacationBlock>& blocks, bool withDayCount) {
    Json list = Json::array();
    for (const auto& block : blocks) {
        Json item = {{"start", block.start}, {"end", block.end}};
        if (withDayCount) item["dayCount"] = daysBetween(block.start, block.end) + 1;
        list.push_back(std::move(item));
    }
    return list;
}

// The key as a configurable year without a built-in calendar.
std::optional<int> importYear(const std::string& key) {
    auto number = toNumber(Json(key));
    auto year = number ? toInteger<int>(*number) : std::nullopt;
    // A blank key has to be excluded by itself because toNumber reads it as 0. The comparison with
    // the double rejects fractions such as "2025.5".
    if (!year || strip(key).empty() || *year != *number) return std::nullopt;
    if (*year < MIN_SCHOOL_YEAR || *year > MAX_SCHOOL_YEAR || hasBuiltInVacationCalendar(*year)) return std::nullopt;
    return year;
}

// The valid ISO dates of a list that lie from `first` to `last`; a non-list has none.
std::set<std::string> datesInside(const Json& list, Days first, Days last) {
    // ISO dates with four-digit years sort as text in calendar order, so the set delivers the days
    // unique and ascending.
    std::set<std::string> dates;
    if (!list.is_array()) return dates;
    for (const auto& date : list) {
        if (!isValidIsoDate(date)) continue;
        auto day = *parseIsoDate(date.get<std::string>());
        if (day >= first && day <= last) dates.insert(date.get<std::string>());
    }
    return dates;
}

// Rebuilds one stored import: it filters and sorts the blocks, derives the days from them and
// works out completeness from the result, so stored values for "complete", "missingGroups" and
// "dayCount" are not carried over. Null means that no day is left, and the caller then drops the
// record.
Json normalizedImport(int year, const Json& stored) {
    // Mixing an element with a new Json makes the conditional yield a copy; binding it to the
    // reference keeps that copy alive for the whole function.
    const Json& blocksStored = stored.is_object() && stored.contains("blocks") ? stored["blocks"] : Json();
    const Json& datesStored = stored.is_object() && stored.contains("dates") ? stored["dates"] : Json();
    // Blocks are kept from 1 July on, a month before the window opens. One from 3 to 20 July stays
    // in the list of blocks but adds no days, since the loop below starts at 1 August.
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
    std::sort(blocks.begin(), blocks.end(), [](const VacationBlock& a, const VacationBlock& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });

    std::set<std::string> dates;
    // Blocks take precedence: stored dates are used only when no usable block remains.
    if (!blocks.empty()) {
        for (const auto& block : blocks) {
            for (Days day = std::max(*parseIsoDate(block.start), first); day <= std::min(*parseIsoDate(block.end), last);
                 day += std::chrono::days(1)) {
                dates.insert(formatIsoDate(day));
            }
        }
    } else {
        dates = datesInside(datesStored, first, last);
    }
    if (dates.empty()) return Json();

    std::vector<std::string> dateList(dates.begin(), dates.end());
    // The blocks are passed with their full length, not cut to the window, so their day counts are
    // those of the whole vacation.
    VacationCompleteness completeness = vacationCompletenessForSchoolYear(year, dateList, blocks);
    const Json fileName = stored.is_object() ? stored.value("fileName", Json()) : Json();
    const Json importedAt = stored.is_object() ? stored.value("importedAt", Json()) : Json();
    Json record = {
        {"fileName", fileName.is_string() && !fileName.get<std::string>().empty() ? fileName : Json("Ferienkalender.ics")},
        {"importedAt", importedAt.is_string() ? importedAt : Json("")},
        {"complete", completeness.complete},
        {"missingGroups", completeness.missingGroups},
        {"blocks", blocksJson(blocks, true)},
        {"dates", dateList},
    };
    // Written only when there are some, so that imports without them keep their stored form.
    const std::set<std::string> schoolFree = datesInside(stored.is_object() ? stored.value("schoolFreeDays", Json()) : Json(), first, last);
    if (!schoolFree.empty()) record["schoolFreeDays"] = std::vector<std::string>(schoolFree.begin(), schoolFree.end());
    return record;
}

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Unreadable };

Encoding encodingOf(std::string_view bytes) {
    // The lengths are given explicitly because a view built from a plain literal would stop at its
    // first zero byte.
    constexpr std::string_view UTF32_LE("\xFF\xFE\0\0", 4), UTF32_BE("\0\0\xFE\xFF", 4);
    // UTF-32 has to be tested first: its little-endian mark begins with FF FE, which is also the
    // whole UTF-16 mark.
    if (bytes.starts_with(UTF32_LE) || bytes.starts_with(UTF32_BE)) return Encoding::Unreadable;
    if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16LittleEndian;
    if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16BigEndian;
    // UTF-16 already read as UTF-8 (as a browser's File.text() does): the mark became two replacement
    // characters and the text is interleaved with zero bytes. What was not ASCII is lost, so it is refused.
    constexpr std::string_view REPLACED_MARK = "\xEF\xBF\xBD\xEF\xBF\xBD";
    if (bytes.starts_with(REPLACED_MARK) && bytes.substr(REPLACED_MARK.size(), 2).find('\0') != bytes.npos) {
        return Encoding::Unreadable;
    }
    return Encoding::Utf8;
}

// Splits the code point into groups of six bits behind a lead byte. For ä, U+00E4, the bytes are
// 0xC0 | 3 = C3 and 0x80 | 0x24 = A4. Surrogates must not arrive here; fromUtf16 has replaced them
// before.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 code units (after the mark) as UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte is dropped.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    auto unit = [&](std::size_t at) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size());
    // Stopping at the last full pair drops an odd final byte and keeps `unit` within the input.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        char32_t c = unit(at);
        if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000) {
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // U+1F600. The extra step afterwards skips the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (c >= 0xD800 && c < 0xE000) {
            // Reached by a second half on its own and by a first half without a partner. Only that
            // one unit is replaced, so the unit after it is still read normally.
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8Sequence(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Range allowed for the second byte, narrowed for some lead bytes: after E0 and F0 it excludes
    // overlong forms, after ED surrogates, and after F4 values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Covers continuation bytes without a lead, C0 and C1, which could only begin overlong
        // forms, and F5 upward.
        return 0;
    }
    // The length is compared first, so a sequence cut off by the end of the text gives 0 without
    // reading past it.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string summaryForMessage(std::string_view value) {
    constexpr int MAX_CHARACTERS = 60;
    std::string out;
    std::size_t cut = 0;  // bytes of the first MAX_CHARACTERS characters
    int characters = 0;
    // The loop goes on to a 61st character, because only that one shows that the text is longer
    // than the limit.
    for (std::size_t at = 0; at < value.size() && characters <= MAX_CHARACTERS;) {
        const char c = value[at];
        std::size_t length = utf8Sequence(value, at);
        // iCalendar escapes commas, semicolons, backslashes and line breaks with a backslash. A
        // backslash before anything else is kept as it is.
        if (c == '\\' && at + 1 < value.size() && std::string_view(",;\\nN").find(value[at + 1]) != value.npos) {
            const char escaped = value[at + 1];
            out += escaped == 'n' || escaped == 'N' ? ' ' : escaped;
            // The two bytes of an escape count as one character towards the limit.
            length = 2;
        } else if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped after a broken sequence, so reading resumes at the next
            // byte that may start a character.
            length = 1;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            out += ' ';
        } else {
            out.append(value.substr(at, length));
        }
        at += length;
        if (++characters == MAX_CHARACTERS) cut = out.size();
    }
    // Exactly 60 characters stay unchanged; with more, the text is cut at `cut`, which lies
    // between two whole characters, and an ellipsis is added.
    if (characters > MAX_CHARACTERS) out = out.substr(0, cut) + "\xE2\x80\xA6";
    const std::string_view trimmed = strip(out);
    return trimmed.empty() ? "ohne Titel" : std::string(trimmed);
}

// The days of the blocks, unique and ascending.
std::vector<std::string> daysOf(std::vector<Block> blocks) {
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.first < b.first; });
    std::vector<std::string> days;
    std::optional<Days> next;  // the first day not yet written
    for (const Block& block : blocks) {
        const Days from = next ? std::max(*next, block.first) : block.first;
        for (Days day = from; day <= block.last; day += std::chrono::days(1)) days.push_back(formatIsoDate(day));
        // The condition keeps a block contained in an earlier one from moving `next` back, which
        // would write days twice.
        if (!next || block.last >= *next) next = block.last + std::chrono::days(1);
    }
    return days;
}

// The skipped events that fall on school days of a complete year: its weekdays that are neither its
// vacation days nor holidays.
void appendSkippedEvents(std::vector<SkippedICalEvent>& out, const VacationYearCalendar& calendar,
                         const std::vector<std::pair<Block, std::string>>& skipped) {
    const std::vector<std::string> holidays = niedersachsenHolidaysForSchoolYear(Json(calendar.year));
    // Binary search needs sorted lists: daysOf and niedersachsenHolidaysForSchoolYear both deliver
    // ascending ISO dates.
    auto listed = [](const std::vector<std::string>& sorted, const std::string& date) {
        return std::binary_search(sorted.begin(), sorted.end(), date);
    };
    // `out` already holds the events of earlier years; only the entries from here on are sorted
    // below, so the years stay in order.
    const std::size_t from = out.size();
    for (const auto& [block, summary] : skipped) {
        // The event keeps its full first and last day for display, while the school days are
        // limited to this year's window.
        SkippedICalEvent event{calendar.year, summary, formatIsoDate(block.first), formatIsoDate(block.last), {}};
        const Days last = std::min(block.last, windowEnd(calendar.year));
        for (Days day = std::max(block.first, windowStart(calendar.year)); day <= last; day += std::chrono::days(1)) {
            const std::chrono::weekday weekday{day};
            if (weekday == std::chrono::Saturday || weekday == std::chrono::Sunday) continue;
            const std::string date = formatIsoDate(day);
            if (!listed(calendar.dates, date) && !listed(holidays, date)) event.schoolDays.push_back(date);
        }
        // An event that falls only on weekends, holidays or vacation days costs no school day and
        // is not listed.
        if (!event.schoolDays.empty()) out.push_back(std::move(event));
    }
    // A stable sort leaves events with the same first day in the order of the file.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                     [](const SkippedICalEvent& a, const SkippedICalEvent& b) { return a.start < b.start; });
}

// Builds a fresh result, so a refused file carries no dates or counts gathered before the refusal.
VacationICalResult refused(VacationICalRefusal refusal) {
    VacationICalResult result;
    result.refusal = std::move(refusal);
    return result;
}

VacationICalResult refused(VacationICalRefusalCode code) {
    VacationICalRefusal refusal;
    refusal.code = code;
    return refused(std::move(refusal));
}

}  // namespace

bool isVacationEventText(std::string_view summaryAndCategories) {
    const std::string text = lowerGerman(summaryAndCategories);
    for (std::string_view word : VACATION_WORDS) {
        // The search goes on after a hit inside a longer word: in "Ferienspaß vor den Ferien" the
        // first "ferien" has a letter after it, and the second one matches.
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            if (!letterBefore(text, at) && !letterAt(text, at + word.size())) return true;
        }
    }
    return false;
}

std::string refusalText(const VacationICalRefusal& refusal) {
    switch (refusal.code) {
        case VacationICalRefusalCode::None:
            return "";
        case VacationICalRefusalCode::Encoding:
            return "Die Kalenderdatei ist nicht als Text lesbar (Zeichenkodierung). Bitte als UTF-8 speichern.";
        case VacationICalRefusalCode::TooManyEvents:
            return "Der Ferien-iCal enthält mehr als " + countText(std::to_string(MAX_ICAL_EVENTS), "Termin", "Termine") +
                   " und wird nicht importiert.";
        case VacationICalRefusalCode::EventTooLong:
            return "Der Ferien-iCal enthält einen Ferientermin über mehr als " +
                   countText(std::to_string(MAX_ICAL_EVENT_DAYS), "Tag", "Tage") + " (" + refusal.summary + ", " +
                   formatDate(refusal.first) + " bis " + formatDate(refusal.last) + ") und wird nicht importiert.";
        case VacationICalRefusalCode::Recurring:
            return "Der Ferien-iCal enthält wiederkehrende Termine (RRULE); diese werden nicht unterstützt. "
                   "Bitte eine Datei mit einzelnen Terminen verwenden.";
    }
    return "";
}

VacationICalResult parseVacationICal(std::string_view input) {
    std::string decoded;
    std::string_view source = input;
    const Encoding encoding = encodingOf(input);
    switch (encoding) {
        case Encoding::Unreadable:
            return refused(VacationICalRefusalCode::Encoding);
        case Encoding::Utf16LittleEndian:
        case Encoding::Utf16BigEndian:
            // Skips the two bytes of the mark. `source` then views `decoded`, so `decoded` must
            // stay unchanged until unfold has copied the text.
            decoded = fromUtf16(input.substr(2), encoding == Encoding::Utf16BigEndian);
            source = decoded;
            break;
        case Encoding::Utf8:
            if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
            break;
    }
    const std::string text = unfold(source);
    // Frees the converted copy. `source` must not be used after this point if the input was
    // UTF-16.
    decoded = std::string();

    // Events are the lines between BEGIN:VEVENT and the next END:VEVENT. After the first refusing event the
    // rest are only counted, so that too many events is what a flooded file is told.
    VacationICalResult result;
    std::vector<Block> events;
    std::vector<std::pair<Block, std::string>> skipped;
    VacationICalRefusal refusal;
    std::optional<EventText> event;
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack a line end; min then takes the end of the text, and `start` moves
        // past it, which ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = std::string_view(text).substr(start, end - start);
        start = end + 1;
        if (!event) {
            if (equalsUpper(strip(line), "BEGIN:VEVENT")) event.emplace();
            continue;
        }
        // Only this line completes an event. One still open at the end of the text is neither
        // counted nor used.
        if (!equalsUpper(strip(line), "END:VEVENT")) {
            if (refusal.code == VacationICalRefusalCode::None) event->read(line);
            continue;
        }
        // The count goes on after a refusal, so a file with too many events gets this message even
        // if an earlier event had already refused it.
        if (++result.eventCount > MAX_ICAL_EVENTS) return refused(VacationICalRefusalCode::TooManyEvents);
        if (refusal.code == VacationICalRefusalCode::None) {
            EventReading reading = readEvent(*event);
            if (reading.vacation) events.push_back(*reading.vacation);
            if (reading.skipped) skipped.emplace_back(*reading.skipped, std::move(reading.summary));
            refusal = std::move(reading.refusal);
        }
        event.reset();
    }
    if (refusal.code != VacationICalRefusalCode::None) return refused(std::move(refusal));
    result.vacationEventCount = static_cast<int>(events.size());
    // Takes in everything that is not a vacation: skipped events as well as undated, recurring,
    // overlong and out-of-range ones.
    result.ignoredEventCount = result.eventCount - result.vacationEventCount;

    // Each event is filed under the school years whose window it overlaps (at most two, events being short).
    constexpr int YEARS = MAX_SCHOOL_YEAR - MIN_SCHOOL_YEAR + 1;
    std::array<std::vector<std::size_t>, YEARS> touching;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const Block& block = events[index];
        // A day from January to August belongs to the school year begun in the previous calendar
        // year, hence the - 1. A block from 7 July to 20 August 2025 tries 2024 and 2025 and fits
        // both, while one in October 2025 fails the window test for 2024.
        const int firstYear = static_cast<int>(std::chrono::year_month_day{block.first}.year()) - 1;
        const int lastYear = static_cast<int>(std::chrono::year_month_day{block.last}.year());
        for (int year = std::max(MIN_SCHOOL_YEAR, firstYear); year <= std::min(MAX_SCHOOL_YEAR, lastYear); ++year) {
            if (block.last < windowStart(year) || block.first > windowEnd(year)) continue;
            touching[year - MIN_SCHOOL_YEAR].push_back(index);
        }
    }

    std::vector<std::string> completeDates;
    for (int year = MIN_SCHOOL_YEAR; year <= MAX_SCHOOL_YEAR; ++year) {
        const auto& indices = touching[year - MIN_SCHOOL_YEAR];
        if (indices.empty()) continue;
        VacationYearCalendar calendar;
        calendar.year = year;
        std::vector<Block> clipped;
        for (std::size_t index : indices) {
            const Block& block = events[index];
            calendar.blocks.push_back({formatIsoDate(block.first), formatIsoDate(block.last)});
            // Only the days are cut to the window. calendar.blocks keeps the full vacation, so its
            // length counts in the completeness test.
            clipped.push_back({std::max(block.first, windowStart(year)), std::min(block.last, windowEnd(year))});
        }
        calendar.dates = daysOf(std::move(clipped));
        calendar.completeness = vacationCompletenessForSchoolYear(year, calendar.dates, calendar.blocks);
        // Only complete years contribute to the overall dates and school years; incomplete ones
        // still appear in yearCalendars with their missing groups.
        if (calendar.completeness.complete) {
            result.schoolYears.push_back(year);
            completeDates.insert(completeDates.end(), calendar.dates.begin(), calendar.dates.end());
            if (!hasBuiltInVacationCalendar(year)) appendSkippedEvents(result.skippedEvents, calendar, skipped);
        }
        // The move has to come last, as the calendar is still read by the steps above.
        result.yearCalendars.push_back(std::move(calendar));
    }
    // Neighbouring school years share August, so a summer vacation day can arrive from two
    // calendars.
    std::sort(completeDates.begin(), completeDates.end());
    completeDates.erase(std::unique(completeDates.begin(), completeDates.end()), completeDates.end());
    result.dates = std::move(completeDates);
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
    Json skipped = Json::array();
    for (const auto& event : result.skippedEvents) {
        skipped.push_back({{"year", event.year},
                           {"summary", event.summary},
                           {"start", event.start},
                           {"end", event.end},
                           {"schoolDays", event.schoolDays}});
    }
    // The refusal is written as a finished message, which is empty when the file was accepted.
    return {{"dates", result.dates},
            {"schoolYears", result.schoolYears},
            {"yearCalendars", calendars},
            {"eventCount", result.eventCount},
            {"vacationEventCount", result.vacationEventCount},
            {"ignoredEventCount", result.ignoredEventCount},
            {"skippedEvents", skipped},
            {"refusal", refusalText(result.refusal)}};
}

Json normalizeVacationCalendarImports(const Json& imports) {
    Json result = Json::object();
    if (!imports.is_object()) return result;
    for (const auto& [key, value] : imports.items()) {
        auto year = importYear(key);
        if (!year) continue;
        const std::string name = std::to_string(*year);
        // When several keys name one year, the first that yields a record wins. One that yielded
        // none leaves the place free for a later key.
        if (result.contains(name)) continue;
        Json record = normalizedImport(*year, value);
        if (!record.is_null()) result[name] = std::move(record);
    }
    return result;
}

}  // namespace arvelo
