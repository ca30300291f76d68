// Configuration file upsert on a 1 MB file: read, parse, merge, serialize, write and rename.
// Budget: 30 ms per upsert, for the whole rewrite of a strict file and for the edit in place
// of a file with comments. Needs qx_mcp.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "internal/mcp/edit.h"
#include "internal/mcp/mcp.h"

namespace {

// About 1 MB of the kind of content real files carry: many servers with arguments and
// environments, plus unrelated settings with numbers, nesting and escaped characters.
std::string bigConfig() {
  std::string s = "{\n  \"mcpServers\": {\n";
  for (int i = 0; s.size() < 900 * 1024; ++i) {
    std::string n = std::to_string(i);
    if (i > 0) s += ",\n";
    s += "    \"server-" + n + "\": {\"command\": \"node\", \"args\": [\"/opt/servers/" + n +
         "/index.js\", \"--port\", \"" + n + "\", \"--flag=a&b<c>\"], \"env\": {\"TOKEN\": \"" + n +
         "-\\u00e9\\u2028x\", \"LIMIT\": " + n + ".5e3, \"ON\": true, \"NONE\": null}}";
  }
  s += "\n  },\n  \"settings\": [";
  for (int i = 0; s.size() < 1024 * 1024; ++i) {
    if (i > 0) s += ", ";
    s += "{\"id\": 9" + std::to_string(i) + "123456789012345678901234567890, \"ratio\": 0." +
         std::to_string(i) + "}";
  }
  s += "]\n}\n";
  return s;
}

// A temp folder of the benchmark's own, removed with all in it when the benchmark ends.
class BenchDir {
 public:
  BenchDir() : path_((std::filesystem::temp_directory_path() / "qx-bench-XXXXXX").string()) {
    if (mkdtemp(path_.data()) == nullptr) path_.clear();
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

  // The path of `name` in the folder; "" with the benchmark skipped when there is no folder.
  std::string File(const std::string& name, benchmark::State& state) const {
    if (path_.empty()) {
      state.SkipWithError("mkdtemp failed");
      return "";
    }
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

void BM_UpsertConfig1MB(benchmark::State& state) {
  const BenchDir dir;
  const std::string path = dir.File("mcp.json", state);
  if (path.empty()) return;
  std::ofstream(path, std::ios::binary) << bigConfig();
  int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    quorvex::Error err = quorvex::mcp::UpsertCursor(path);
    if (err) {
      state.SkipWithError(err.text().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.SetLabel(std::to_string(size) + " bytes");
}
BENCHMARK(BM_UpsertConfig1MB)->Unit(benchmark::kMillisecond);

// The same file with comments, as VS Code's: read as JSONC, the entry inserted as a text edit
// and the file written. Each round starts from the file without the entry.
void BM_EditConfig1MB(benchmark::State& state) {
  const BenchDir dir;
  const std::string path = dir.File("mcp.json", state);
  if (path.empty()) return;
  std::string content = "// Servers for this machine.\n" + bigConfig();
  content.insert(content.find("\"settings\""), "/* the rest */ ");
  int64_t size = static_cast<int64_t>(content.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    state.ResumeTiming();
    quorvex::Error err = quorvex::mcp::UpsertVSCode(path);
    if (err) {
      state.SkipWithError(err.text().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.SetLabel(std::to_string(size) + " bytes");
}
BENCHMARK(BM_EditConfig1MB)->Unit(benchmark::kMillisecond);

// Taking the entry out of that file again: read, find, remove, write.
void BM_RemoveFromConfig1MB(benchmark::State& state) {
  const BenchDir dir;
  const std::string path = dir.File("mcp.json", state);
  if (path.empty()) return;
  std::ofstream(path, std::ios::binary) << "// Servers for this machine.\n" + bigConfig();
  if (quorvex::Error err = quorvex::mcp::UpsertVSCode(path)) {
    state.SkipWithError(err.text().c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    state.ResumeTiming();
    auto [removed, err] = quorvex::mcp::RemoveFromFile(path, {"mcpServers", "quorvex"});
    if (err || !removed) {
      state.SkipWithError(err ? err.text().c_str() : "nothing removed");
      break;
    }
  }
  state.SetLabel(std::to_string(content.size()) + " bytes");
}
BENCHMARK(BM_RemoveFromConfig1MB)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The editor alone on 1 MB written on one line: a large one-line file must cost no more per
// byte than one of many lines.
void BM_EditOneLine1MB(benchmark::State& state) {
  std::string text = bigConfig();
  std::string flat;
  for (char c : text) {
    if (c != '\n') flat += c;
  }
  for (auto _ : state) {
    auto [out, err] = quorvex::mcp::EditSet(flat, {"mcpServers", "quorvex"}, {{"command", "npx"}});
    if (err) {
      state.SkipWithError(err.text().c_str());
      break;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(flat.size()));
}
BENCHMARK(BM_EditOneLine1MB)->Unit(benchmark::kMillisecond);

}  // namespace
