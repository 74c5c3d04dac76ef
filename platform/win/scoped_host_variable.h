#pragma once
// For tests: a host environment variable with a value of the test's own while the object lives;
// the value before comes back afterwards. Not for use while other threads read the environment.
#include <stdlib.h>

#include <optional>
#include <string>

namespace Win::Testing {

class ScopedHostVariable {
public:
    ScopedHostVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* before = getenv(name_.c_str())) before_ = before;
        Set(value);
    }
    ~ScopedHostVariable() { Set(before_); }
    ScopedHostVariable(const ScopedHostVariable&) = delete;
    ScopedHostVariable& operator=(const ScopedHostVariable&) = delete;

    // None removes the variable.
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace Win::Testing
