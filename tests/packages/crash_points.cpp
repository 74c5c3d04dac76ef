/*
 * Forks, counts file operations in the child through the cache's hook, and turns the child's wait
 * status into a ChildEnd in the parent.
 */
#include "tests/packages/crash_points.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plugin/packages/durable_write.h"

namespace Vantorel::Packages::Testing {

ChildEnd RunKilledAtOperation(int n, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return ChildEnd::Failed;
  if (child == 0) {
    int count = 0;
    // Set after the fork, so the parent's own hook stays as it was.
    SetFileOperationHook([&](FileOperation, const std::filesystem::path&) {
      // SIGKILL cannot be caught, so no destructor or buffer flush runs: with n = 3, two
      // operations are done and the third is not started.
      if (++count == n) ::raise(SIGKILL);
      return true;
    });
    work();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return ChildEnd::Failed;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ChildEnd::Finished;
  return ChildEnd::Failed;
}

}  // namespace Vantorel::Packages::Testing
