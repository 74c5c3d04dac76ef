/*
 * Wraps the calling thread's last Windows error in a std::error_code whose category takes its
 * message text from FormatMessage.
 */
#include "platform/win/error_category.h"

#include <string>

namespace Win {
namespace {

class WindowsErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "system"; }
    std::string message(int code) const override { return FormatMessage(static_cast<DWORD>(code)); }
};

}  // namespace

const std::error_category& SystemCategory() {
    // One shared instance, since error categories compare equal by address.
    static const WindowsErrors category;
    return category;
}

std::error_code LastErrorCode() { return {static_cast<int>(GetLastError()), SystemCategory()}; }

}  // namespace Win
