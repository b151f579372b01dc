#pragma once
// The settle-paint overlay: a small translucent window over the canvas ("Settling Timer") with the
// "Settle paint" button, whose caption doubles as the countdown, the auto-settle switch, the
// time-adjustment slider, a circular countdown and the settling-degree slider. Its state lives in
// TSettleOverlayLogic (the program's SettleOverlay); the window shows that state and passes its
// controls' changes on. Every settle of the interface goes through it; the countdown runs whether
// the window shows or not.
//
// Main thread only.
#include <functional>

#include "uSCFormBase.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScreen;
class QSlider;
class QTimer;

namespace lw {

class TIniFile;
class TSettleOverlayLogic;

// The countdown circle: a ring filled clockwise from the top by Value / Max (Max at least 1).
class TSettleCountdownCircle : public QWidget {
    Q_OBJECT
public:
    explicit TSettleCountdownCircle(QWidget* Parent = nullptr);
    int Maximum() const { return FMax; }
    int Value() const { return FValue; }
    void SetRange(int Max, int Value);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int FMax = 100;
    int FValue = 0;
};

class TFormHUDSettlePaint : public TSCFormBase {
    Q_OBJECT
public:
    // Logic: the state the window shows (nullptr: the program's SettleOverlay).
    explicit TFormHUDSettlePaint(TSettleOverlayLogic* Logic = nullptr);
    ~TFormHUDSettlePaint() override;

    TSettleOverlayLogic& Logic() const { return *FLogic; }
    // The switch := aAutoSettleEnabled (its change runs when the state changes); the save-for-undo
    // flag from its box.
    void Init(bool aAutoSettleEnabled);
    void ShowInit(bool aAutoSettleModeEnabled);
    // Beta features show the save-for-undo box.
    void SetBetaFeature(bool On);
    // The window closed: the settling-timer buttons go up.
    std::function<void()> OnClosed;

    // The "_extra" file: placement and the two sliders (clamped to their ranges on restore; the
    // degree's change runs after it). Restoring tells whether a placement was stored.
    void SaveToStorage(TIniFile& Ini) const;
    bool RestoreFromStorage(const TIniFile& Ini);

    // Everything the window draws again from the logic.
    void RefreshFromLogic();
    // The window went to a screen of another pixel density, or its screen's density changed: the
    // layout is kicked once and the countdown button drawn again. Runs from the window's screen
    // signals once it has been shown.
    void FormAfterMonitorDpiChanged();
    int DpiChangeCount() const { return FDpiChangeCount; }

    QCheckBox* Switch_AutoSettle = nullptr;
    QLabel* Label_FastMode = nullptr;
    QPushButton* Button_SettlePaint = nullptr;
    QSlider* scGPTrackBar_SpeedAdjust = nullptr;
    QLabel* scLabel_TimeAdjuster = nullptr;
    QCheckBox* scGPCheckBox_SettlePaintSaveUndo = nullptr;
    TSettleCountdownCircle* scGPCircledProgressBar = nullptr;
    QSlider* scGPTrackBar_SettleDegree = nullptr;
    QLabel* scGPLabel_Degree = nullptr;
    QTimer* SpeedAdjustedTimer = nullptr;
    QWidget* Panel_Middle = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void WMRefreshLayout() override;

private:
    void LayoutMiddle();
    void SpeedAdjustChange(int V);
    void DegreeChange(int V);

    void WatchScreen(QScreen* Screen);

    TSettleOverlayLogic* FLogic;
    bool FSyncing = false;
    bool FScreenWatched = false;
    QMetaObject::Connection FDpiConnection;
    int FDpiChangeCount = 0;
};

} // namespace lw
