// The progress window every report shows while it walks its data. Each report's layout holds its
// own "ProgressWindow" (the captions differ); the controls are always, in this order:
//   1 ?Progress:Thermometer  progress bar over the report's progress BYTE (0..100)
//   2 ?Progress:UserString   one line of text the report sets
//   3 ?Progress:PctText      the percentage as text
//   4 ?Progress:Cancel       the button that cancels the run
//
//   rt::BYTE progress = 0;
//   rt::Bindings vars;
//   auto made = rt::make_progress_window("ZELK002", progress, vars, "WEL:ACU610R");
//   if (!made) ... made.error ...
#pragma once

#include <string>
#include <string_view>

#include "rt/registry.h"
#include "rt/text.h"
#include "rt/ui/window.h"

namespace rt {

inline constexpr int kProgressThermometer = 1;
inline constexpr int kProgressUserString = 2;
inline constexpr int kProgressPctText = 3;
inline constexpr int kProgressCancel = 4;
inline constexpr std::string_view kProgressStructure = "ProgressWindow";

// The percentage text the process shows ("45% completado").
std::string progress_text(int percent);

// Makes the window from the structure "ProgressWindow" of `module`. The variable the thermometer
// names is bound to `progress` in `vars` (every other name is found through `vars`). Refused
// with a message when the structure is missing or its first four controls are not the progress
// controls in their order.
ui::Window::Made make_progress_window(std::string_view module, BYTE& progress, Bindings& vars,
                                      std::string procedure);
// The check alone, for layout tests: empty when the structure is a sound progress window.
std::string check_progress_window(const ui::WindowDef& def);

}  // namespace rt
