#pragma once
// The floating window of the colour panel ("Paint Load"), used when the panel is torn off the
// control panel or shown from the main window's Colour menu. 309 x 628 at 96 DPI, at most 350 wide,
// with a size grip. At its first show it takes the client height restored from storage (a stored
// height of 50 or less keeps the current one); unrolling restores the panel's scroll position; the
// colour-loading preset frame is marked as updating while the window undocks; a DPI change rescales
// the panel. Closing docks the panel back into the control panel.
//
// Main thread only.
#include "uToolFrames.h"

namespace lw {

class TFrColors;

class TFormColors : public TToolHost {
    Q_OBJECT
public:
    explicit TFormColors(QWidget* Owner);

    TFrColors* Panel() const;
    // Binds the first-show, unroll and undock steps (after the frame is set, replacing the generic
    // ones) and remembers where the placement is stored.
    void WireColors(TPanelStorage* Storage);
    // The stored client height as the first show applies it: above 50 it is taken, else the
    // window keeps its current height.
    void RestoreClientHeight(int Stored);
    int ForceRestoredClientHeight() const { return FForceRestoredClientHeight; }
    // The window's placement was stored by an earlier run.
    bool HasStoredPlacement() const;

private:
    TPanelStorage* FStorage = nullptr;
    int FForceRestoredClientHeight = 0;
};

} // namespace lw
