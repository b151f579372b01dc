#pragma once
// Lets the user interface catch up from inside a long operation on the main thread: every pending
// event (paint, input, timers, posted events) is handled before the call returns. Whatever handler
// runs meanwhile may re-enter the caller's object, so callers mark themselves busy around their work.
namespace lw {

void ProcessMessages();
// Makes ProcessMessages the handler the process waits call (RunAndWait pumps the Qt loop so).
void BindProcessMessages();

} // namespace lw
