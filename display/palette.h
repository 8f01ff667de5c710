// The meter's colours, as 0xRRGGBB. A dark face (hosts are dark), one accent
// for the programme and three meanings only, chosen to stay apart for
// colour-blind eyes (blue-green, amber, magenta-red) and always said again in
// words. Every text colour keeps a contrast of at least 4.5:1 on the panel
// it is drawn on.
#pragma once

#include <cstdint>

namespace orlavex::display {

inline constexpr uint32_t kColourBackground = 0x15181c;
inline constexpr uint32_t kColourPanel = 0x1f2329;
inline constexpr uint32_t kColourGrid = 0x323941;
inline constexpr uint32_t kColourText = 0xeef1f4;       // 14:1 on the panel
inline constexpr uint32_t kColourDimText = 0xaab3bd;    // 7.5:1 on the panel
inline constexpr uint32_t kColourProgramme = 0x62c6ff;  // short-term line, the big number
inline constexpr uint32_t kColourMomentary = 0x8296a8;  // momentary line (thin)
inline constexpr uint32_t kColourTargetLine = 0xdde3e9;
// The three meanings.
inline constexpr uint32_t kColourWithin = 0x2fc3a6;   // within tolerance / peaks OK
inline constexpr uint32_t kColourOutside = 0xf2a900;  // outside tolerance
inline constexpr uint32_t kColourOver = 0xe8336f;     // true peak over the ceiling
inline constexpr uint32_t kColourButton = 0x2c323a;
inline constexpr uint32_t kColourButtonOn = 0x3d5a80;

}  // namespace orlavex::display
