#pragma once
// The package side's log: a level and a text, handed to the function the service is given.
#include <cstdint>
#include <functional>
#include <string_view>

namespace Vantorel::Packages {

enum class LogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

// May be empty: then nothing is logged.
using LogFunction = std::function<void(LogLevel, std::string_view text)>;

}  // namespace Vantorel::Packages
