#pragma once

#include <string_view>

namespace arvelo::host {

inline constexpr std::string_view PRODUCT_NAME = "Arvelo";
// Names the per-user data folder: it must never change between releases, or stored data is no longer found.
inline constexpr std::string_view APPLICATION_ID = "de.arvelo.Arvelo";
// The page's fixed origin inside the window; local storage is bound to it.
inline constexpr std::string_view URI_SCHEME = "arvelo";
inline constexpr std::string_view START_URI = "arvelo://app/index.html";

inline constexpr int WINDOW_WIDTH = 1280;
inline constexpr int WINDOW_HEIGHT = 860;
inline constexpr int WINDOW_MIN_WIDTH = 1080;
inline constexpr int WINDOW_MIN_HEIGHT = 720;

inline constexpr int DEFAULT_SERVE_PORT = 8642;

}  // namespace arvelo::host
