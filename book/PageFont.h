#pragma once

// The face of the generated pages' numbers. The dialog sets its title in it as well, so that
// the title reads as part of the book; where the face is missing, the system's font matching
// gives the nearest serif face to both.
inline constexpr char kPageFontFamily[] = "Times new roman";
