/*
 * Exercises closeGUI's early return on an empty name set, so no display or client program is
 * needed.
 */
#include <gtest/gtest.h>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"

namespace quorvex::agents {
namespace {

TEST(Close, NothingToMatchReturnsAtOnce) {
  Spec codex;
  codex.ID = "codex";
  closeGUI({codex});
  closeGUI({});
}

}  // namespace
}  // namespace quorvex::agents
