#include "internal/mcp/check.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>

#include "internal/base/utf.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"
#include "internal/run/piped.h"
#include "internal/runlog/runlog.h"

namespace quorvex::mcp {

using json = nlohmann::json;
using Clock = run::Piped::Clock;

namespace {

std::atomic<std::chrono::milliseconds::rep> deadlineMs{kCheckDeadline.count()};
std::atomic<std::chrono::milliseconds::rep> graceMs{kExitGrace.count()};

constexpr size_t kQuoted = 60;  // bytes of a refused line quoted in the error
// How long the output of a server whose input broke is still read for what it said first.
constexpr std::chrono::milliseconds kAfterBrokenWrite{1000};
constexpr int kMaxPages = 100;  // tools/list pages followed before giving up

std::string_view trimmed(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string firstLine(std::string_view s) {
  s = trimmed(s);
  return std::string(trimmed(s.substr(0, s.find('\n'))));
}

// The start of a line for an error message, cut at a character boundary.
std::string quote(std::string_view line) {
  if (line.size() <= kQuoted) return std::string(line);
  return std::string(Utf8Prefix(line, kQuoted)) + "\u2026";
}

std::string within(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

// How an exchange went wrong: what happened, and whether the server's output simply ended
// (then its stderr says best why).
struct Failure {
  std::string what;
  bool ended = false;
};

// One conversation: the child, what it wrote to stdout that is not a whole line yet, and
// the next request id.
class Session {
 public:
  Session(run::Piped& p, Clock::time_point deadline, std::chrono::milliseconds budget)
      : p_(p), deadline_(deadline), budget_(budget) {}

  std::optional<Failure> Send(const json& msg) {
    if (Error e = p_.Write(msg.dump() + "\n", deadline_)) {
      if (Clock::now() >= deadline_)
        return Failure{"the server did not read its input within " + within(budget_)};
      return Failure{"the server stopped reading its input (" + e.text() + ")", true};
    }
    return std::nullopt;
  }

  // Sends a request and waits for the response with its id; gives its result, or the failure.
  std::optional<Failure> Call(const std::string& method, json params, json& result) {
    const int id = next_id_++;
    std::optional<Failure> unsent =
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    if (unsent && !unsent->ended) return unsent;
    // A write that broke on a closed pipe is often a server that already said why and exited:
    // what it wrote, or the end of its output, comes first, so read on for a moment before
    // blaming its input (a busy machine decides which of the two a fast crash shows).
    const Clock::time_point full = deadline_;
    if (unsent) deadline_ = std::min(deadline_, Clock::now() + kAfterBrokenWrite);
    for (;;) {
      std::string line;
      if (auto f = NextLine(method, line)) {
        // Nothing said and no end within the moment: the broken input is the news after all.
        const bool quiet = unsent && !f->ended && Clock::now() >= deadline_;
        deadline_ = full;
        return quiet ? unsent : f;
      }
      if (trimmed(line).empty()) continue;
      json msg = json::parse(line, nullptr, false);
      if (msg.is_discarded()) {
        return Failure{"the server wrote a line that is not JSON: " + quote(trimmed(line))};
      }
      if (!msg.is_object()) {
        return Failure{"the server wrote a line that is not a JSON-RPC message: " +
                       quote(trimmed(line))};
      }
      // Notifications, log messages and the server's own requests carry a method; answers to
      // other ids are not ours.
      if (msg.contains("method") || !msg.contains("id") || msg["id"] != json(id)) continue;
      if (auto err = msg.find("error"); err != msg.end()) {
        std::string text = method + " failed";
        if (err->is_object()) {
          if (auto m = err->find("message"); m != err->end() && m->is_string()) {
            text += ": " + m->get<std::string>();
          }
          if (auto c = err->find("code"); c != err->end() && c->is_number_integer()) {
            text += " (code " + std::to_string(c->get<long long>()) + ")";
          }
        }
        return Failure{text};
      }
      auto res = msg.find("result");
      if (res == msg.end() || !res->is_object()) {
        return Failure{"the server's answer to " + method + " has no result"};
      }
      result = std::move(*res);
      deadline_ = full;
      return std::nullopt;
    }
  }

 private:
  // The next line of stdout, without its line feed.
  std::optional<Failure> NextLine(const std::string& method, std::string& line) {
    for (;;) {
      if (size_t lf = buf_.find('\n', scanned_); lf != std::string::npos) {
        line = buf_.substr(0, lf);
        buf_.erase(0, lf + 1);
        scanned_ = 0;
        return std::nullopt;
      }
      scanned_ = buf_.size();
      if (buf_.size() > kMaxLine) return Failure{"the server wrote a line longer than 4 MB"};
      Result<run::Piped::Got> got = p_.Read(buf_, deadline_);
      if (got.err) return Failure{"reading from the server: " + got.err.text()};
      if (got.value == run::Piped::Got::kTimeout) {
        return Failure{"the server did not answer " + method + " within " + within(budget_)};
      }
      if (got.value == run::Piped::Got::kEnd) {
        return Failure{"the server exited before it answered " + method, true};
      }
    }
  }

  run::Piped& p_;
  Clock::time_point deadline_;
  std::chrono::milliseconds budget_;
  std::string buf_;
  size_t scanned_ = 0;  // bytes of buf_ known to hold no line feed
  int next_id_ = 1;
};

std::optional<Failure> talk(Session& s, ServerAnswer& answer) {
  json init;
  json params = {{"protocolVersion", kProtocolVersion},
                 {"capabilities", json::object()},
                 {"clientInfo", {{"name", kClientName}, {"version", kClientVersion}}}};
  if (auto f = s.Call("initialize", std::move(params), init)) return f;
  if (auto info = init.find("serverInfo"); info != init.end() && info->is_object()) {
    if (auto n = info->find("name"); n != info->end() && n->is_string()) answer.name = *n;
    if (auto v = info->find("version"); v != info->end() && v->is_string()) answer.version = *v;
  }
  if (auto f = s.Send({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}})) return f;

  json cursor;
  for (int page = 0; page < kMaxPages; ++page) {
    json list;
    json p = cursor.is_string() ? json{{"cursor", cursor}} : json::object();
    if (auto f = s.Call("tools/list", std::move(p), list)) return f;
    if (auto tools = list.find("tools"); tools != list.end() && tools->is_array()) {
      for (const json& t : *tools) {
        if (auto n = t.find("name"); t.is_object() && n != t.end() && n->is_string()) {
          answer.tools.push_back(*n);
        }
      }
    }
    auto next = list.find("nextCursor");
    if (next == list.end() || !next->is_string() || next->get<std::string>().empty()) {
      return std::nullopt;
    }
    cursor = *next;
  }
  return std::nullopt;
}

// What the server wrote to stderr, as text for people. Piped keeps only its first bytes, which
// may end inside a character: that part is dropped, so that UTF-8 stays UTF-8 rather than
// being taken for the console's code page.
std::string stderrText(std::string_view raw) {
  if (raw.size() >= run::Piped::kErrKeep) raw = Utf8Prefix(raw, raw.size());
  return DecodeToolOutput(raw);
}

// The error of a failed exchange: its short form first, then what happened and the
// server's stderr.
Error failureError(const Failure& f, const Error& exit, const std::string& stderr_text) {
  std::string what = f.what;
  if (f.ended && exit) what += " (" + exit.text() + ")";
  const std::string said = firstLine(stderr_text);
  std::string text = f.ended && !said.empty() ? said : what;
  if (text != what) text += "\n" + what;
  if (!said.empty()) text += "\n\n" + std::string(trimmed(stderr_text));
  return Error(text);
}

}  // namespace

void SetCheckTimeoutsForTest(std::chrono::milliseconds deadline, std::chrono::milliseconds grace) {
  deadlineMs = deadline.count();
  graceMs = grace.count();
}

Result<ServerAnswer> CheckCommand(run::Cmd cmd) {
  const std::chrono::milliseconds budget(deadlineMs.load());
  const std::chrono::milliseconds grace(graceMs.load());
  const auto deadline = Clock::now() + budget;
  run::Piped p;
  if (Error e = p.Start(cmd)) return {{}, Error::Wrap("start " + cmd.program, e)};
  ServerAnswer answer;
  Session s(p, deadline, budget);
  std::optional<Failure> failed = talk(s, answer);
  const Error exit = p.End(grace);
  if (failed) return {{}, failureError(*failed, exit, stderrText(p.errOutput()))};
  return {std::move(answer), Error()};
}

Result<ServerAnswer> CheckServer(const std::function<void(const std::string&)>& progress) {
  if (progress) progress("Checking the MCP server\u2026");
  pathx::Refresh();
  Result<std::string> npx = pathx::LookPath("npx");
  if (npx.err) return {{}, Error("npx is not on PATH")};
  const auto start = Clock::now();
  Result<ServerAnswer> r = CheckCommand(run::Command(npx.value, ServerArgs()));
  runlog::Command(npx.value, ServerArgs(), r.err, Clock::now() - start);
  return r;
}

}  // namespace quorvex::mcp
