#pragma once
// The launcher's native warning box.
#include <string_view>

namespace util {

// A warning box with an OK button and no owner window, brought to the foreground; returns when
// it is closed. It shows in test mode too: a caller that must stay silent there checks
// util::test_root itself.
void message_box(std::string_view caption, std::string_view text);

}  // namespace util
