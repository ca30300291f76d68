// What the fake tool and the tests that write fakes share on Windows.
#pragma once

#include <string>

#include "internal/base/fake_tool.h"

namespace quorvex::testutil {

// Puts a fake named `name` into dir (created as needed): a copy of the fake-tool program
// `exe` with its side file, and for a .cmd fake the script that passes its arguments on to
// that copy. Removes a fake of the other kind of the same name. Returns the path a program
// look-up finds, or "" when a file could not be written.
std::string installFake(const std::string& exe, const std::string& dir, const std::string& name,
                        const FakeTool& tool);

// The side file of a fake-tool program: its path with .exe replaced by .fake.
std::string sideFile(const std::string& exe);

}  // namespace quorvex::testutil
