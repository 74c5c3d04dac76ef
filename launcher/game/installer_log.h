#pragma once
// The setup's own log, "vantorel-installer.log" in the temporary folder: one line per call,
// util::timestamp, a space and the text. Failures to write it are ignored.
#include <string>
#include <string_view>

namespace installer {

void log(std::string_view text);

std::string installer_log_path();

}  // namespace installer
