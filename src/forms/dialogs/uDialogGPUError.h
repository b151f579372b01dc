#pragma once
// The notice that the graphics processor could not make an image of the asked size: "OK" (mrYes)
// or "I don't Understand" (mrCancel, as Escape).
#include "uDialogTemplate.h"

namespace lw {

class TDialogGPUErrorCreateImage : public TDialogTemplate {
    Q_OBJECT
public:
    explicit TDialogGPUErrorCreateImage(QWidget* Parent = nullptr);
};

// Shows the notice modally; true unless it ended with mrCancel.
bool ShowGPUErrorCreateImageDialog(QWidget* Owner = nullptr);

} // namespace lw
