#pragma once
// The keyboard layout: the machine has one, US English, and translates between virtual keys and
// the keyboard's scan codes (set 1) as MapVirtualKeyW does. The stand-in game puts these scan
// codes into its key messages; a page's runtime reads them back as the keys' physical places.
#include <cstdint>

namespace Win {

constexpr uint32_t MAPVK_VK_TO_VSC = 0;     // the scan code, without the 0xE0 prefix
constexpr uint32_t MAPVK_VSC_TO_VK = 1;     // the virtual key of a scan code
constexpr uint32_t MAPVK_VK_TO_VSC_EX = 4;  // the scan code, with 0xE0 in the high byte for extended keys

// 0 when the layout has no such key or the map type is not one of the above.
uint32_t MapVirtualKeyW(uint32_t code, uint32_t mapType);

}  // namespace Win
