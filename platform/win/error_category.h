#pragma once
// Windows error codes as std::error_code, the way the standard library's system category
// reports them on Windows: the code with the system's text for it (FormatMessage).
#include <system_error>

#include "platform/win/errors.h"

namespace Win {

const std::error_category& SystemCategory();

// The calling thread's last error as an error code.
std::error_code LastErrorCode();

}  // namespace Win
