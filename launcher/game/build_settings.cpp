/*
 * Gives the build's macros storage; the included extern declarations are what give these const
 * objects external linkage.
 */
#include "launcher/game/build_settings.h"

namespace build_settings {

const std::string_view kGithubApiUrl = VANTOREL_GITHUB_API_URL;
const std::string_view kProductUrl = VANTOREL_SITE_URL;
const std::string_view kAppUserModelId = VANTOREL_APP_USER_MODEL_ID;

}  // namespace build_settings
