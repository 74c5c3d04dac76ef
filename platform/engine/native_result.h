#pragma once
// A native handler's answer: written only when the caller wants one.

namespace Engine {

template <class T>
void GiveResult(void* result, const T& value) {
    if (result) *static_cast<T*>(result) = value;
}

}  // namespace Engine
