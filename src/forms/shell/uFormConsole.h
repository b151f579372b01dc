#pragma once
// The debug console's window: the coloured log, the solver-data view, the status bar and the debug
// options menu over the headless TConsole model. Its one-second timer moves the lines other threads
// handed over into the log.
#include <QRect>
#include <QWidget>

#include <memory>

#include "uConsole.h"

class QTextEdit;
class QStatusBar;
class QLabel;
class QMenu;
class QTimer;
class QAction;

namespace lw {

class TIniFile;
class TTimer;

// Where a window touching edges of the screen rectangle Last goes when the screen becomes Next:
// for each edge of Last it touched (top, bottom, right, left, in that order) it is moved to touch
// the same edge of Next; a window touching no edge stays.
QRect RealignRectOnScreenChange(QRect Form, const QRect& Last, const QRect& Next);

class TFormConsole : public QWidget {
    Q_OBJECT
public:
    // The view of Model (not owned; it outlives the window).
    explicit TFormConsole(TConsole& Model, QWidget* Parent = nullptr);
    ~TFormConsole() override;

    TConsole& Model() { return FModel; }
    bool DebugWMPointerMode() const;
    // The console has the input focus in the active window of this program.
    bool FormInFocus() const;
    void HideAtScreenEdge();
    void Reveal();
    void RealignOnScreenChange(const QRect& LastRect, const QRect& NewRect);

    // Auto-hide: while on, the console parks at the screen's left edge (16 pixels stay visible)
    // when the mouse leaves it or, at each tick of the auto-hide timer, is not over it; the mouse
    // over it reveals it again. Off after creation.
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool On);
    static constexpr uint32_t AutoHideIntervalMs = 1000;
    // The auto-hide timer's tick (public for tests and the main window's idle check).
    void AutoHideTick();

    // The start of the console's life in the main window: the model's writing switch, then the
    // placement from Storage (which must outlive the console, or until the next Init).
    void Init(TIniFile& Storage);
    // Size, location and the checked debug options under the section "Console" of the storage.
    void SavePlacement(TIniFile& Storage) const;
    void RestorePlacement(const TIniFile& Storage);
    // Saves to the storage given to Init (nothing without one).
    void SavePlacement() const;

protected:
    void showEvent(QShowEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* Watched, QEvent* e) override;

private:
    void OnModelChange(TConsoleChange C);
    void AppendLine(const TConsoleLine& L);
    void Rebuild();
    void UpdateSolverTimer();

    TConsole& FModel;
    QTextEdit* FMemo;
    QTextEdit* FOptData;
    QStatusBar* FStatusBar;
    QLabel* FSlot0;
    QMenu* FMenu;
    QAction *FDebugForces, *FDebugOptData, *FPowerNotifications, *FWMPointer;
    QTimer* FTimerBuffer;
    QTimer* FTimerRealtime;
    std::unique_ptr<TTimer> FTimerAutoHide;
    bool FAutoHide = false;
    TIniFile* FStorage = nullptr;
};

} // namespace lw
