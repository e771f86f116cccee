#pragma once

// The thirteen accounting months of a school year, August to August.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "arvelo/values.hpp"

namespace arvelo {

struct MonthRow {
    std::string_view key;
    std::string_view label;
    int month;
    int yearOffset;
};

inline constexpr std::array<MonthRow, 13> MONTH_SEQUENCE = {{
    {"august", "August", 8, 0},
    {"september", "September", 9, 0},
    {"oktober", "Oktober", 10, 0},
    {"november", "November", 11, 0},
    {"dezember", "Dezember", 12, 0},
    {"januar", "Januar", 1, 1},
    {"februar", "Februar", 2, 1},
    {"maerz", "März", 3, 1},
    {"april", "April", 4, 1},
    {"mai", "Mai", 5, 1},
    {"juni", "Juni", 6, 1},
    {"juli", "Juli", 7, 1},
    {"august2", "August", 8, 1},
}};

struct MonthMeta {
    std::string key;
    std::string label;
    int month = 8;
    int yearOffset = 0;
    int year = 0;  // schoolYearStart + yearOffset
};

// The state's school year (`schoolYearStart` read as an integer; 2026 when unusable).
int schoolYearStartOf(const Json& state);

// The row with its calendar year; an unknown key gives "august".
MonthMeta getMonthMeta(const Json& state, std::string_view key);
MonthMeta monthMetaForYear(int schoolYearStart, std::string_view key);
Json monthMetaToJson(const MonthMeta& meta);
// Reads a month row record as given by getMonthMeta (key, year, month).
MonthMeta monthMetaFromJson(const Json& row);

// The index into MONTH_SEQUENCE of a date's month in the school year; nothing outside it or for no date.
std::optional<std::size_t> monthIndexForDate(std::string_view date, int schoolYearStart);
// The month key of a date within the school year, or nothing outside its thirteen months.
std::optional<std::string> monthKeyForDate(std::string_view date, int schoolYearStart);

// The last date of a month key's calendar month.
std::string monthEndDate(const Json& state, std::string_view key);

// The state's `monthSettings`, by month key. A non-record gives {}; every settings record gets
// `paidPlusHours` as a number >= 0.
Json normalizeMonthSettings(const Json& settings);

}  // namespace arvelo
