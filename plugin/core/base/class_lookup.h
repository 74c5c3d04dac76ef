#pragma once
// Classes of the type system looked up by name once and kept: the plug-in's own classes answer
// their type from here, and the engine's classes the plug-in names are found the same way.
#include <atomic>

#include "platform/engine/class_type.h"

namespace Vantorel {

// The class of that name (a native or a script name); null while the type system has no class
// of it. A found class is kept in `cache`; a miss is asked again next time.
Engine::Class* LookUpClassOnce(std::atomic<Engine::Class*>& cache, const char* name);

}  // namespace Vantorel
