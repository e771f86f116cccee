/*
 * Checks how iCalendar text becomes the vacation days of school years, and how stored imports of
 * such years are brought into a normal form. The parsing tests assemble text with small helpers,
 * lines into events and events into a calendar, hand it to parseVacationICal and examine the
 * result, mostly after toJson. A school year goes by the calendar year it begins in; its window
 * opens on 1 August and reaches into August of the next year, so neighbouring years can hold the
 * same days. The import tests start from hand-written JSON instead. No test leaves state behind
 * for another, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "arvelo/ical.hpp"

using arvelo::Json;
using arvelo::parseVacationICal;

namespace {

// Wraps property lines into one event. The caller ends each line with its own line break; without
// the last one, END:VEVENT would run on into the value before it.
std::string event(const std::string& lines) { return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n"; }

// Puts finished events between the calendar's opening and closing lines. The text is inserted
// unchanged, so a test can mix line ends or add blank lines between events.
std::string calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n" + events + "END:VCALENDAR\r\n";
}

// The days of one vacation event of the file, or none when it was not taken.
std::vector<std::string> eventDays(const std::string& text) {
    Json result = toJson(parseVacationICal(text));
    std::vector<std::string> days;
    for (const auto& year : result["yearCalendars"]) {
        for (const auto& day : year["dates"]) {
            // Takes a day only when it is later than the last one taken, because an August day can
            // be listed under two school years. For 1 August to 28 November 2031, the 2030
            // calendar gives the 31 August days, the 2031 calendar repeats them, and the list
            // still ends at 120. ISO dates sort as text in date order, so comparing strings is
            // enough.
            if (days.empty() || days.back() < day.get<std::string>()) days.push_back(day.get<std::string>());
        }
    }
    return days;
}

// The text in UTF-16 with its byte-order mark, as Windows programs save "Unicode" files.
std::string utf16(const std::string& utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit in the chosen byte order. The unit must not exceed 0xFFFF, as higher
    // bits would be lost in the casts; larger code points are split into two units before they get
    // here.
    auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the length of the sequence. Nothing checks the continuation
        // bytes, so the input has to be valid UTF-8; a sequence cut off at the end would read past
        // the text.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shifted mask removes the length bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. For "ä" (C3 A4) this leaves 3, and the loop below makes it 3 << 6
        // | 0x24 = 0xE4.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (c >= 0x10000) {
            // Code points from 0x10000 on need a surrogate pair: the upper ten bits of the offset
            // go into the first unit, the lower ten into the second. The leaf U+1F342 used below
            // has the offset 0xF342 and becomes D83C DF42.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

}  // namespace

// The expected days follow from where the end falls in Berlin time. An end at local midnight
// excludes its day: 20311024T220000Z is 00:00 on the 25th in summer time, so the 24th is the last
// day. Any later time includes it: 20311025T000000Z is 02:00 on the 25th, which makes 13 days
// instead of 12. An all-day event ending on its start date has no days, while a timed event ending
// before its start keeps the start day.
TEST(VacationICal, ReadsEachEventsDays) {
    struct Case {
        const char* name;
        std::string text;
        const char* first;  // "" when the event is not taken
        const char* last;
        // Counts both ends of the range, so 13 to 24 October is 12. Since eventDays returns
        // distinct ascending days, this number together with the first and last day also rules out
        // gaps.
        int days;
    } cases[] = {
        {"all-day end is exclusive",
         calendar(event("SUMMARY:Herbstferien\r\nDTSTART;VALUE=DATE:20311013\r\nDTEND;VALUE=DATE:20311025\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"eight-digit end without parameter", calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311013\r\nDTEND:20311025\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"end at midnight", calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311013T000000\r\nDTEND:20311025T000000\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"end at noon", calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311013T000000\r\nDTEND:20311024T120000Z\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"all-day end equal to start", calendar(event("SUMMARY:Ferien\r\nDTSTART;VALUE=DATE:20311013\r\nDTEND;VALUE=DATE:20311013\r\n")),
         "", "", 0},
        {"timed end before start", calendar(event("SUMMARY:Ferien\r\nDTSTART:20311013T080000\r\nDTEND:20311010T080000\r\n")),
         "2031-10-13", "2031-10-13", 1},
        {"no end", calendar(event("SUMMARY:Ferientag\r\nDTSTART;VALUE=DATE:20311013\r\n")), "2031-10-13", "2031-10-13", 1},
        {"invalid start", calendar(event("SUMMARY:Ferien\r\nDTSTART:20311332\r\nDTEND:20311401\r\n")), "", "", 0},
        {"outside the span", calendar(event("SUMMARY:Sommerferien\r\nDTSTART:20250701\r\nDTEND:20250801\r\n")), "", "", 0},
        {"clipped to the span", calendar(event("SUMMARY:Sommerferien\r\nDTSTART:20260725\r\nDTEND:20260805\r\n")),
         "2026-08-01", "2026-08-04", 4},
        {"folded summary over LF", "BEGIN:VEVENT\nSUMMARY:Sommer\n ferien\nDTSTART:20310701\nDTEND:20310703\nEND:VEVENT\n",
         "2031-07-01", "2031-07-02", 2},
        {"folded summary over CRLF with a tab",
         calendar(event("SUMMARY:Oster\r\n\tferien\r\nDTSTART:20320322\r\nDTEND:20320324\r\n")), "2032-03-22", "2032-03-23", 2},
        {"category instead of summary", calendar(event("SUMMARY:Frei\r\nCATEGORIES:Schulferien\r\nDTSTART:20311013\r\nDTEND:20311014\r\n")),
         "2031-10-13", "2031-10-13", 1},
        {"not a vacation", calendar(event("SUMMARY:Bewegliche Ferientage\r\nDTSTART:20311013\r\nDTEND:20311014\r\n")), "", "", 0},
        {"begin without end", "BEGIN:VEVENT\r\nSUMMARY:Ferien\r\nDTSTART:20311013\r\n", "", "", 0},
        {"midnights in Berlin written in UTC",
         calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311012T220000Z\r\nDTEND:20311024T220000Z\r\n")), "2031-10-13",
         "2031-10-24", 12},
        {"winter midnights in Berlin written in UTC",
         calendar(event("SUMMARY:Weihnachtsferien\r\nDTSTART:20311222T230000Z\r\nDTEND:20320106T230000Z\r\n")),
         "2031-12-23", "2032-01-06", 15},
        {"end at UTC midnight is two in the morning in Berlin",
         calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311013T000000Z\r\nDTEND:20311025T000000Z\r\n")), "2031-10-13",
         "2031-10-25", 13},
        {"local times with a zone as written",
         calendar(event("SUMMARY:Herbstferien\r\nDTSTART;TZID=Europe/Berlin:20311013T000000\r\n"
                        "DTEND;TZID=\"(UTC+01:00) Amsterdam, Berlin, Bern, Rom, Stockholm, Wien\":20311025T000000\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"date-valued end with a stray time",
         calendar(event("SUMMARY:Herbstferien\r\nDTSTART:20311013\r\ndtend;X-A=b;value=date:20311025T120000\r\n")),
         "2031-10-13", "2031-10-24", 12},
        {"exactly 120 days", calendar(event("SUMMARY:Ferien\r\nDTSTART;VALUE=DATE:20310801\r\nDTEND;VALUE=DATE:20311129\r\n")),
         "2031-08-01", "2031-11-28", 120},
        {"an alarm's summary is not the event's",
         calendar(event("BEGIN:VALARM\r\nACTION:DISPLAY\r\nSUMMARY:Ferien\r\nEND:VALARM\r\nSUMMARY:Elternabend\r\n"
                        "DTSTART:20311013\r\n")),
         "", "", 0},
    };
    for (const auto& c : cases) {
        auto days = eventDays(c.text);
        EXPECT_EQ(static_cast<int>(days.size()), c.days) << c.name;
        // The expectation on the size does not stop the test, so an empty list has to be kept away
        // from front() and back(). Cases that expect no days are settled by the size alone.
        if (c.days > 0 && !days.empty()) {
            EXPECT_EQ(days.front(), c.first) << c.name;
            EXPECT_EQ(days.back(), c.last) << c.name;
        }
    }
}

// The table marks the borders of a word: a hyphen, a space or an underscore separates, so
// "Ferien_Nds" counts, whereas an umlaut is a letter, so "Ferienäh" and "ÄFerien" do not. Letter
// case is ignored, and ending in "ferien" is not sufficient, as "Kinderferien" shows.
TEST(VacationICal, RecognisesVacationsAsWholeWords) {
    struct Case {
        const char* text;
        bool vacation;
    } cases[] = {
        {"Herbstferien", true},          {"Ferientag", true},           {"Herbst-Ferien", true},
        {"SOMMERFERIEN 2031", true},     {"Osterferien Niedersachsen", true}, {"ferien", true},
        {"Bewegliche Ferientage", false}, {"Ferienbetreuung", false},    {"Schulferienbeginn", false},
        {"Kinderferien", false},          {"Zeugnisferien", false},      {"Ferienäh", false},
        {"Ferien_Nds", true},             {"ÄFerien", false},            {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(arvelo::isVacationEventText(c.text), c.vacation) << c.text;
}

TEST(VacationICal, ARealWorldShapedFileYieldsItsCompleteYears) {
    // Four school years from 2028/2029 on, as publishers write them: stamps, ids, blank lines, a holiday.
    std::string events;
    int uid = 0;
    // Appends one all-day event, with `end` being the first day after the vacation. The search for
    // the Easter event further down relies on this exact text, from the summary's suffix to the
    // start date, so a change to the format has to be made there too.
    auto add = [&](const std::string& summary, const std::string& start, const std::string& end) {
        events += "\r\nBEGIN:VEVENT\r\nDTSTAMP:20270101T120000Z\r\nUID:ferien-" + std::to_string(++uid) +
                  "@example.org\r\nSUMMARY:" + summary + " Niedersachsen\r\nDTSTART;VALUE=DATE:" + start +
                  "\r\nDTEND;VALUE=DATE:" + end + "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    };
    // Supplies the August days with which 2028/2029 begins. Its July days belong to 2027/2028,
    // which is why that year turns up in the result without being complete.
    add("Sommerferien", "20280720", "20280831");
    // Each round adds the five vacations of one school year, its summer vacation lying at the end.
    // That one runs to 18 August and so also provides the first days of the following year.
    for (int year = 2028; year <= 2031; ++year) {
        std::string y = std::to_string(year), n = std::to_string(year + 1);
        add("Herbstferien", y + "1013", y + "1025");
        add("Weihnachtsferien", y + "1223", n + "0107");
        add("Winterferien", n + "0201", n + "0203");
        add("Osterferien", n + "0322", n + "0406");
        add("Sommerferien", n + "0708", n + "0819");
    }
    events += "\r\nBEGIN:VEVENT\r\nUID:x@example.org\r\nSUMMARY:Tag der Deutschen Einheit\r\nDTSTART;VALUE=DATE:20311003\r\n"
              "DTEND;VALUE=DATE:20311004\r\nEND:VEVENT\r\n";
    Json result = toJson(parseVacationICal(calendar(events)));
    EXPECT_EQ(result["refusal"], "");
    EXPECT_EQ(result["eventCount"], 22);
    // One summer vacation before the loop plus four rounds of five gives 21; the holiday is the
    // one ignored event.
    EXPECT_EQ(result["vacationEventCount"], 21);
    EXPECT_EQ(result["ignoredEventCount"], 1);
    EXPECT_EQ(result["schoolYears"], Json({2028, 2029, 2030, 2031}));
    std::vector<int> years;
    for (const auto& calendar : result["yearCalendars"]) years.push_back(calendar["year"]);
    // Every year touched by a vacation gets a calendar, complete or not: 2027 through July 2028,
    // and 2032 through the August days of the summer vacation of 2032. The indexes used below
    // follow from this list, 0 being 2027 and 4 being 2031.
    EXPECT_EQ(years, std::vector<int>({2027, 2028, 2029, 2030, 2031, 2032}));
    EXPECT_EQ(result["yearCalendars"][0]["complete"], false);
    const Json& y2031 = result["yearCalendars"][4];
    EXPECT_EQ(y2031["dates"].front(), "2031-08-01");
    EXPECT_EQ(y2031["dates"].back(), "2032-08-18");
    // A block keeps the full range of its event although the days of the year are cut at 1 August,
    // so it starts in July while the first date above does not.
    EXPECT_EQ(y2031["blocks"].front(), Json({{"start", "2031-07-08"}, {"end", "2031-08-18"}}));
    EXPECT_EQ(y2031["missingGroups"], Json::array());
    // The overall list leaves out incomplete years; otherwise it would begin with the July days of
    // 2028.
    EXPECT_EQ(result["dates"].front(), "2028-08-01");

    // Without the Easter vacations of 2031/2032 that year is incomplete, and says what is missing.
    std::string withoutEaster = calendar(events);
    // The start date singles out the Easter event of 2032 among four with the same summary. If the
    // text were not found, replace() would throw for a position beyond the end and the test would
    // fail there.
    auto at = withoutEaster.find("Osterferien Niedersachsen\r\nDTSTART;VALUE=DATE:20320322");
    // Both words have 11 letters, and the new one is no vacation word, so the event stays in the
    // file but no longer counts as a vacation.
    withoutEaster.replace(at, 11, "Ostertermin");
    Json partial = toJson(parseVacationICal(withoutEaster));
    EXPECT_EQ(partial["schoolYears"], Json({2028, 2029, 2030}));
    EXPECT_EQ(partial["yearCalendars"][4]["missingGroups"], Json({"Osterferien"}));
}

TEST(VacationICal, AnyTextIsReadWithoutFailing) {
    // Covers empty input, markers without a partner or in the wrong order, and properties without
    // a value. The last text is given an explicit length of 7: a UTF-16 byte-order mark and five
    // more bytes, which leaves half a unit at the end.
    for (const std::string& text : {std::string(), std::string("BEGIN:VEVENT"), std::string("END:VEVENT BEGIN:VEVENT"),
                                    std::string("BEGIN:VEVENT\nSUMMARY\nDTSTART\nEND:VEVENT"),
                                    std::string("\xff\xfe\r\n \r\n\t", 7)}) {
        Json result = toJson(parseVacationICal(text));
        EXPECT_TRUE(result["schoolYears"].empty());
    }
    // An event over thousands of years is no vacation calendar: it refuses the file instead of filling every year.
    Json long_ = toJson(parseVacationICal("BEGIN:VEVENT\nSUMMARY:Ferien\nDTSTART:00010101\nDTEND:99991231\nEND:VEVENT"));
    // The message names the last day that belongs to the event, so the exclusive end 31 December
    // 9999 appears as the 30th. Days and months are written without leading zeros.
    EXPECT_EQ(long_["refusal"],
              "Der Ferien-iCal enthält einen Ferientermin über mehr als 120 Tage (Ferien, 1.1.1 bis 30.12.9999) und wird "
              "nicht importiert.");
    EXPECT_TRUE(long_["yearCalendars"].empty());
    EXPECT_TRUE(long_["schoolYears"].empty());
}

TEST(VacationICal, TimesInUtcAreDatesInBerlin) {
    // Summer time runs from the last Sunday of March to the last Sunday of October, 01:00 UTC each; only the
    // hour before local midnight shows which offset was applied.
    struct Case {
        // The whole property line, so that a case can set parameters as well. At 22:30 UTC, summer
        // time gives 00:30 of the next day and winter time 23:30 of the same day: 25 October 2031
        // becomes the 26th, while 26 October stays the 26th.
        const char* start;
        const char* date;
    } cases[] = {
        {"DTSTART:20311025T223000Z", "2031-10-26"},  // Saturday before the change: summer time
        {"DTSTART:20311026T003000Z", "2031-10-26"},
        {"DTSTART:20311026T223000Z", "2031-10-26"},  // Sunday after the change: winter time
        {"DTSTART:20320327T223000Z", "2032-03-27"},  // Saturday before the change: winter time
        {"DTSTART:20320328T223000Z", "2032-03-29"},  // Sunday after the change: summer time
        {"DTSTART:20311231T230000Z", "2032-01-01"},
        {"DTSTART:20311231T225959z", "2031-12-31"},
        {"DTSTART:20311012T220000", "2031-10-12"},                       // floating: as written
        {"DTSTART;TZID=America/New_York:20311012T220000", "2031-10-12"},  // any zone: as written
        {"DTSTART:20311012T250000Z", "2031-10-12"},                       // no time of day: the date alone
    };
    for (const auto& c : cases) {
        auto days = eventDays(calendar(event(std::string("SUMMARY:Herbstferien\r\n") + c.start + "\r\n")));
        // Without an end the event covers just its start day. Comparing the whole list also
        // catches a second day slipping in.
        EXPECT_EQ(days, std::vector<std::string>({c.date})) << c.start;
    }
}

// Every text describes the same vacation, 13 to 24 October 2031, so one set of expectations serves
// all cases and only spelling, line ends and encoding differ.
TEST(VacationICal, ReadsAnySpellingLineEndAndUtf16) {
    const std::string herbst = "SUMMARY:Herbstferien\r\nDTSTART;VALUE=DATE:20311013\r\nDTEND;VALUE=DATE:20311025\r\n";
    const std::string lower = "begin:vcalendar\nbegin:vevent\nsummary:Herbstferien\ndtstart;value=date:20311013\n"
                              "dtend;Value=Date:20311025\nend:vevent\nend:vcalendar\n";
    // The fold after a bare CR splits the word itself. Only when the line break and the one space
    // after it are both removed does "Herbst" and "ferien" become one vacation word.
    const std::string crOnly = "BEGIN:VCALENDAR\rBEGIN:VEVENT\rSUMMARY:Herbst\r ferien\rDTSTART;VALUE=DATE:20311013\r"
                               "DTEND;VALUE=DATE:20311025\rEND:VEVENT\rEND:VCALENDAR\r";
    // The second event shows that letters beyond ASCII are decoded: "Ferienähnlich" is no vacation.
    const std::string twoEvents = calendar(event(herbst) + event("SUMMARY:Ferienähnlich\r\nDTSTART:20311101\r\n"));
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"lower-case names and keywords", lower},
        {"CR line ends with a fold", crOnly},
        {"mixed line ends", "BEGIN:VEVENT\rSUMMARY:Herbst\n\tferien\r\nDTSTART:20311013\nDTEND:20311025\rEnd:VEvent"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + calendar(event(herbst))},
        {"UTF-16 little-endian", utf16(twoEvents, false)},
        {"UTF-16 big-endian", utf16(twoEvents, true)},
        {"UTF-16 with CR line ends", utf16(crOnly, false)},
    };
    for (const auto& c : cases) {
        Json result = toJson(parseVacationICal(c.text));
        EXPECT_EQ(result["refusal"], "") << c.name;
        // For the two-event texts this also tests the decoding: were the "ä" taken for a
        // separator, "Ferien" would stand alone as a word and the count would be 2.
        EXPECT_EQ(result["vacationEventCount"], 1) << c.name;
        auto days = eventDays(c.text);
        EXPECT_EQ(days.size(), 12u) << c.name;
        if (!days.empty()) {
            EXPECT_EQ(days.front(), "2031-10-13") << c.name;
        }
    }
}

// Each refusal is compared word for word, so the table also fixes which rule wins. The flood
// breaks both the limit on events and the limit on length, and the expected message is the one
// about the number of events.
TEST(VacationICal, RefusesFilesItCannotTakeWhole) {
    const std::string tooMany = "Der Ferien-iCal enthält mehr als 5000 Termine und wird nicht importiert.";
    const std::string recurring =
        "Der Ferien-iCal enthält wiederkehrende Termine (RRULE); diese werden nicht unterstützt. Bitte eine Datei mit "
        "einzelnen Terminen verwenden.";
    const std::string encoding = "Die Kalenderdatei ist nicht als Text lesbar (Zeichenkodierung). Bitte als UTF-8 speichern.";
    // `what` is the summary followed by the first and the last included day. The cases show how
    // the summary is prepared: an escaped comma loses its backslash, and 70 characters are cut to
    // 60 with an ellipsis.
    auto tooLong = [](const std::string& what) {
        return "Der Ferien-iCal enthält einen Ferientermin über mehr als 120 Tage (" + what + ") und wird nicht importiert.";
    };
    const std::string herbst = event("SUMMARY:Herbstferien\r\nDTSTART;VALUE=DATE:20311013\r\nDTEND;VALUE=DATE:20311025\r\n");
    // The flood that froze the page: 40 000 events over fifteen years each.
    const std::string flood =
        calendar(repeated(event("SUMMARY:Ferien\r\nDTSTART;VALUE=DATE:20260801\r\nDTEND;VALUE=DATE:20420101\r\n"), 40000));
    struct Case {
        const char* name;
        // The encoding cases are built with an explicit length because they contain zero bytes, at
        // which a plain C string would end. The UTF-32 mark begins with the same two bytes as the
        // little-endian UTF-16 mark, so those two bytes alone cannot tell the encodings apart.
        std::string text;
        std::string refusal;
    } cases[] = {
        {"40 000 long events", flood, tooMany},
        {"5001 short events", calendar(repeated(herbst, 5001)), tooMany},
        {"5001 events of any kind",
         calendar(herbst + repeated(event("SUMMARY:Elternabend\r\nDTSTART:20311013\r\n"), 5000)), tooMany},
        {"a recurring vacation",
         calendar(herbst + event("SUMMARY:Herbstferien\r\nDTSTART;VALUE=DATE:20321013\r\nrrule:FREQ=YEARLY;COUNT=9\r\n")),
         recurring},
        {"121 days", calendar(event("SUMMARY:Ferien\r\nDTSTART;VALUE=DATE:20310801\r\nDTEND;VALUE=DATE:20311130\r\n")),
         tooLong("Ferien, 1.8.2031 bis 29.11.2031")},
        {"a thousand years over the school years",
         calendar(event("SUMMARY:Sommerferien\\, lang\r\nDTSTART:20300101\r\nDTEND:30300101\r\n")),
         tooLong("Sommerferien, lang, 1.1.2030 bis 31.12.3029")},
        {"long summary, vacation by category",
         calendar(event("SUMMARY:" + std::string(70, 'x') + "\r\nCATEGORIES:Ferien\r\nDTSTART:20310801\r\nDTEND:20320801\r\n")),
         tooLong(std::string(60, 'x') + "…, 1.8.2031 bis 31.7.2032")},
        {"UTF-16 with letters beyond ASCII",
         utf16(calendar(event("SUMMARY:Ferien 🍂 Göttingen\r\nDTSTART:20310801\r\nDTEND:20320801\r\n")), false),
         tooLong("Ferien 🍂 Göttingen, 1.8.2031 bis 31.7.2032")},
        {"UTF-16 already read as UTF-8", "\xEF\xBF\xBD\xEF\xBF\xBD" + std::string("B\0E\0G\0I\0N\0:\0", 12), encoding},
        {"UTF-32", std::string("\xFF\xFE\0\0B\0\0\0", 8), encoding},
    };
    // The order counts as well, because the keys are compared as a list in the order in which the
    // result yields them. A new or moved field in toJson must be entered here at the same place.
    const std::vector<std::string> fields = {"dates",      "schoolYears",       "yearCalendars",  "eventCount",
                                             "vacationEventCount", "ignoredEventCount", "skippedEvents", "refusal"};
    for (const auto& c : cases) {
        const Json result = toJson(parseVacationICal(c.text));
        // value() is used because the result is const, where operator[] requires the key to exist.
        // The defaults below differ from the expected values, null against an empty array and -1
        // against 0, so a missing field fails instead of passing unnoticed.
        EXPECT_EQ(result.value("refusal", ""), c.refusal) << c.name;
        // Nothing of a refused file can be taken over, and the answer keeps its shape for the page.
        std::vector<std::string> keys;
        for (const auto& [key, value] : result.items()) keys.push_back(key);
        EXPECT_EQ(keys, fields) << c.name;
        EXPECT_EQ(result.value("yearCalendars", Json()), Json::array()) << c.name;
        EXPECT_EQ(result.value("dates", Json()), Json::array()) << c.name;
        EXPECT_EQ(result.value("schoolYears", Json()), Json::array()) << c.name;
        EXPECT_EQ(result.value("skippedEvents", Json()), Json::array()) << c.name;
        EXPECT_EQ(result.value("vacationEventCount", -1), 0) << c.name;
    }

    // What is no vacation refuses nothing: a recurring meeting, a school year as one event.
    Json mixed = toJson(parseVacationICal(calendar(
        herbst + event("SUMMARY:Elternabend\r\nDTSTART:20311013T190000\r\nRRULE:FREQ=WEEKLY\r\n") +
        event("SUMMARY:Schuljahr 2031/32\r\nDTSTART;VALUE=DATE:20310801\r\nDTEND;VALUE=DATE:20320801\r\n"))));
    EXPECT_EQ(mixed["refusal"], "");
    EXPECT_EQ(mixed["vacationEventCount"], 1);
    // Neither event has a vacation word, so neither the RRULE nor the length of 366 days is held
    // against the file; both are merely counted as ignored.
    EXPECT_EQ(mixed["ignoredEventCount"], 2);

    // 5000 events are still read, and repeated events give their days once.
    Json full = toJson(parseVacationICal(calendar(repeated(herbst, 5000))));
    EXPECT_EQ(full["refusal"], "");
    EXPECT_EQ(full["eventCount"], 5000);
    // Stops the test here if the size is wrong, since the lines below index the first calendar.
    ASSERT_EQ(full["yearCalendars"].size(), 1u);
    // Blocks are kept per event and not merged, in contrast to the dates, where the 5000
    // repetitions leave the same 12 days.
    EXPECT_EQ(full["yearCalendars"][0]["blocks"].size(), 5000u);
    EXPECT_EQ(full["yearCalendars"][0]["dates"].size(), 12u);
}

TEST(VacationICal, OffersSkippedEventsOnSchoolDaysOfTheYearsItCompletes) {
    // 2030/2031 as the state publishes it: one event per vacation or free day, ids folded onto a second line.
    std::string events;
    int uid = 0;
    // `extra` takes further complete property lines, each with its line break, and is placed right
    // before END:VEVENT. The UID is folded in every event, so unfolding is exercised throughout.
    auto add = [&](const std::string& summary, const std::string& start, const std::string& end,
                   const std::string& extra = "") {
        events += "BEGIN:VEVENT\r\nDTSTAMP:20290101T120000Z\r\nUID:ferien-niedersachsen-" + std::to_string(++uid) +
                  "-2030-2031-abcdefghijklmnopqrstuvwxyz0123456789\r\n @schulferien.example.org\r\nSUMMARY:" + summary +
                  "\r\nDTSTART;VALUE=DATE:" + start + "\r\nDTEND;VALUE=DATE:" + end + "\r\n" + extra + "END:VEVENT\r\n";
    };
    // Begins in the school year before, but its days from 1 to 21 August 2030 lie in 2030/2031.
    // The summer party on 12 August further down is not offered because of them.
    add("Sommerferien 2030 Niedersachsen", "20300711", "20300822");
    add("Herbstferien 2030 Niedersachsen", "20301014", "20301026");
    add("Weihnachtsferien 2030 Niedersachsen", "20301223", "20310105");
    add("Winterferien 2031 Niedersachsen", "20310203", "20310205");
    add("Osterferien 2031 Niedersachsen", "20310407", "20310419");
    add("Sommerferien 2031 Niedersachsen", "20310717", "20310828");
    // Free days without a vacation word: a Friday and Saturday, a single Friday.
    add("Tage nach dem 3. Oktober 2030 Niedersachsen", "20301004", "20301006");
    add("Tag nach Himmelfahrt 2031 Niedersachsen", "20310523", "20310524");
    // Not offered: a holiday, a Saturday, a day inside the summer vacation, a repeating appointment, a day of a
    // built-in year (2029/2030) and one of a year the file leaves incomplete (2031/2032).
    add("Tag der Deutschen Einheit", "20301003", "20301004");
    add("Tag der offenen Tür", "20301109", "20301110");
    add("Sommerfest", "20300812", "20300813");
    add("Elternsprechtag", "20301105", "20301106", "RRULE:FREQ=MONTHLY;COUNT=3\r\n");
    add("Tag vor dem 1. Mai 2030 Niedersachsen", "20300430", "20300501");
    add("Brückentag 2031 Niedersachsen", "20311103", "20311104");

    const auto result = parseVacationICal(calendar(events));
    EXPECT_EQ(result.schoolYears, std::vector<int>({2030}));
    EXPECT_EQ(result.vacationEventCount, 6);
    // The two free days that are offered and the six events that are not; being offered does not
    // take an event out of this count.
    EXPECT_EQ(result.ignoredEventCount, 8);
    struct Offered {
        std::string summary, start, end;
        std::vector<std::string> schoolDays;
    };
    const std::vector<Offered> expected = {
        {"Tage nach dem 3. Oktober 2030 Niedersachsen", "2030-10-04", "2030-10-05", {"2030-10-04"}},
        {"Tag nach Himmelfahrt 2031 Niedersachsen", "2031-05-23", "2031-05-23", {"2031-05-23"}},
    };
    // The loop indexes both lists by the same position, so it may only run when their sizes agree.
    // The expected order is that of the events in the file.
    ASSERT_EQ(result.skippedEvents.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Inside the loop this name hides the helper function event().
        const auto& event = result.skippedEvents[i];
        EXPECT_EQ(event.year, 2030) << i;
        EXPECT_EQ(event.summary, expected[i].summary) << i;
        EXPECT_EQ(event.start, expected[i].start) << i;
        EXPECT_EQ(event.end, expected[i].end) << i;
        // The range of an event and its school days can differ: 4 to 5 October 2030 is a Friday
        // and a Saturday, and only the Friday is listed.
        EXPECT_EQ(event.schoolDays, expected[i].schoolDays) << i;
    }
    const Json json = toJson(result);
    // Compares the complete object, so a field added to a skipped event in the JSON has to be
    // added here.
    EXPECT_EQ(json["skippedEvents"][1], Json::parse(R"({"year": 2030, "summary": "Tag nach Himmelfahrt 2031 Niedersachsen",
        "start": "2031-05-23", "end": "2031-05-23", "schoolDays": ["2031-05-23"]})"));

    // A recurring appointment never refuses the file the way a recurring vacation does.
    EXPECT_EQ(json["refusal"], "");
}

TEST(VacationImports, NormalFormKeepsTheChosenSchoolFreeDaysOfItsYear) {
    Json stored = Json::parse(R"({"2030": {"fileName": "f.ics", "importedAt": "2029-12-01T10:00:00.000Z",
        "dates": ["2030-10-14", "2030-10-15"],
        "schoolFreeDays": ["2031-05-23", "2030-10-04", "2031-05-23", "2030-07-31", "2031-09-01", "2031-02-30", 7]}})");
    Json normal = arvelo::normalizeVacationCalendarImports(stored);
    // Sorted and without the repeated day. 31 July 2030 lies before the year's window and 1
    // September 2031 after it, 30 February does not exist, and 7 is not a string.
    EXPECT_EQ(normal["2030"]["schoolFreeDays"], Json({"2030-10-04", "2031-05-23"}));
    EXPECT_EQ(normal["2030"]["dates"], Json({"2030-10-14", "2030-10-15"}));  // never mixed into the vacations
    // Normalizing a second time must change nothing, so a record can pass through the function
    // again without drifting.
    EXPECT_EQ(arvelo::normalizeVacationCalendarImports(normal), normal);

    // None left in the year, or none at all: the record keeps the form it had before such days existed.
    for (const char* days : {R"(["2030-07-31"])", "[]", R"("2031-05-23")"}) {
        // Replaces just this one field; the vacation dates stay, so the year itself survives. The
        // three values are a list with a day outside the year, an empty list, and a valid day that
        // is not inside a list.
        stored["2030"]["schoolFreeDays"] = Json::parse(days);
        EXPECT_FALSE(arvelo::normalizeVacationCalendarImports(stored)["2030"].contains("schoolFreeDays")) << days;
    }
}

// Five of the seven entries must go: 2029 and 2041 although their dates fit their own year, a key
// that is no number, an empty list of dates, and a value that is no object.
TEST(VacationImports, NormalFormKeepsUsableYearsOnly) {
    Json stored = Json::parse(R"({
      "2029": {"dates": ["2029-10-22"]},
      "abc": {"dates": ["2031-10-13"]},
      "2041": {"dates": ["2041-10-13"]},
      "2032": {"dates": []},
      "2033": "kaputt",
      "2031": {"fileName": "", "importedAt": 5, "complete": true, "extra": 1,
               "blocks": [{"start": "2031-12-23", "end": "2032-01-07", "dayCount": 99},
                          {"start": "2031-10-13", "end": "2031-10-24"},
                          {"start": "2031-10-24", "end": "2031-10-13"},
                          {"start": "2030-01-01", "end": "2030-01-02"},
                          {"start": "2031-07-10", "end": "2031-08-02"}],
               "dates": ["2099-01-01"]},
      "2030": {"fileName": "f.ics", "importedAt": "2026-12-01T10:00:00.000Z",
               "dates": ["2030-10-14", "2030-10-14", "2030-07-31", "x", "2030-10-13"]}
    })");
    Json normal = arvelo::normalizeVacationCalendarImports(stored);
    std::vector<std::string> keys;
    for (const auto& [key, value] : normal.items()) keys.push_back(key);
    // The remaining years keep the order of the input, 2031 before 2030; they are not sorted.
    EXPECT_EQ(keys, std::vector<std::string>({"2031", "2030"}));

    const Json& y2031 = normal["2031"];
    // Unusable details do not cost the year its record: an empty file name gets a default, and an
    // import time that is no string becomes empty.
    EXPECT_EQ(y2031["fileName"], "Ferienkalender.ics");
    EXPECT_EQ(y2031["importedAt"], "");
    EXPECT_EQ(y2031["complete"], false);  // recomputed, not taken over
    EXPECT_FALSE(y2031.contains("extra"));
    // Blocks are sorted by start and their length is counted anew, so the stored 99 becomes 16.
    // The reversed block and the one from January 2030 are dropped. The block from 10 July to 2
    // August 2031 stays whole with 24 days, as it reaches into the window. Where blocks exist the
    // dates come from them, so the stored 2099 date has no effect.
    EXPECT_EQ(y2031["blocks"], Json::parse(R"([{"start":"2031-07-10","end":"2031-08-02","dayCount":24},
        {"start":"2031-10-13","end":"2031-10-24","dayCount":12},{"start":"2031-12-23","end":"2032-01-07","dayCount":16}])"));
    EXPECT_EQ(y2031["dates"].size(), 2u + 12u + 16u);  // the days of the blocks inside the year's window
    EXPECT_EQ(y2031["dates"].front(), "2031-08-01");

    // Without blocks the stored dates are the source: the duplicate, the day before 1 August and
    // the text that is no date fall away, and the rest is sorted.
    EXPECT_EQ(normal["2030"]["dates"], Json({"2030-10-13", "2030-10-14"}));
    EXPECT_EQ(normal["2030"]["fileName"], "f.ics");
    EXPECT_EQ(normal["2030"]["missingGroups"].size(), 6u);  // two October days fill no group

    // Input that is not an object yields an empty object rather than an error.
    EXPECT_EQ(arvelo::normalizeVacationCalendarImports(Json::array()), Json::object());
    EXPECT_EQ(arvelo::normalizeVacationCalendarImports(normal), normal);
}
