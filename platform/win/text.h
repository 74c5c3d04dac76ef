#pragma once
// Wide (UTF-16) texts of Windows interfaces and the UTF-8 texts the rest of the code keeps.
// Invalid sequences become U+FFFD.
#include <string>
#include <string_view>

namespace Win {

std::u16string Widen(std::string_view utf8);
std::string Narrow(std::u16string_view utf16);

}  // namespace Win
