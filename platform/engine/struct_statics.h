#pragma once
// Static functions of the engine's structs ("Quaternion", "Vector4", ...). The type system keeps
// a struct as a value type, not as a class, so a struct's statics hang on a holder class of its
// own that the type system does not list; the static lookup by class name falls back to it.
#include "platform/engine/class_type.h"
#include "platform/engine/cname.h"

namespace Engine {

// The holder of the struct's statics, made at first use; null when no value type has the name.
Class* StructStatics(CName structName);

}  // namespace Engine
