#pragma once

// The two self-reflection questionnaires, "Fachkräfte-Reflexion" and "Resilienz & Selbstfürsorge": statements
// answered for how well they fit and how important they are. Data only, kept in self_reflection_catalogue.cpp;
// the rules over stored reflections are in self_reflection.hpp.

#include <span>
#include <string_view>

#include "arvelo/questionnaire.hpp"

namespace arvelo {

// The version of the sub-state, and the questionnaire version of an entry stored without one.
inline constexpr int SELF_REFLECTION_VERSION = 1;

struct SelfReflectionType {
    std::string_view key;
    std::string_view title;
    std::string_view subtitle;
    std::string_view cadence;
};

struct SelfReflectionItem {
    std::string_view id;
    std::string_view text;
    std::string_view example;
};

struct SelfReflectionItemLists {
    std::span<const SelfReflectionItem> fachkraefte;
    std::span<const SelfReflectionItem> resilienz;
};

extern const std::span<const SelfReflectionType> SELF_REFLECTION_TYPES;
extern const std::span<const Questionnaire<SelfReflectionItem>> SELF_REFLECTION_QUESTIONNAIRES;
extern const SelfReflectionItemLists SELF_REFLECTION_ITEMS;

// Both scales in button and bar order; the values share letters with T2's scales but are other scales.
extern const std::span<const ScaleOption> SELF_REFLECTION_COMPETENCE_SCALE;
extern const std::span<const ScaleOption> SELF_REFLECTION_IMPORTANCE_SCALE;
// The summary bar's colour of each scale position, for both scales.
extern const std::span<const std::string_view> SELF_REFLECTION_BAR_COLORS;

const SelfReflectionType* findSelfReflectionType(std::string_view key);

}  // namespace arvelo
