#include "plugin/webui/interface_source.h"

namespace WebUI {

// The interface source work fills this; until then the pages have no source to switch.
void PackageTick() {}

}  // namespace WebUI
