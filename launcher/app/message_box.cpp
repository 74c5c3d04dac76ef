/*
 * Shows a native warning, handing over text before caption, the reverse of its own parameter
 * order.
 */
#include "launcher/app/message_box.h"

#include "platform/win/message_box.h"

namespace util {

void message_box(std::string_view caption, std::string_view text) {
    Win::MessageBox(nullptr, text, caption, Win::MB_ICONWARNING | Win::MB_SETFOREGROUND);
}

}  // namespace util
