#include "plugin/core/window_branding.h"

namespace Vantorel {

// The window branding work fills these: the thread, its window search and the branding pass.
void StartBrandingThread() {}

void StopBrandingThread() {}

}  // namespace Vantorel
