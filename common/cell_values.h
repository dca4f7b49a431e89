// The values of a cell of the truth table and of every term table.
#pragma once

/// A dash is either value (an eliminated input, "c" in the file, "x" under open analysis);
/// dont_care is "x" under cube analysis. Listings print them with "%1x" as d and e.
inline constexpr int dash = 13;
inline constexpr int dont_care = 14;
