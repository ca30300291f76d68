/*
 * Prepares child commands, runs them to their end and turns the outcome into a value or an error.
 * The environment snapshot and the program look-up happen at preparation, and a failed look-up
 * travels inside the command until Start reports it. Run and Output both call Start, then Wait
 * only if that succeeded, and log the run either way. Run puts the clipped output of both streams
 * into its error text, while Output returns trimmed stdout beside the bare error.
 */
#include "internal/run/run.h"

#include <chrono>
#include <cstdio>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run_internal.h"
#include "internal/runlog/runlog.h"

namespace quorvex::run {
namespace {

constexpr std::string_view kClipMark = "\u2026";
constexpr std::string_view kReplacement = "\uFFFD";

// Unicode white space, as tools' output may end in a no-break or ideographic space too.
bool isSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Returns a view into the caller's bytes, so it lives no longer than they do.
std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    size_t next = b;
    if (!isSpace(DecodeUtf8(s, next))) break;
    b = next;
  }
  size_t e = s.size();
  while (e > b) {
    // The last sequence starts at most three continuation bytes before the end.
    size_t start = e - 1;
    // Steps back to the lead byte. For "a" followed by the three bytes of U+3000, start goes from
    // 3 to 1, the decoding ends at 4, and e becomes 1.
    while (start > b && e - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
      --start;
    }
    size_t next = start;
    // A sequence that ends before e leaves stray bytes behind it; those are not white space, so
    // trimming stops.
    if (!isSpace(DecodeUtf8(s, next)) || next != e) break;
    e = start;
  }
  return s.substr(b, e - b);
}

// Changes ASCII letters only, whatever the locale; bytes of longer UTF-8 sequences pass through.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string clip(std::string_view output) {
  const std::string_view text = trim(output);
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    // Length 0 marks an invalid byte; stepping over it as one keeps the loop moving.
    const size_t n = Utf8SeqLen(text, i);
    i += n == 0 ? 1 : n;
  }
  // Text of exactly 1200 code points is returned whole, invalid bytes included; 1201 lead to 1200
  // plus the mark.
  if (count <= kClipLimit) return std::string(text);
  std::string out;
  size_t i = 0;
  for (size_t kept = 0; kept < kClipLimit; ++kept) {
    const size_t n = Utf8SeqLen(text, i);
    if (n == 0) {
      out += kReplacement;
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  out += kClipMark;
  return out;
}

std::string exitStatusText(uint32_t code) {
  // 65535 stays decimal, while 65536 becomes "exit status 0x10000".
  if (code < 0x10000) return "exit status " + std::to_string(code);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(code));
  return std::string("exit status ") + hex;
}

Cmd prepare(std::string_view program, std::vector<std::string> args) {
  Cmd cmd;
  cmd.program = std::string(program);
  cmd.args = std::move(args);
  cmd.env = env::Snapshot();
  // Resolved now, with the search path of this moment; a failure is reported by Start.
  (void)cmd.resolve();
  return cmd;
}

Error Cmd::resolve() {
  // Success and failure are both remembered, so a later search path does not change what this
  // command executes.
  if (lookup_err_ || !path_.empty()) return lookup_err_;
  // A name with a separator is not searched for; whether it exists shows at the start.
  if (program.find(pathx::kSep) != std::string::npos) {
    path_ = program;
    return Error();
  }
  Result<std::string> found = pathx::LookPath(program);
  path_ = std::move(found.value);
  lookup_err_ = found.err;
  return lookup_err_;
}

Cmd Command(std::string_view program, std::vector<std::string> args) {
  Cmd cmd = prepare(program, std::move(args));
  cmd.flags = kCreateNoWindow;
  cmd.hide_window = true;
  return cmd;
}

Error Run(std::string_view program, std::vector<std::string> args) {
  // The arguments are copied, as the log and the error text need them afterwards.
  Cmd cmd = Command(program, args);
  cmd.out = Sink::kCapture;
  cmd.err = Sink::kCapture;
  const auto start = std::chrono::steady_clock::now();
  Error cause = cmd.Start();
  if (cause.ok()) cause = cmd.Wait();
  runlog::Command(program, args, cause, std::chrono::steady_clock::now() - start, cmd.output());
  if (cause.ok()) return Error();
  std::string text(program);
  text += ' ';
  // Run("echoer", {"x"}) ending with status 3 and output "x" gives "echoer x: exit status 3", a
  // line break and "x".
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ' ';
    text += args[i];
  }
  text += ": ";
  text += cause.text();
  text += '\n';
  text += clip(cmd.output());
  return Error::WithCause(std::move(text), cause);
}

Result<std::string> Output(std::string_view program, std::vector<std::string> args) {
  Cmd cmd = Command(program, std::move(args));
  cmd.out = Sink::kCapture;
  cmd.err = Sink::kNull;
  const auto start = std::chrono::steady_clock::now();
  Error err = cmd.Start();
  if (err.ok()) err = cmd.Wait();
  // The arguments were moved into the command, so the log reads them from there.
  runlog::Command(program, cmd.args, err, std::chrono::steady_clock::now() - start, cmd.output());
  return {std::string(trim(cmd.output())), err};
}

bool AlreadyPresent(const Error& err) {
  if (err.ok()) return false;
  // An error from Run includes the tool's output, so the tool's own message is searched too.
  const std::string text = lower(err.text());
  for (std::string_view marker : {"already", "exists", "duplicate"}) {
    if (text.find(marker) != std::string::npos) return true;
  }
  return false;
}

void InNewGroup(Cmd& cmd) {
  cmd.flags |= kCreateNewProcessGroup;
}

void KillTree(Cmd& cmd) {
  if (!cmd.started()) return;
  killTree(cmd);
}

}  // namespace quorvex::run
