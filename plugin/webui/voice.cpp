#include "plugin/webui/voice.h"

namespace Voice {

// The voice work fills this: until voice starts there are no devices or coders to free.
void Shutdown() {}

}  // namespace Voice
