/*
 * Writes an iCalendar text by appending events to one string, with a running counter that gives
 * each event its own UID. Fifteen school years yield 58 events each, plus one leading summer: 871
 * in all.
 */
#include "heavy_ical.hpp"

#include "arvelo/dates.hpp"

namespace arvelo::bench {
namespace {

// Turns "2026-07-02" into "20260702"; expects the full ten-character form.
std::string compact(const std::string& isoDate) {
    return isoDate.substr(0, 4) + isoDate.substr(5, 2) + isoDate.substr(8, 2);
}

// Takes the last day inclusively, but DTEND of an all-day event is exclusive, hence the added day:
// 2026-08-12 is written as 20260813.
void addEvent(std::string& out, int& uid, const std::string& summary, const std::string& first, const std::string& last) {
    out += "BEGIN:VEVENT\r\nDTSTAMP:20260101T120000Z\r\nUID:arvelo-bench-" + std::to_string(++uid) +
           "@example.org\r\nSUMMARY:" + summary + "\r\nDESCRIPTION:" + summary +
           " in Niedersachsen. Angaben ohne Gewähr\\, Stand Januar 2026.\r\n"
           "DTSTART;VALUE=DATE:" + compact(first) + "\r\nDTEND;VALUE=DATE:" + compact(addDays(last, 1)) +
           "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n\r\n";
}

}  // namespace

std::string heavyVacationICal() {
    std::string out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Arvelo//Benchmark//DE\r\nCALSCALE:GREGORIAN\r\n";
    int uid = 0;
    // The loop adds the summer that ends each school year, so the one before the first year is
    // added here.
    addEvent(out, uid, "Sommerferien Niedersachsen", "2026-07-02", "2026-08-12");
    for (int year = 2026; year <= 2040; ++year) {
        const std::string y = std::to_string(year), n = std::to_string(year + 1);
        addEvent(out, uid, "Herbstferien Niedersachsen", y + "-10-12", y + "-10-24");
        addEvent(out, uid, "Weihnachtsferien Niedersachsen", y + "-12-23", n + "-01-06");
        addEvent(out, uid, "Winterferien Niedersachsen", n + "-02-01", n + "-02-02");
        addEvent(out, uid, "Osterferien Niedersachsen", n + "-03-22", n + "-04-06");
        addEvent(out, uid, "Ferientag", n + "-05-14", n + "-05-14");
        addEvent(out, uid, "Sommerferien Niedersachsen", n + "-07-08", n + "-08-18");
        // A school's other dates: a conference every week.
        for (int week = 0; week < 52; ++week) {
            // Steps of seven days keep the weekday: 2026-08-20 up to 2027-08-12.
            std::string day = addDays(y + "-08-20", week * 7);
            addEvent(out, uid, "Dienstbesprechung", day, day);
        }
    }
    return out + "END:VCALENDAR\r\n";
}

}  // namespace arvelo::bench
