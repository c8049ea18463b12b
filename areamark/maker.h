#pragma once

// Who makes the program, as the help boxes name it. Placeholders until the maker's own
// addresses are known.
namespace maker {

inline constexpr char name[] = "the Areamark makers";
inline constexpr char years[] = "2025-2026";
inline constexpr char email[] = "areamark@example.org";
inline constexpr char webAddress[] = "https://www.example.org/areamark/";

} // namespace maker
