// Build settings: the outside addresses the wizard shows, opens or passes to tools.
//
// Kept in one header so a release can point them elsewhere in one place. Header-only
// constants, so any package may include this without linking against the agents library.
#pragma once

#include <string_view>

namespace quorvex::settings {

// The product's information page, named in the licence agreement.
inline constexpr std::string_view kInfoPage = "https://github.com/quorvex";
// The agent kit's public repository: the plug-in marketplace and the first prompt's source.
inline constexpr std::string_view kAgentKitRepo = "https://github.com/quorvex/quorvex-agent-kit";
// Authority of Claude's web-domain deep link.
inline constexpr std::string_view kClaudeWebDomain = "claude.ai";

// The vendors' pages offered for applications that are not installed.
inline constexpr std::string_view kCursorDownload = "https://cursor.com/download";
inline constexpr std::string_view kChatGPTDownload = "https://chatgpt.com/download";
inline constexpr std::string_view kClaudeCodeProduct = "https://claude.com/product/claude-code";
inline constexpr std::string_view kVSCodeDownload = "https://code.visualstudio.com/download";
inline constexpr std::string_view kWindsurfDownload = "https://windsurf.com/download";
inline constexpr std::string_view kGeminiDownload = "https://github.com/google-gemini/gemini-cli";
inline constexpr std::string_view kCopilotDownload = "https://github.com/features/copilot/cli";
inline constexpr std::string_view kClineDownload = "https://cline.bot";
inline constexpr std::string_view kRooDownload = "https://roocode.com";
inline constexpr std::string_view kZedDownload = "https://zed.dev/download";
inline constexpr std::string_view kOpenCodeDownload = "https://opencode.ai";
inline constexpr std::string_view kKiroDownload = "https://kiro.dev/downloads";
inline constexpr std::string_view kLMStudioDownload = "https://lmstudio.ai/download";
inline constexpr std::string_view kContinueDownload = "https://www.continue.dev";
inline constexpr std::string_view kQwenDownload = "https://github.com/QwenLM/qwen-code";

inline constexpr std::string_view kNodeHome = "https://nodejs.org";
inline constexpr std::string_view kNodeDownload = "https://nodejs.org/en/download";

inline constexpr std::string_view kGitHome = "https://git-scm.com";
inline constexpr std::string_view kGitWindowsDownload = "https://git-scm.com/download/win";

}  // namespace quorvex::settings
