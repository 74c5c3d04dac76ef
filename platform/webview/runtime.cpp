/*
 * Joins the numbers of the WebKitGTK library loaded at run time into "major.minor.micro", so a
 * version is always returned.
 */
#include "platform/webview/runtime.h"

#include <webkit2/webkit2.h>

namespace WebView {

std::optional<std::string> InstalledRuntimeVersion() {
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
}

}  // namespace WebView
