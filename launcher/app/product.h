#pragma once
// The launcher's identity as the user, the service and the file system see it.
#include <string_view>

namespace app {

inline constexpr std::string_view kProductName = "Vantorel Vovezazid ER";
inline constexpr std::string_view kVersion = "1.0.74";
inline constexpr std::string_view kUserAgent = "VantorelCyberpunk/1.0.74";

}  // namespace app
