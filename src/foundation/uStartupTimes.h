#pragma once
// Where the start-up's time goes: named marks, each with the milliseconds since the process began
// (the kernel's start of the process, so loading and linking the libraries count too). The program
// writes them to the debug console once its main window is up ("Start-up: ...").
#include <string>
#include <string_view>
#include <vector>

namespace lw {

struct TStartupMark {
    std::string Stage;
    double Ms = 0;       // since the process began
    double ThreadMs = 0; // processor time of the marking (main) thread so far
    double ProcessMs = 0; // processor time of all the process's threads so far
};

// Milliseconds since the kernel started this process (10 ms steps of the process's start time are
// the finest the kernel tells; the clock is the boot-time one, which the start time counts in).
double MsSinceProcessStart();
// Records one mark (main thread only).
void StartupMark(std::string_view Stage);
const std::vector<TStartupMark>& StartupMarks();
// "Start-up: stage 120 ms (+120; main thread 100, all threads 110), ..." of every mark so far: the
// time since the process began, and what the stage took of it, of the main thread's processor time
// and of all threads' (the rasteriser's among them).
std::string StartupTimesText();

} // namespace lw
