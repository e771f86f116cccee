#pragma once

// The three observation questionnaires: T1 "Beobachtungsbogen", T2 "Schülerperspektive", T3 "Umfeldanalyse".
// Data only, kept in one table per questionnaire in observation_catalogue.cpp; the rules over stored
// observations are in observations.hpp.

#include <array>
#include <span>
#include <string_view>

#include "arvelo/questionnaire.hpp"

namespace arvelo {

// The version of the sub-state, and the questionnaire version of an entry stored without one.
inline constexpr int OBSERVATION_VERSION = 1;

struct ObservationType {
    std::string_view key;
    std::string_view title;
    std::string_view periodLabel;
    std::string_view cadence;
};

// `group` is the T1 item's `cat` or the T3 item's `dim`; T2 items have none.
struct ObservationItem {
    std::string_view id;
    std::string_view group;
    std::string_view text;
};

// T1 help: a short title and what each score looks like in the school day ("na" has no anchor).
struct T1ItemHelp {
    std::string_view item;
    std::string_view title;
    std::string_view anchorStable;    // "2"
    std::string_view anchorVariable;  // "1"
    std::string_view anchorLimited;   // "0"
};

// T2 help: a heading in the child's words, the statement in simpler words, and two or three prompts.
struct T2ItemHelp {
    std::string_view item;
    std::string_view title;
    std::string_view prompt;
    std::array<std::string_view, 3> questions;  // unused places are empty
};

// T3 help: one text per dimension, shown with every item of the dimension.
struct DimensionHelp {
    std::string_view dimension;
    std::string_view text;
};

extern const std::span<const ObservationType> OBSERVATION_TYPES;
extern const std::span<const Questionnaire<ObservationItem>> QUESTIONNAIRES;

extern const std::span<const ObservationItem> T1_ITEMS;
extern const std::span<const ObservationItem> T2_ITEMS;
extern const std::span<const ObservationItem> T3_ITEMS;

extern const std::span<const ScaleOption> T1_SCALE;
extern const std::span<const ScaleOption> SUPPORT_LEVELS;
extern const std::span<const ScaleOption> T2_IMPORTANCE_SCALE;
extern const std::span<const ScaleOption> T2_ABILITY_SCALE;
extern const std::span<const ScaleOption> T3_SCALE;

// OBSERVATION_ITEM_HELP, one table per type.
extern const std::span<const T1ItemHelp> T1_ITEM_HELP;
extern const std::span<const T2ItemHelp> T2_ITEM_HELP;
extern const std::span<const DimensionHelp> T3_DIMENSION_HELP;

const ObservationType* findObservationType(std::string_view key);

}  // namespace arvelo
