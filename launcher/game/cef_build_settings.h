#pragma once
// Where the build says the browser runtime archive is served, and its SHA-256. The two go
// together; a build for the live service sets both (CMake VANTOREL_CEF_URL and
// VANTOREL_CEF_SHA256), others serve the archive the build makes (build/cef-156.zip).
#include <string_view>

namespace game {

extern const std::string_view kCefBuildUrl;
extern const std::string_view kCefBuildSha256;

}  // namespace game
