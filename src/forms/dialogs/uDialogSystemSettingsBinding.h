#pragma once
// The composition root's binding of the system settings dialog: what each of its rows does to the
// program (change handlers on the model, so a restore runs them without the dialog), the order they
// are applied in after the dialog's section was restored, the readers that wait for its values, the
// colour exchange file's watch, and the dialog's own questions.
#include <memory>

namespace lw {

class TDialogSystemSettings;
class TFormMain;
class TFormSettings;
class TModPaintSim;

// Binds everything; the returned object keeps the subscriptions and the watch and must go before the
// dialog and the main window.
std::shared_ptr<void> BindSystemSettings(TFormMain& Main, TFormSettings& Settings, TModPaintSim& Sim,
                                         TDialogSystemSettings& Dialog);

} // namespace lw
