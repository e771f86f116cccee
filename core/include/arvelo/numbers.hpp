#pragma once

// Stored numbers arrive as doubles of any size, and a cast to an integer type is undefined behaviour when
// the value does not fit: a value not already bounded goes through here.

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace arvelo {

// The value truncated toward zero as T, exactly as static_cast<T> would; nothing when T cannot hold it
// (NaN, an infinity, or a value whose truncation lies outside T's range).
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::optional<T> toInteger(double value) {
    // T's range as powers of two, which doubles hold exactly: [-2^digits, 2^digits) or [0, 2^digits).
    constexpr double limit = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    constexpr double lowest = std::numeric_limits<T>::is_signed ? -limit : 0.0;
    const double whole = std::trunc(value);
    if (!(whole >= lowest && whole < limit)) return std::nullopt;  // false for NaN as well
    return static_cast<T>(value);
}

}  // namespace arvelo
