#pragma once
// What the setup's operations share: their failure and the progress callback.
#include <functional>
#include <string>
#include <string_view>

namespace installer {

// An install or uninstall failure. `need_admin` is set only when administrator rights would help:
// the install folder's write test was denied, or the uninstaller lacks the rights it needs.
struct InstallError {
    std::string message;
    bool need_admin = false;
};

// A fraction from 0 to 1 and a text naming the file at work.
using Progress = std::function<void(double fraction, std::string_view text)>;

inline constexpr std::string_view kProgramFileName = "Vantorel Vovezazid ER.exe";
inline constexpr std::string_view kPublisher = "Vantorel";

}  // namespace installer
