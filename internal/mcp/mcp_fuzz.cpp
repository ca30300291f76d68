// libFuzzer target: any bytes through decode, each upsert and the writer. Checks that
// nothing crashes and that writing is a fixed point: what was written reads back and writes
// again to the same bytes, so a second upsert never changes a file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/mcp/json.h"
#include "internal/mcp/mcp_internal.h"

namespace {

void checkFixedPoint(const std::string& written) {
  auto again = quorvex::mcp::decode(written);
  if (again.err) std::abort();
  if (quorvex::mcp::writeJSON(again.value) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int which = 0; which < 3; ++which) {
    auto [doc, err] = quorvex::mcp::decode(text);
    if (err) return 0;
    if (which == 0) quorvex::mcp::upsertCursorDoc(doc);
    if (which == 1) quorvex::mcp::upsertVSCodeDoc(doc);
    if (which == 2) quorvex::mcp::upsertClaudeDesktopDoc(doc, "cmd", {"/c", "npx", "-y", "p"});
    std::string written = quorvex::mcp::writeJSON(doc);
    checkFixedPoint(written);
    if (!doc.contains("mcpServers") && !doc.contains("servers")) std::abort();
  }
  return 0;
}
