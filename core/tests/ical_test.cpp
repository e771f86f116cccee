#include <gtest/gtest.h>

#include "arvelo/ical.hpp"

using arvelo::Json;
using arvelo::parseVacationICal;

namespace {

std::string event(const std::string& lines) { return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n"; }

std::string calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n" + events + "END:VCALENDAR\r\n";
}

// The days of one vacation event of the file, or none when it was not taken.
std::vector<std::string> eventDays(const std::string& text) {
    Json result = toJson(parseVacationICal(text));
    std::vector<std::string> days;
    for (const auto& year : result["yearCalendars"]) {
        for (const auto& day : year["dates"]) {
            if (days.empty() || days.back() < day.get<std::string>()) days.push_back(day.get<std::string>());
        }
    }
    return days;
}

}  // namespace

TEST(VacationICal, ReadsEachEventsDays) {
    struct Case {
        const char* name;
        std::string text;
        const char* first;  // "" when the event is not taken
        const char* last;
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
    };
    for (const auto& c : cases) {
        auto days = eventDays(c.text);
        EXPECT_EQ(static_cast<int>(days.size()), c.days) << c.name;
        if (c.days > 0 && !days.empty()) {
            EXPECT_EQ(days.front(), c.first) << c.name;
            EXPECT_EQ(days.back(), c.last) << c.name;
        }
    }
}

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
    auto add = [&](const std::string& summary, const std::string& start, const std::string& end) {
        events += "\r\nBEGIN:VEVENT\r\nDTSTAMP:20270101T120000Z\r\nUID:ferien-" + std::to_string(++uid) +
                  "@example.org\r\nSUMMARY:" + summary + " Niedersachsen\r\nDTSTART;VALUE=DATE:" + start +
                  "\r\nDTEND;VALUE=DATE:" + end + "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    };
    add("Sommerferien", "20280720", "20280831");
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
    EXPECT_EQ(result["eventCount"], 22);
    EXPECT_EQ(result["vacationEventCount"], 21);
    EXPECT_EQ(result["ignoredEventCount"], 1);
    EXPECT_EQ(result["schoolYears"], Json({2028, 2029, 2030, 2031}));
    std::vector<int> years;
    for (const auto& calendar : result["yearCalendars"]) years.push_back(calendar["year"]);
    EXPECT_EQ(years, std::vector<int>({2027, 2028, 2029, 2030, 2031, 2032}));
    EXPECT_EQ(result["yearCalendars"][0]["complete"], false);
    const Json& y2031 = result["yearCalendars"][4];
    EXPECT_EQ(y2031["dates"].front(), "2031-08-01");
    EXPECT_EQ(y2031["dates"].back(), "2032-08-18");
    EXPECT_EQ(y2031["blocks"].front(), Json({{"start", "2031-07-08"}, {"end", "2031-08-18"}}));
    EXPECT_EQ(y2031["missingGroups"], Json::array());
    EXPECT_EQ(result["dates"].front(), "2028-08-01");

    // Without the Easter vacations of 2031/2032 that year is incomplete, and says what is missing.
    std::string withoutEaster = calendar(events);
    auto at = withoutEaster.find("Osterferien Niedersachsen\r\nDTSTART;VALUE=DATE:20320322");
    withoutEaster.replace(at, 11, "Ostertermin");
    Json partial = toJson(parseVacationICal(withoutEaster));
    EXPECT_EQ(partial["schoolYears"], Json({2028, 2029, 2030}));
    EXPECT_EQ(partial["yearCalendars"][4]["missingGroups"], Json({"Osterferien"}));
}

TEST(VacationICal, AnyTextIsReadWithoutFailing) {
    for (const std::string& text : {std::string(), std::string("BEGIN:VEVENT"), std::string("END:VEVENT BEGIN:VEVENT"),
                                    std::string("BEGIN:VEVENT\nSUMMARY\nDTSTART\nEND:VEVENT"),
                                    std::string("\xff\xfe\r\n \r\n\t", 7)}) {
        Json result = toJson(parseVacationICal(text));
        EXPECT_TRUE(result["schoolYears"].empty());
    }
    // An event over thousands of years only contributes the configurable span (and fills every year of it).
    Json long_ = toJson(parseVacationICal("BEGIN:VEVENT\nSUMMARY:Ferien\nDTSTART:00010101\nDTEND:99991231\nEND:VEVENT"));
    EXPECT_EQ(long_["yearCalendars"].size(), 15u);
    EXPECT_EQ(long_["schoolYears"].size(), 15u);
    EXPECT_EQ(long_["dates"].back(), "2041-08-31");
    EXPECT_EQ(long_["yearCalendars"][0]["blocks"][0], Json({{"start", "0001-01-01"}, {"end", "9999-12-30"}}));
}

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
    EXPECT_EQ(keys, std::vector<std::string>({"2031", "2030"}));

    const Json& y2031 = normal["2031"];
    EXPECT_EQ(y2031["fileName"], "Ferienkalender.ics");
    EXPECT_EQ(y2031["importedAt"], "");
    EXPECT_EQ(y2031["complete"], false);  // recomputed, not taken over
    EXPECT_FALSE(y2031.contains("extra"));
    EXPECT_EQ(y2031["blocks"], Json::parse(R"([{"start":"2031-07-10","end":"2031-08-02","dayCount":24},
        {"start":"2031-10-13","end":"2031-10-24","dayCount":12},{"start":"2031-12-23","end":"2032-01-07","dayCount":16}])"));
    EXPECT_EQ(y2031["dates"].size(), 2u + 12u + 16u);  // the days of the blocks inside the year's window
    EXPECT_EQ(y2031["dates"].front(), "2031-08-01");

    EXPECT_EQ(normal["2030"]["dates"], Json({"2030-10-13", "2030-10-14"}));
    EXPECT_EQ(normal["2030"]["fileName"], "f.ics");
    EXPECT_EQ(normal["2030"]["missingGroups"].size(), 6u);  // two October days fill no group

    EXPECT_EQ(arvelo::normalizeVacationCalendarImports(Json::array()), Json::object());
    EXPECT_EQ(arvelo::normalizeVacationCalendarImports(normal), normal);
}
