#include "plugin/core/ref_check.h"

namespace Vantorel {

// The held-references work fills this: the detour, its build check and its log.
void InstallRefCheck() {}

}  // namespace Vantorel
