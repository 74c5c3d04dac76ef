#pragma once
// Runs work in a child process that is killed (SIGKILL) just before its n-th file operation of
// the cache, as a crash or power cut would stop it between two operations.
#include <functional>

namespace Vantorel::Packages::Testing {

enum class ChildEnd { Killed, Finished, Failed };

// Counts from 1. Finished means the work ended before reaching the n-th operation.
ChildEnd RunKilledAtOperation(int n, const std::function<void()>& work);

}  // namespace Vantorel::Packages::Testing
