#include <nlohmann/json.hpp>

#include "internal/agents/apps.h"
#include "internal/agents/state.h"
#include "internal/mcp/edit.h"
#include "internal/mcp/write.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

AppState fileAppStatus(const FileApp& app) {
  AppState st;
  // Without a start command nothing would be written now: any entry of ours needs repair.
  auto [want, startErr] = entryNow(app);
  for (const std::string& file : app.files()) {
    st.read.push_back(file);
    Result<std::optional<nlohmann::json>> got = mcp::ReadMember(file, memberPath(app));
    if (got.err) {
      st.err = st.err ? Error(st.err.text() + "\n" + got.err.text()) : got.err;
      continue;
    }
    if (!got.value) continue;
    if (*got.value == want && !startErr) {
      if (st.link == Link::kNotConnected) st.link = Link::kConnected;
    } else {
      st.link = Link::kRepair;
    }
  }
  return st;
}

Error removeFileApp(const FileApp& app, const Progress& progress) {
  Error first;
  for (const std::string& file : app.files()) {
    progress("Removing Quorvex from " + file + "\u2026");
    Error err = app.format == Format::kOwnFile ? mcp::DeleteConfig(file).err
                                               : mcp::RemoveFromFile(file, memberPath(app)).err;
    if (err && !first) first = err;
  }
  return first;
}

}  // namespace quorvex::agents
