#pragma once

#include <string_view>

namespace tamrok {

// The identity of the resource extraction: the "wsc" archive's stamp carries it, the "gb"
// identity and every derived-data cache key begin with it, so changing it makes every archive
// and cache built by an older extraction stale. Change it whenever an extraction step is added or
// an exporter's output changes (app/resources/resource_build.cpp lists the steps), or when data
// kept in a derived-data cache is made another way: replace it with 64 fresh random lower-case hex
// digits (python3 -c 'import secrets; print(secrets.token_hex(32))'). Random values, unlike a
// counter, never collide when two changes are made apart. It lives here, below every layer, so
// that the game-data code that keeps caches can key them with it.
inline constexpr std::string_view kResourceBuildId =
    "40adfcb1485de2fb9c2048432073bd975d3edc8c0f163a72b01e797f463aa356";

}  // namespace tamrok
