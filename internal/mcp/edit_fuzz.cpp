// libFuzzer target for the editor: any bytes read as JSONC, then a set and a removal at a
// fixed path. Checks that nothing crashes, that a result reads back with the change made,
// that a repeated change changes nothing, and that removing what was added to an object that
// had members gives the bytes back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/mcp/edit.h"

namespace {

using json = nlohmann::json;
using quorvex::mcp::KeyPath;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto [doc, err] = quorvex::mcp::parseJSONC(text);
  if (err) return 0;
  const KeyPath path = {"servers", "quorvex"};
  const json entry = {{"command", "npx"}, {"args", {"-y", "p&<>"}}};
  auto [set, serr] = quorvex::mcp::EditSet(text, path, entry);
  bool parent_ok = !doc.contains("servers") || doc["servers"].is_object();
  check(!serr == parent_ok);
  if (serr) return 0;
  auto after = quorvex::mcp::parseJSONC(set);
  check(!after.err && after.value["servers"]["quorvex"] == entry);
  check(quorvex::mcp::EditSet(set, path, entry).value == set);
  auto [removed, rerr] = quorvex::mcp::EditRemove(set, path);
  check(!rerr);
  auto gone = quorvex::mcp::parseJSONC(removed);
  check(!gone.err && !gone.value["servers"].contains("quorvex"));
  bool had =
      doc.contains("servers") && !doc["servers"].empty() && !doc["servers"].contains("quorvex");
  if (had) check(removed == text);
  return 0;
}
