#pragma once
// A program's usage as a user reads it: what `PROGRAM --help` prints, and the options its lines
// describe.
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace TestSupport {

// `program --help`; `output` holds its standard output alone.
ChildResult HelpOf(const std::string& program);

// The options that the usage gives a line each: every "--name" that begins a line after two
// spaces, in order.
std::vector<std::string> UsageOptions(const std::string& usage);

}  // namespace TestSupport
