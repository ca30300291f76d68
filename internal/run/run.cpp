#include "internal/run/run.h"

#include <cstdio>

#include "internal/base/env.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run_internal.h"

namespace quorvex::run {
namespace {

constexpr std::string_view kSpace = " \t\n\v\f\r";
constexpr std::string_view kClipMark = "\u2026";
constexpr std::string_view kReplacement = "\uFFFD";

std::string_view trim(std::string_view s) {
  const size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(kSpace);
  return s.substr(b, e - b + 1);
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte there does not start one.
size_t utf8Len(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    const unsigned char c1 = b(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    const unsigned char c1 = b(i + 1);
    if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
    if (c == 0xF4 && c1 >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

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
    const size_t n = utf8Len(text, i);
    i += n == 0 ? 1 : n;
  }
  if (count <= kClipLimit) return std::string(text);
  std::string out;
  size_t i = 0;
  for (size_t kept = 0; kept < kClipLimit; ++kept) {
    const size_t n = utf8Len(text, i);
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
  Result<std::string> found = pathx::LookPath(program);
  cmd.path_ = std::move(found.value);
  cmd.lookup_err_ = found.err;
  return cmd;
}

Cmd Command(std::string_view program, std::vector<std::string> args) {
  Cmd cmd = prepare(program, std::move(args));
  cmd.flags = kCreateNoWindow;
  cmd.hide_window = true;
  return cmd;
}

Error Run(std::string_view program, std::vector<std::string> args) {
  Cmd cmd = Command(program, args);
  cmd.out = Sink::kCapture;
  cmd.err = Sink::kCapture;
  Error cause = cmd.Start();
  if (cause.ok()) cause = cmd.Wait();
  if (cause.ok()) return Error();
  std::string text(program);
  text += ' ';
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
  Error err = cmd.Start();
  if (err.ok()) err = cmd.Wait();
  return {std::string(trim(cmd.output())), err};
}

bool AlreadyPresent(const Error& err) {
  if (err.ok()) return false;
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
