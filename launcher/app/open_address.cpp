/*
 * Passes the address to the shell's open verb and discards the result.
 */
#include "launcher/app/open_address.h"

#include "platform/win/shell_open.h"

namespace app {

void open_address(std::string_view address) {
    (void)Win::ShellExecute(nullptr, "open", address, "", "", Win::SW_SHOWNORMAL);
}

}  // namespace app
