#include "plugin/core/entity_refs.h"

namespace EntityRefs {

// The held-references work fills this: the slot table and its operations. Until then nothing
// is held.
void Clear() {}

}  // namespace EntityRefs
