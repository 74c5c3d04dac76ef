#pragma once
// The objects behind this machine's HANDLEs, one kind per sort of handle (an open file, a folder
// search, an event, a named pipe). A handle is the object's address; CloseHandle (files.h) deletes any of them.
// Internal to the Windows layer.
#include "platform/win/files.h"

namespace Win {

enum class HandleKind { File, Find, Event, Pipe };

struct HandleObject {
    explicit HandleObject(HandleKind kind) : kind(kind) {}
    virtual ~HandleObject() = default;
    HandleKind kind;
};

inline bool IsHandleOfKind(HANDLE handle, HandleKind kind) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    return static_cast<HandleObject*>(handle)->kind == kind;
}

// The object of that kind behind the handle; null for any other handle.
template <class Object>
Object* ObjectOf(HANDLE handle, HandleKind kind) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    auto* object = static_cast<HandleObject*>(handle);
    return object->kind == kind ? static_cast<Object*>(object) : nullptr;
}

}  // namespace Win
