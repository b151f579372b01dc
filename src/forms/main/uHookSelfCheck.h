#pragma once
// The start-up self-check of empty hooks: one registry of every host struct of the program, the
// issue that fills each entry still waiting for its owner, and the program's live hosts.
#include <string>
#include <vector>

#include "uHookRegistry.h"

namespace lw {

class TFormMain;
class TFormSettings;
class TMainWindowStorage;

// Describes every host struct of every layer, and names the issue of each entry still waiting.
void DescribeProgramHooks(THookRegistry& Registry);
// The entries waiting for an owner that is not built yet, with the title of the issue that builds it.
void DescribeWaitingHooks(THookRegistry& Registry);
// Hands every live host of the running program to the registry.
void WatchProgramHosts(THookRegistry& Registry, TFormMain& Main, TFormSettings& Settings,
                       const TMainWindowStorage* Storage);
// The self-check's lines: each empty hook with its issue, the count, the App Menu's entries disabled
// while their window is not built.
std::vector<std::string> ProgramHookReport(TFormMain& Main, TFormSettings& Settings,
                                           const TMainWindowStorage* Storage);
// Writes the report to the debug console.
void ReportProgramHooks(TFormMain& Main, TFormSettings& Settings, const TMainWindowStorage* Storage);

} // namespace lw
