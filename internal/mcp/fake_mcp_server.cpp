// A stand-in MCP server for tests, speaking newline-delimited JSON-RPC on stdin/stdout.
//
// QX_FAKE_MCP picks its behaviour:
//   good       answers initialize (Quorvex MCP 1.4.2) and tools/list (12 tools)
//   chatty     the same, after log notifications, a request of its own and an answer to an
//              id nobody asked for before each answer; tools/list in two pages
//   crash      writes a module error to stderr and exits 1 at once
//   notjson    prints a plain text banner on stdout first
//   longline   writes a 5 MB line without a line feed
//   silent     starts a grandchild (a copy of itself with --sleep; its pid written to
//              QX_FAKE_MCP_PID), then never answers and ignores the end of its input
//   toolsfail  answers initialize; tools/list gets a JSON-RPC error
// When QX_FAKE_MCP_LOG names a file, its arguments and every line it receives are appended
// there, and "EOF" once its input ends. Variables and paths are UTF-8 (a Windows profile
// folder may hold any character).
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "internal/base/env.h"
#include "internal/mcp/fake_mcp_server.h"

using json = nlohmann::json;

namespace {

std::string env(const char* name) {
  return quorvex::env::Get(name);
}

// A plain std::string would be read in the ANSI code page on Windows.
std::filesystem::path P(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void note(const std::string& line) {
  const std::string path = env("QX_FAKE_MCP_LOG");
  if (path.empty()) return;
  std::ofstream(P(path), std::ios::app | std::ios::binary) << line << "\n";
}

[[noreturn]] void sleepForever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void send(const json& msg) {
  std::cout << msg.dump() << "\n" << std::flush;
}

void chatter(const std::string& mode) {
  if (mode != "chatty") return;
  send({{"jsonrpc", "2.0"},
        {"method", "notifications/message"},
        {"params", {{"level", "info"}, {"data", "warming up"}}}});
  send({{"jsonrpc", "2.0"}, {"id", "s1"}, {"method", "ping"}});
  send({{"jsonrpc", "2.0"}, {"id", 99}, {"result", json::object()}});
  std::cout << "\n";
  std::cerr << "debug: chatter sent\n";
}

json toolsPage(const std::string& mode, const json& params) {
  json tools = json::array();
  int from = 0, to = 12;
  json out = json::object();
  if (mode == "chatty") {
    const bool second = params.is_object() && params.value("cursor", "") == "page2";
    from = second ? 5 : 0;
    to = second ? 12 : 5;
    if (!second) out["nextCursor"] = "page2";
  }
  // Clients that check tools (OpenCode) want each one's input schema.
  for (int i = from; i < to; ++i) {
    tools.push_back({{"name", "tool_" + std::to_string(i)},
                     {"inputSchema", {{"type", "object"}, {"properties", json::object()}}}});
  }
  out["tools"] = tools;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--sleep") sleepForever();
  const std::string mode = env("QX_FAKE_MCP");
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
  note("ARGS " + args);

  if (mode == "crash") {
    std::cerr << "Error: Cannot find module 'quorvex-native'\n    at Module._resolve (node:1:1)\n";
    return 1;
  }
  if (mode == "notjson") std::cout << "Quorvex MCP server listening on stdio\n" << std::flush;
  if (mode == "longline") {
    std::cout << std::string(5 * 1024 * 1024, 'x') << std::flush;
    sleepForever();
  }
  if (mode == "silent") {
    const long child = startSleeper();
    const std::string pid = env("QX_FAKE_MCP_PID");
    std::ofstream(P(pid + ".tmp")) << child << "\n";
    std::error_code ec;
    std::filesystem::rename(P(pid + ".tmp"), P(pid), ec);
    sleepForever();
  }

  std::string line;
  while (std::getline(std::cin, line)) {
    note(line);
    json msg = json::parse(line, nullptr, false);
    if (msg.is_discarded() || !msg.contains("id")) continue;
    const std::string method = msg.value("method", "");
    json reply = {{"jsonrpc", "2.0"}, {"id", msg["id"]}};
    if (method == "initialize") {
      reply["result"] = {{"protocolVersion", msg["params"]["protocolVersion"]},
                         {"capabilities", {{"tools", json::object()}}},
                         {"serverInfo", {{"name", "Quorvex MCP"}, {"version", "1.4.2"}}}};
    } else if (method == "ping") {
      reply["result"] = json::object();  // as every MCP server must (clients check liveness)
    } else if (method == "tools/list" && mode == "toolsfail") {
      reply["error"] = {{"code", -32603}, {"message", "database unavailable"}};
    } else if (method == "tools/list") {
      reply["result"] = toolsPage(mode, msg.value("params", json::object()));
    } else {
      reply["error"] = {{"code", -32601}, {"message", "Method not found"}};
    }
    chatter(mode);
    send(reply);
  }
  note("EOF");
  return 0;
}
