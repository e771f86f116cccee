/*
 * Relates the months of a school year to calendar years by adding each row's yearOffset in
 * MONTH_SEQUENCE to the year in which the school year starts. That start comes from the state,
 * with 2026 standing in when it is unusable, and lookups go from key to month as well as from date
 * to month.
 */
#include "arvelo/months.hpp"

#include <cmath>
#include <limits>

#include "arvelo/dates.hpp"
#include "arvelo/numbers.hpp"

namespace arvelo {

int schoolYearStartOf(const Json& state) {
    auto year = toNumber(member(state, "schoolYearStart"));
    // A missing, fractional or unreadable year falls back as a whole; 2025.5 is not rounded.
    if (!year || *year != std::floor(*year) || isNotSet(member(state, "schoolYearStart"))) return 2026;
    // The rules step to the year before and after, so neither end of int is a usable year either.
    auto whole = toInteger<int>(*year);
    if (!whole || *whole == std::numeric_limits<int>::min() || *whole == std::numeric_limits<int>::max()) return 2026;
    return *whole;
}

MonthMeta monthMetaForYear(int schoolYearStart, std::string_view key) {
    // An unknown key keeps the first row, so the result is always a complete month.
    const MonthRow* row = &MONTH_SEQUENCE.front();
    for (const auto& candidate : MONTH_SEQUENCE) {
        if (candidate.key == key) row = &candidate;
    }
    return {std::string(row->key), std::string(row->label), row->month, row->yearOffset,
            schoolYearStart + row->yearOffset};
}

MonthMeta getMonthMeta(const Json& state, std::string_view key) {
    return monthMetaForYear(schoolYearStartOf(state), key);
}

Json monthMetaToJson(const MonthMeta& meta) {
    return Json{{"key", meta.key},
                {"label", meta.label},
                {"month", meta.month},
                {"yearOffset", meta.yearOffset},
                {"year", meta.year}};
}

MonthMeta monthMetaFromJson(const Json& row) {
    MonthMeta meta = monthMetaForYear(2026, trimmedText(member(row, "key")));
    // The key is kept as given, even when the lookup fell back to the first row.
    meta.key = trimmedText(member(row, "key"));
    if (auto month = toNumber(member(row, "month")); month && *month >= 1 && *month <= 12) {
        meta.month = static_cast<int>(*month);
    }
    if (auto year = toNumber(member(row, "year")); year && !isNotSet(member(row, "year"))) {
        meta.year = toInteger<int>(*year).value_or(meta.year);
    }
    return meta;
}

std::optional<std::size_t> monthIndexForDate(std::string_view date, int schoolYearStart) {
    auto day = parseIsoDate(date);
    if (!day) return std::nullopt;
    std::chrono::year_month_day ymd{*day};
    int y = static_cast<int>(ymd.year());
    int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    for (std::size_t i = 0; i < MONTH_SEQUENCE.size(); ++i) {
        // Both year and month must match: with start year 2025, a row with offset 1 and month 3
        // matches only March 2026.
        if (schoolYearStart + MONTH_SEQUENCE[i].yearOffset == y && MONTH_SEQUENCE[i].month == m) return i;
    }
    return std::nullopt;
}

std::optional<std::string> monthKeyForDate(std::string_view date, int schoolYearStart) {
    auto index = monthIndexForDate(date, schoolYearStart);
    if (!index) return std::nullopt;
    return std::string(MONTH_SEQUENCE[*index].key);
}

std::string monthEndDate(const Json& state, std::string_view key) {
    MonthMeta meta = getMonthMeta(state, key);
    auto dates = getMonthDates(meta.year, meta.month);
    // The list is empty when the year lies outside 0 to 9999.
    return dates.empty() ? "" : dates.back();
}

Json normalizeMonthSettings(const Json& settings) {
    if (!settings.is_object()) return Json::object();
    Json result = settings;
    for (auto& [key, record] : result.items()) {
        // Works on the copy and writes the field even where it was absent; entries that are not
        // objects stay as they are.
        if (record.is_object()) record["paidPlusHours"] = jsNumber(nonNegativeNumber(member(record, "paidPlusHours")));
    }
    return result;
}

}  // namespace arvelo
