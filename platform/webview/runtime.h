#pragma once
// The web runtime the shell's web views need (the WebView2 runtime on Windows). Here it is the
// WebKitGTK library the shell is linked with, so it is always present.
#include <optional>
#include <string>

namespace WebView {

// The installed runtime's version, as its loader reports it; none when there is no runtime.
std::optional<std::string> InstalledRuntimeVersion();

}  // namespace WebView
