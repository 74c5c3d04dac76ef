#pragma once
// The service's own values behind the online features, fixed when the launcher is built (CMake
// VANTOREL_DISCORD_APPLICATION_ID, VANTOREL_PRESENCE_IMAGE_URL, VANTOREL_SITE_URL). The defaults
// are placeholders on a reserved ".invalid" host until a build for the live service sets them.
#include <string_view>

namespace online {

// The Discord application that shows the presence: 19 decimal digits.
std::string_view discord_application_id();

// The presence's large image; its path ends in "/downloads/cyber/rpc_large.png".
std::string_view presence_image_url();

// The service's site, the last resort of the presence's button.
std::string_view site_url();

}  // namespace online
