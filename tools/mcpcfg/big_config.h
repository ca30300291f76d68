// A configuration file large enough that rewriting it takes a while, for the tests that stop a
// rewrite at many moments.
#pragma once

#include <string>

// About 1 MB of servers with long argument lists.
inline std::string bigConfig() {
  std::string s = "{\"mcpServers\": {";
  for (int i = 0; i < 2000; ++i) {
    if (i > 0) s += ",";
    s += "\"server" + std::to_string(i) + "\": {\"command\": \"node\", \"args\": [";
    for (int a = 0; a < 8; ++a) s += (a ? ",\"" : "\"") + std::string(48, char('a' + a)) + "\"";
    s += "]}";
  }
  return s + "}}";
}
