#pragma once
// The quick-mode overlay ("Console"): a small translucent window over the canvas with one switch,
// "Quick mode", that turns the system settings dialog's Quick Stroke Mode on and off. Shown and
// closed by the App Menu's HUD Console button; its placement, client height and fade degree are kept
// in the "_extra" file.
//
// Main thread only.
#include <functional>

#include "uSCFormBase.h"

class QCheckBox;
class QLabel;

namespace lw {

class TIniFile;

class TFormHUDConsole : public TSCFormBase {
    Q_OBJECT
public:
    TFormHUDConsole();

    // The switch := aQSMEnabled (without running its change); the hints from the dialog's box.
    void Init(bool aQSMEnabled, const QString& QSMCaption, const QString& QSMHint);
    void ShowInit(bool aQSMEnabled, const QString& QSMCaption, const QString& QSMHint);

    // The switch changed by the user.
    std::function<void(bool on)> OnQSMChange;
    // The window closed: the HUD Console buttons go up.
    std::function<void()> OnClosed;

    // The "_extra" file: placement and the named values "ClientHeight" and "AutoFadeDegree".
    void SaveToStorage(TIniFile& Ini) const;
    bool RestoreFromStorage(const TIniFile& Ini);
    static constexpr const char* kSection = "FormHUDConsole";

    QLabel* Label_FastMode = nullptr;
    QCheckBox* Switch_QSM = nullptr;

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    int FAutoFadeDegree = 217;
};

} // namespace lw
