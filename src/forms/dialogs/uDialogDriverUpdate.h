#pragma once
// The notice about an error in the graphics vendor's OpenGL driver: "Driver Update..." opens the
// vendor's driver page (the Japanese edition for a Japanese interface) and ends the dialog with
// mrYes; "Close" and Escape end it with mrCancel.
#include <string>

#include "uDialogTemplate.h"

namespace lw {

class TDialog_GraphicsDriverUpdate : public TDialogTemplate {
    Q_OBJECT
public:
    explicit TDialog_GraphicsDriverUpdate(QWidget* Parent = nullptr);

protected:
    void OKBtnClick() override;
};

// The driver download page for an interface language (index 2, Japanese: the Japanese edition).
std::string DriverUpdatePageAddress(int UILanguage);
// Shows the notice modally; true unless it ended with mrCancel.
bool ShowGraphicsDriverUpdateDialog(QWidget* Owner = nullptr);

} // namespace lw
