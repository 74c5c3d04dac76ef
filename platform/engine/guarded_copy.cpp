#include "platform/engine/guarded_copy.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <cstdint>

namespace Engine {
namespace {

// The copying thread's way out of a copy that faults; set only while one runs. Initial-exec:
// the fault handler must reach it without the lazy allocation of a module's thread storage.
[[gnu::tls_model("initial-exec")]] thread_local sigjmp_buf* escape = nullptr;

struct sigaction previousSegv, previousBus;

void OnFault(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* out = escape) {
        escape = nullptr;
        // The jump bypasses the handler's return, which would have unblocked the fault signals.
        sigset_t faults;
        sigemptyset(&faults);
        sigaddset(&faults, SIGSEGV);
        sigaddset(&faults, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &faults, nullptr);
        siglongjmp(*out, 1);
    }
    // Not a guarded copy's: whoever handled faults before us (a sanitizer, the default) does.
    struct sigaction& previous = signal == SIGBUS ? previousBus : previousSegv;
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The faulting instruction runs again on return and meets the default action.
        ::signal(signal, SIG_DFL);
    }
}

bool InstallFaultHandler() {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGSEGV, &action, &previousSegv) == 0 && sigaction(SIGBUS, &action, &previousBus) == 0;
}

// Not seen by the address checks: a guarded copy may read what they would call out of bounds,
// as the game's own fault-guarded copies may.
[[gnu::always_inline]] inline void CopyBytes(void* to, const void* from, size_t length) {
#if defined(__x86_64__)
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(length) : : "memory");
#else
    auto* out = static_cast<volatile uint8_t*>(to);
    auto* in = static_cast<const volatile uint8_t*>(from);
    for (size_t i = 0; i < length; ++i) out[i] = in[i];
#endif
}

// A copy that a fault ends with false where a plain copy would crash the process: the game's
// platform guards such copies with its structured exceptions, this one with the fault signals.
[[gnu::noinline]] bool Copy(void* to, const void* from, size_t length) {
    if (length == 0) return true;
    if (!to || !from) return false;
    static const bool installed = InstallFaultHandler();
    if (!installed) return false;
    sigjmp_buf out;
    if (sigsetjmp(out, 0) != 0) return false;
    escape = &out;
    CopyBytes(to, from, length);
    escape = nullptr;
    return true;
}

}  // namespace

bool GuardedRead(void* to, const void* from, size_t length) { return Copy(to, from, length); }

bool GuardedWrite(void* to, const void* from, size_t length) { return Copy(to, from, length); }

bool GuardedWriteFields(std::span<const GuardedField> fields) {
    for (const GuardedField& field : fields) {
        if (!Copy(field.to, field.from, field.length)) return false;
    }
    return true;
}

}  // namespace Engine
