#pragma once
// Routes the brush solver's console texts to the program's debug console (when it exists).
#include "SQP.h"
#include "uConsole.h"

namespace lw {

inline void BindSQPConsole(TSQPSolver& Solver) {
    Solver.Console.Display = [](const std::string& Msg, int ColorCode) {
        if (Console) Console->Display(Msg, static_cast<uint8_t>(ColorCode));
    };
    Solver.Console.Clear = [] {
        if (Console) Console->Clear();
    };
}

} // namespace lw
