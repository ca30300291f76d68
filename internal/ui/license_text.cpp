// The licence agreement's text. Every body describes what this installer really does; keep
// them in step with the code when its behaviour changes, and bump kLicenseVersion and
// kLicenseDate with any change of substance.
#include <string>
#include <vector>

#include "internal/ui/license.h"

namespace quorvex::ui {

namespace {

std::string contactBody() {
  return "These notices may change in later releases of the installer. The version and date at "
         "the top of this dialog identify the text you accepted; a later release shows its own. "
         "For information about Quorvex, its releases and how to reach the people behind it, see " +
         std::string(kLicenseInfoPage) +
         ". Nobody from Quorvex will ever ask you for your recovery phrase or private keys, by "
         "e-mail, chat or any other channel. Never send them to anyone.";
}

std::vector<licenseSection> build() {
  return {
      {"1. Who you are contracting with",
       "Quorvex Setup is published by the Quorvex project (\"Quorvex\", \"we\"). We grant you a "
       "free, non-exclusive, non-transferable licence to run this installer on computers you "
       "use, under the terms below. By ticking the box you confirm that you have read these "
       "notices and that you accept the risks of connecting a non-custodial wallet to an AI "
       "agent. The Quorvex name and logo, and the names and icons of the applications shown in "
       "this installer, are not licensed to you; the latter belong to their owners and appear "
       "only to identify their applications."},
      {"2. What this installer is",
       "A one-shot wizard. It runs as your user account, copies itself nowhere, registers no "
       "installed program, runs no background service or scheduled task, creates no login "
       "item and does not call home. It keeps no state between runs: it learns everything "
       "again from your computer each time it starts, and never reads back the logs and "
       "backups it leaves for you (section 4). Once it has finished you may delete the program "
       "file; the applications it configured keep working without it."},
      {"3. What it writes on this machine",
       "For each application you select it adds a server entry named \"quorvex\" that starts "
       "the package @quorvex/mcp-server through npx: for Cursor in .cursor\\mcp.json in your "
       "home folder; for VS Code in Code\\User\\mcp.json in your roaming application data; for "
       "the Claude desktop chat in each claude_desktop_config.json it finds. A missing file is "
       "created. Only its own entry is added or replaced; everything else in the file is kept, "
       "although the file is rewritten with its keys sorted and indented by two spaces; a file "
       "that already holds the entry it would write is not written at all. A file that is not "
       "valid JSON is reported as an error and left as it was. For Claude Code and "
       "for ChatGPT (Codex) it runs their own command-line tools to add the Quorvex plug-in "
       "marketplace (quorvex/quorvex-agent-kit) and install the quorvex-mcp plug-in. When the "
       "Claude Code command-line tool has to be installed for your account alone, it creates "
       ".local and .local\\bin in your home folder, after checking with a briefly created and "
       "deleted test file whether npm's global folder is writable. Before it writes, it asks "
       "Cursor, Claude and VS Code to close their windows."},
      {"4. What it does not write",
       "It does not change your saved search path (PATH); it only extends the search path of "
       "its own process while it runs. It writes nothing to the Windows registry, creates no "
       "scheduled task or service, and installs no uninstaller. Before it first changes a "
       "configuration file in a run, it copies the file as it was into the backups folder "
       "beside its log (in %TEMP%\\Quorvex Setup on Windows), named by the run's start time "
       "and the application; a file it creates has no copy. The copies can hold tokens from "
       "your configuration: they stay in your own user folder, readable by you alone, and only "
       "the last ten runs' copies are kept. To put a file back, copy its backup over it."},
      {"5. Software it may invoke",
       "When Node.js 20 or later is missing it installs the Node.js LTS package with the "
       "Windows package manager winget. For Claude Code it may install Git with winget and the "
       "Claude Code command-line tool (@anthropic-ai/claude-code) with npm, globally or, when "
       "that folder is not writable, under .local in your home folder. It also runs npx to "
       "download the MCP package in advance. These tools may show their own prompts, including "
       "requests for administrator rights. The installer does not verify the hashes or "
       "signatures of what they download; it relies on the tools' own checks."},
      {"6. After you finish",
       "The MCP server is not part of this installer. Each configured application starts it "
       "on demand through npx, which fetches @quorvex/mcp-server from the npm registry; the "
       "plug-in marketplace is fetched from GitHub by the applications' own tools. What you "
       "get is therefore whatever those sources serve at that time. The installer never "
       "updates itself and sends no usage, analytics or crash data."},
      {"7. Keys, seeds, and custody",
       "The installer never asks for, reads, stores or sends recovery phrases, seed words or "
       "private keys. The wallet is non-custodial: whoever holds its keys controls its funds, "
       "and nobody can restore them for you. Keep your recovery phrase offline, never paste it "
       "into an AI chat, a configuration file or a website, and keep only amounts you can "
       "afford to lose in a wallet that an AI agent can use."},
      {"8. Agent-initiated actions",
       "The configured server gives the AI agent tools to work with your wallet: to read "
       "balances and addresses and to prepare and submit transactions such as transfers and "
       "swaps. An agent can misunderstand you, be misled by content it reads, or act on a "
       "mistake. You are responsible for every transaction an agent submits through it. Review "
       "what the agent proposes before you approve it; blockchain transactions generally "
       "cannot be reversed."},
      {"9. Third-party terms",
       "Node.js, Git, npm and the packages fetched through it, Cursor, VS Code, GitHub Copilot "
       "Chat, Claude, ChatGPT and Codex are provided by others under their own licences and "
       "terms, which apply when the installer obtains or runs them. The Manrope typeface "
       "embedded in the installer is used under the SIL Open Font License 1.1."},
      {"10. Acceptable use",
       "You may not use the installer or the server it configures to hold or manage assets on "
       "behalf of third parties as a custodial service, remove or alter its attributions or "
       "notices, or distribute modified builds as if they were ours. You may not reverse "
       "engineer the installer except to the extent that applicable law allows it despite this "
       "limitation."},
      {"11. Warranty",
       "The installer and the configuration it writes are provided \"as is\", without warranty "
       "of any kind, express or implied, including merchantability, fitness for a particular "
       "purpose and non-infringement. We do not warrant that it finds every installation of an "
       "application, that the applications accept the configuration, or that it works on your "
       "computer."},
      {"12. Limitation of liability",
       "To the fullest extent the law allows, Quorvex is not liable for any indirect, "
       "incidental, special or consequential damages, or for lost funds, data or profits, "
       "arising from the installer or from the server and tools it configures. Where liability "
       "cannot be excluded, it is limited to the amount you paid for the installer, which is "
       "nothing. Nothing here limits liability that cannot be limited by law."},
      {"13. Stopping use and leftovers",
       "To stop, delete the program file. To remove what it set up, use Remove Quorvex on the "
       "selection screen, or run it with --remove: "
       "after a backup as in section 4 it takes the \"quorvex\" entry out of each "
       "configuration file named in section 3, keeping everything else, and has the Claude "
       "Code and Codex tools uninstall the quorvex-mcp plug-in and remove the quorvex "
       "marketplace; --status shows which applications still have it. Node.js, Git, the Claude "
       "Code command-line tool and the npm cache stay installed, since other programs may use "
       "them; remove them as you would any other program. An interrupted run has no checkpoint and "
       "is not rolled back: "
       "what was written stays, and running the installer again completes it."},
      {"14. Changes and contact", contactBody()},
  };
}

}  // namespace

std::span<const licenseSection> licenseSections() {
  static const std::vector<licenseSection> sections = build();
  return sections;
}

}  // namespace quorvex::ui
