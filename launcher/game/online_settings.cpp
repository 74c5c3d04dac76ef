/*
 * Returns three texts that the build supplies as macros, one from each function.
 */
#include "launcher/game/online_settings.h"

namespace online {

std::string_view discord_application_id() { return VANTOREL_DISCORD_APPLICATION_ID; }

std::string_view presence_image_url() { return VANTOREL_PRESENCE_IMAGE_URL; }

std::string_view site_url() { return VANTOREL_SITE_URL; }

}  // namespace online
