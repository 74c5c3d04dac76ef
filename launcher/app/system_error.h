#pragma once
// How the launcher words a failure that the system reported.
#include <string>

#include "launcher/app/result.h"
#include "platform/win/errors.h"

namespace util {

// The system's text and code: "Access is denied. (os error 5)".
std::string system_error_text(Win::DWORD code);

// The failure the system reported for the call that just failed.
Failure last_system_error();

// The kind of failure in one word, as the temporary log names it: "NotFound",
// "PermissionDenied", "AlreadyExists", ... and "Uncategorized" for the rest.
std::string error_kind_name(Win::DWORD code);

}  // namespace util
