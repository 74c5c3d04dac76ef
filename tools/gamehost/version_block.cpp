// The game program's version block, as the real game carries one: PowerShell reads the game's
// product version from it (the launcher's readiness check asks for 2.5).
#include <array>

#include "platform/win/version_resource.h"

namespace GameHost {

// A definition with external linkage: the program keeps it although nothing in it reads the block.
extern const Win::VersionBlock kGameVersionBlock;
alignas(4) const Win::VersionBlock kGameVersionBlock = Win::BuildVersionBlock(
    2, 5,
    std::array<Win::VersionString, 4>{{{"CompanyName", "CD PROJEKT RED"},
                                       {"FileDescription", "Cyberpunk 2077"},
                                       {"ProductName", "Cyberpunk 2077"},
                                       {"ProductVersion", "2.5"}}});

}  // namespace GameHost
