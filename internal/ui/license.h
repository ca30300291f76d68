// The licence agreement: the terms row of the selection screen with its link, and the dialog
// the link opens (a panel centred over the dimmed window with the agreement in numbered
// sections).
//
// Reading the agreement is optional and never ticks the box; the box (Host::terms) is the
// only acceptance, kept while the window is open. Opening and closing the dialog changes
// neither the box nor the scroll position (Host::licenseList), so it reopens where the user
// left it. Everything here runs on the window thread; the controls only record clicks, and
// the window loop opens and closes the dialog (Host::openLicense / closeLicense).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "internal/agents/settings.h"
#include "internal/toolkit/layout.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"

namespace quorvex::ui {

// One section of the agreement.
struct licenseSection {
  std::string Title;
  std::string Body;
};

inline constexpr std::string_view kLicenseVersion = "1.1.0";
inline constexpr std::string_view kLicenseDate = "3 Jan 2027";
// The product's information page, named in the last section.
inline constexpr std::string_view kLicenseInfoPage = settings::kInfoPage;

// The 14 sections, in order.
std::span<const licenseSection> licenseSections();

// "v1.1.0 · 3 Jan 2027 · 14 sections".
std::string licenseMetaLine();
// The version line for any version, date and count ("section" only for exactly one).
std::string formatMetaLine(std::string_view version, std::string_view date, int sections);

// Box (Host::terms, hand cursor), 10 dp, "I accept the terms of the " (inert), and the
// "License Agreement" link (Host::licenseLink, hand cursor); centred vertically.
toolkit::Dimensions termsRow(const Theme& th, Host& h, toolkit::Context& ctx);
// The width termsRow takes when nothing limits it, in pixels.
int termsRowWidth(const Theme& th, const toolkit::Context& ctx);

// text at 13.5 sp bold in accent, one line, underlined 1 dp with its top 2 dp above the
// label's bottom edge. Its size is the label's.
toolkit::Dimensions accentLink(const Theme& th, std::string_view text, toolkit::Context& ctx);

// Backdrop (scrim over the whole window, Host::licenseScrim) with the panel centred on it.
// Given the whole window's constraints.
toolkit::Dimensions licenseOverlay(const Theme& th, Host& h, toolkit::Context& ctx);
// The panel: 560 dp wide; window height - 40 dp high, at most 632 dp, at least 360 dp.
toolkit::Dimensions licenseModal(const Theme& th, Host& h, toolkit::Context& ctx);
toolkit::Dimensions licenseHeader(const Theme& th, Host& h, toolkit::Context& ctx);
toolkit::Dimensions licenseBody(const Theme& th, Host& h, toolkit::Context& ctx);
toolkit::Dimensions licenseFooter(const Theme& th, Host& h, toolkit::Context& ctx);
// The cross's 30 dp hit square with an 11 dp crossGlyph in inkFaint at its centre.
toolkit::Dimensions licenseCloseHit(toolkit::Context& ctx);

// The panel's height in pixels for a window (or overlay) of heightPx at the context's scale.
int licensePanelHeight(int heightPx, const toolkit::Context& ctx);

}  // namespace quorvex::ui
