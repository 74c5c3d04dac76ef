#pragma once
// The values of fields that the scripts add to a class (Class::AddField): each object keeps its
// own, beside the object, made with the field type's default on first use and ended with the
// object.
#include "platform/engine/class_type.h"

namespace Engine {

// The object's value of the field (made now when it has none yet).
void* AddedFieldValue(IScriptable* object, const AddedField& field);

// Ends every added value of the object; the object's destructor calls it.
void ReleaseAddedFields(IScriptable* object);

}  // namespace Engine
