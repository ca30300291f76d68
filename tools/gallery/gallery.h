// The gallery's table of screen states: every screen in every state, with fixed
// representative Host contents, rendered to <screen>-<state>.png by quorvex-gallery.
//
// Each screen adds its states from a file of its own, tools/gallery/states_<screen>.cpp
// (picked up by the build), with a registration at namespace scope:
//
//   namespace {
//   const bool registered = quorvex::gallery::Register({
//       {"err", "short", [](quorvex::ui::Host& h) {
//          h.phase = quorvex::ui::phaseError;
//          h.err = "write config: permission denied";
//        }},
//   });
//   }  // namespace
//
// setup runs on a fresh Host with no window, before the first frame, on the gallery's only
// thread: it may set fields directly or call Host operations. Names are lower-case words
// joined by '-'.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "internal/ui/host.h"

namespace quorvex::gallery {

struct State {
  std::string screen;
  std::string state;
  std::function<void(ui::Host&)> setup;
  float widthDp = 0, heightDp = 0;  // window size of its own; 0 = the run's size
  // The control that holds the keyboard focus, as after Tab, by its name to a screen reader
  // (the first focusable one of that name); "" = none.
  std::string focus = {};
};

// Adds states to the table; returns true so it can initialise a namespace-scope constant.
bool Register(std::vector<State> states);

// Every registered state, sorted by screen, then state.
std::vector<State> States();

// The setup of a registered state (null when there is none of that name); for states that
// start from another one.
std::function<void(ui::Host&)> SetupOf(const std::string& screen, const std::string& state);

// Rows for the four supported applications as detection reports them: found ones ticked.
// found lists the IDs that are installed; canOpen marks all four as openable.
std::vector<ui::Option> Options(const std::vector<std::string>& found);

// Options(found), then the apps configured through a file, every one of them found: the
// desktop ones openable, the command-line ones with their command and a first prompt.
std::vector<ui::Option> ManyOptions(const std::vector<std::string>& found);

}  // namespace quorvex::gallery
