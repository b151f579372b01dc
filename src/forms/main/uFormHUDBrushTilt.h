#pragma once
// The brush tilt pad ("Brush tilt control pad"): a small translucent window over the canvas for
// painters without a tilt-sensing pen. Dragging on it with any button tilts the brush, one degree a
// pixel: up adds pitch, left adds roll; the brush never turns about its axis.
//
// Main thread only.
#include <functional>

#include "uSCFormBase.h"

class QLabel;

namespace lw {

class TIniFile;

class TFormHUDBrushTilt : public TSCFormBase {
    Q_OBJECT
public:
    explicit TFormHUDBrushTilt(QWidget* Owner = nullptr);

    // The brush's pitch, roll and turn change by these degrees (the main window's RotateBrushDelta).
    std::function<void(float dPitch, float dRoll, float dTurn)> RotateBrushDelta;
    // The brush and cursor show at full opacity at once (the object fader's ShowImmediately).
    std::function<void()> ShowImmediately;
    // The window closed (its toggle button goes up).
    std::function<void()> OnClosed;

    void Init() {}
    // Init, then shows the window; the flag is not used.
    void ShowInit(bool aQSMEnabled);

    // A drag in the client panel's pixels (public for tests).
    void ClientPanelMouseDown(int X, int Y);
    void ClientPanelMouseMove(int X, int Y);
    void ClientPanelMouseUp(int X, int Y);
    bool Dragging() const { return TiltUIMouseDown; }

    // Size and place in the "_extra" file; restoring tells whether a placement was stored.
    void SaveToStorage(TIniFile& Ini) const;
    bool RestoreFromStorage(const TIniFile& Ini);

    QLabel* Label_Hint = nullptr;

protected:
    void closeEvent(QCloseEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    int Lastx = 0, Lasty = 0;
    bool TiltUIMouseDown = false;
};

} // namespace lw
