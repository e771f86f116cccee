#pragma once

// The plan slot of a date as the rules read it: times in minutes, the children's lessons and their
// overlaps. The stored and answered form is JSON (`toJson`); a school year asks for
// the slots of hundreds of dates, so the rules read these values instead.

#include <string>
#include <vector>

#include "arvelo/dates.hpp"
#include "arvelo/values.hpp"

namespace arvelo {

// One child's lesson times on a date.
struct ChildSlot {
    std::string childId;
    std::string childName;  // never empty: "Kind" stands in
    Interval range;         // on a certificate day ending at its early end
    int preLeadMinutes = 0;
    int postLeadMinutes = 0;
    int pauseMinutes = 0;
    bool certificateDay = false;
};

// Two children's lessons at the same time: the shared minutes and both names, the earlier lesson first.
struct SlotConflict {
    Interval overlap;
    std::string earlier;
    std::string later;
};

struct PlanSlot {
    Interval span;  // lead and lag included
    double pauseMinutes = 0;
    double hours = 0;
    int preLeadMinutes = 0;
    int postLeadMinutes = 0;
    bool certificateDay = false;
    std::vector<ChildSlot> children;  // in time order
    std::vector<SlotConflict> conflicts;
};

// The stored form, as the timetable writes it.
Json toJson(const ChildSlot& slot);
Json toJson(const SlotConflict& conflict);
Json toJson(const PlanSlot& plan);

}  // namespace arvelo
