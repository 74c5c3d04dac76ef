#pragma once
// Addresses and names that a build for the live service sets (CMake cache variables); the
// defaults are placeholders.
#include <string_view>

namespace build_settings {

// The GitHub REST API that the update check asks in "github" mode.
extern const std::string_view kGithubApiUrl;
// The product's web address (the service's site), registered as the uninstall entry's
// URLInfoAbout.
extern const std::string_view kProductUrl;
// The application user model id of the launcher's shortcuts.
extern const std::string_view kAppUserModelId;

}  // namespace build_settings
