/*
 * Holds the shared helpers behind the COM base classes: the abort for methods not carried out, and
 * the interface query.
 */
#include "platform/gpu/com_object.h"

#include <cstdio>
#include <cstdlib>

namespace Gpu {

void NotInStandIn(const char* method) {
    std::fprintf(stderr, "gpu: %s is not in this machine's stand-in runtime\n", method);
    std::abort();
}

HRESULT AnswerQuery(IUnknown* object, REFIID asked, std::initializer_list<const IID*> offered, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    bool known = asked == __uuidof(IUnknown);
    for (const IID* id : offered) known = known || asked == *id;
    if (!known) return E_NOINTERFACE;
    // The pointer handed out carries its own reference, which the caller must release.
    object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace Gpu
