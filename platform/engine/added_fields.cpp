/*
 * Keeps script-added values in a list that hangs off the object and is created on first access.
 * AddedFieldValue searches it by the field's address and builds what is missing;
 * ReleaseAddedFields ends everything. Nothing here locks.
 */
#include "platform/engine/added_fields.h"

#include <vector>

#include "platform/engine/memory.h"

namespace Engine {

struct AddedValue {
    const AddedField* field;
    // Kept apart from field->type, which a reload may change: a value must be destructed by the
    // type that constructed it.
    IType* type;  // the field's type when the value was made
    void* value;
};

struct AddedFieldValues {
    std::vector<AddedValue> values;
};

namespace {

void EndValue(AddedValue& entry) {
    entry.type->Destruct(entry.value);
    FreeTypeObject(entry.value);
}

}  // namespace

void* AddedFieldValue(IScriptable* object, const AddedField& field) {
    if (!object->addedFields) object->addedFields = new AddedFieldValues();
    for (AddedValue& entry : object->addedFields->values) {
        if (entry.field != &field) continue;
        if (entry.type == field.type) return entry.value;
        // The field was declared again with another type (a reload): start over.
        EndValue(entry);
        entry.type = field.type;
        entry.value = AllocateTypeObject(field.type->Size(), field.type->Alignment());
        field.type->Construct(entry.value);
        return entry.value;
    }
    void* value = AllocateTypeObject(field.type->Size(), field.type->Alignment());
    field.type->Construct(value);
    object->addedFields->values.push_back({&field, field.type, value});
    return value;
}

void ReleaseAddedFields(IScriptable* object) {
    if (!object->addedFields) return;
    for (AddedValue& entry : object->addedFields->values) EndValue(entry);
    delete object->addedFields;
    // Cleared so that a second call does nothing.
    object->addedFields = nullptr;
}

}  // namespace Engine
