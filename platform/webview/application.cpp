/*
 * Builds the rejection text for an unknown command, naming that command.
 */
#include "platform/webview/application.h"

namespace WebView {

std::string UnknownCommandText(std::string_view command) {
    return "command " + std::string(command) + " not found";
}

}  // namespace WebView
