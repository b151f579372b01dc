#pragma once
// The window of the tool panels: a styled window that lives docked (its content frame moved into a
// page of a tab widget, or into a plain panel, the window hidden) or floating as its own frameless
// always-on-top tool window. A floating panel rolls up to its caption bar, unrolls when the pointer
// hovers over it, fades while it lies over the main window and the pointer is elsewhere, snaps within
// 10 pixels to the screen's edges and to the main window, keeps its place when the desktop changes,
// and stores its placement, unrolled height, fade degree and auto roll-up in a section of its own.
//
// Heights are the window's own (the caption bar is part of it). The unrolled height is tracked only
// while the panel is unrolled, so rolling up never overwrites it.
//
// Main thread only.
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "uSCFormBase.h"
#include "uSettingsPersistence.h" // ScramblePropertyName

class QScreen;
class QTabBar;

namespace lw {

class TIniFile;

// Where panels keep their values: one INI file, one section per panel, and the key-name mapping of
// the main settings file (every key scrambled).
class TPanelStorage {
public:
    explicit TPanelStorage(TIniFile& Ini);
    TIniFile& Ini() const { return *FIni; }
    // The key as it is written to the file.
    std::function<std::string(const std::string&)> TranslatePropertyName;
    std::string ReadString(const std::string& Section, const std::string& Key, const std::string& Def) const;
    void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
    bool ValueExists(const std::string& Section, const std::string& Key) const;

private:
    TIniFile* FIni;
};

// Magnet: the top-left corner for a window of rect R dragged near the edges of Area or the outside of
// Other (nullptr: none), snapped when within Distance pixels.
QPoint SnapToEdges(const QRect& R, const QRect& Area, const QRect* Other, int Distance = 10);

class TFormDockable : public TSCFormBase {
    Q_OBJECT
public:
    using TEvent = std::function<void(TFormDockable& Sender)>;

    explicit TFormDockable(QWidget* Owner = nullptr);
    ~TFormDockable() override;

    // Events.
    TEvent OnUnroll, OnRollUp, OnAfterShow, OnUnDock, OnBeforeUnDock, OnChromeTabVisibleChange;
    std::function<bool()> OnGetIsStroking;
    // Esc that no control of the window took: the keyboard goes back to the painting. A tool
    // window never closes on Esc, with or without it.
    std::function<void()> OnEscape;
    std::function<QTimer*()> OnGetTimerHover;

    // Set up once after creation, before the placement is restored.
    void Init(TPanelStorage* Storage);
    bool Initialized() const { return FInitialized; }

    QWidget* ContentFrame() const { return FContentFrame; }
    void SetContentFrame(QWidget* Frame);

    // Docking.
    void DockToPageControl(QTabWidget* PageControl, QWidget* TabSheet, bool ReShowTab);
    void DockToPanel(QWidget* Panel);
    void UnDock();
    // Keeps the floating window whole on its screen's work area.
    void FitOnScreen();
    void InitDock();
    void NofityJustDraggedOut() { FJustDraggedOut = true; }
    bool IsDocked() const { return FIsDocked; }
    bool IsFloating() const { return !FIsDocked; }
    QTabWidget* DockSiteHost = nullptr;
    QWidget* HostTabSheet = nullptr;
    int TabIndex = -1;
    bool UseChromeTab = false;
    bool DockType() const { return FDockType; }
    void SetDockType(bool On) { FDockType = On; }
    // The tab of the settings window's tab strip that stands for this panel.
    QTabBar* ChromeTabBar = nullptr;
    int ChromeTabIndex = -1;
    bool ChromeTabVisible() const;
    void SetChromeTabVisible(bool On);
    bool NeedRefreshOnDraggedOut = false;

    // Roll-up, hover and fade.
    bool RolledUp() const { return FRolledUp; }
    virtual void SetRolledUp(bool V);
    void ShowUnrolled();
    void ToggleRollUp();
    bool AutoRollUp() const { return FAutoRollUp; }
    void SetAutoRollUp(bool On);
    int RollUpHeight() const { return FRollUpClientHeight; }
    void SetRollUpHeight(int H) { FRollUpClientHeight = H; }
    int UndockMinWidth() const { return FUndockMinWidth; }
    void SetUndockMinWidth(int W);
    int FadeAlphaDegree() const { return FFadeAlphaDegree; }
    void SetFadeAlphaDegree(int Degree);
    int FadeAlphaValue() const { return FFadeAlphaValue; }
    void ApplyFadeAlpha();
    bool SemiHidden() const { return FSemiHidden; }
    void SetSemiHidden(bool On);
    // The alpha the window is drawn with (255 opaque).
    int WindowAlpha() const { return FWindowAlpha; }
    void AutoSemiHide(const QWidget* MainWindow, bool LeavingMainWindow);
    void StartHoverTimer();
    void HoverReveal();
    bool IsMouseOver() const;
    QTimer* TimerHover() const { return FTimerHover; }
    // The pointer moved over the window outside its caption (what the frame of a framed window gets).
    void NonClientMouseMove();
    // The pointer moved over the caption bar or label: unrolls at once.
    void CaptionLabelMouseMove();
    void SetStayOnTop();
    void FloatSetStayOnTop();

    // Sizes.
    int SavedClientHeight() const { return FSavedClientHeight; }
    void SetSavedClientHeight(int H) { FSavedClientHeight = H; }
    float DPIScale() const { return FDPIScale; }
    virtual void SetDPIScale(float Scale) { FDPIScale = Scale; }
    int ScaleByDPI(int V) const;
    int GetDefaultClientHeight() const { return ScaleByDPI(500); }
    void SetSizeBoxVisible(bool Show) override;
    void SetAcrylicBlur(bool On) override;
    void FixUI() override;
    QString DPIChangeMsg() const;
    void SetDPIChangeMsg(const QString& Msg);
    QWidget* DPIChangeNotice() const { return FDPIChangeNotice; }

    // Placement on screen.
    void FitClientArea(const QRect& FitRect, int& FullFormClientHeight, bool PreserveHeight,
                       bool AlignToRight);
    void FitClientArea(const QScreen* Monitor, bool SetFullHeight, bool AlignToRight);
    void FitClientArea(const QScreen* Monitor, int DefaultHeight, bool AlignToRight);
    void RealignOnScreenChange(const QRect& LastRect, const QRect& NewRect);
    void MakeFormWithinScreen(const QRect& LastRect, const QRect& NewRect);
    // "Refresh UI": realigns the content and keeps the panel within its monitor's height.
    void RefreshUI();
    // The monitor nearest to the client origin.
    QScreen* GetMonitor() const;
    // The main window the magnet snaps to.
    QPointer<QWidget> MagnetMainForm;
    bool MagnetActive = true;
    // Moved by aBy along with the main window: the move it causes does not snap to edges.
    void MoveAlong(QPoint aBy);

    // Storage (the section is the panel's object name).
    void SavePlacement();
    void RestorePlacement();
    QString StorageSection() const;

    // The pop-up menu and its items.
    QMenu* PM() const { return FPM; }
    QToolButton* ButtonCaption() const { return FButtonCaption; }
    QAction* AutoRollup1() const { return FAutoRollup1; }
    QAction* MenuItemOff() const { return FMenuItemOff; }
    QAction* MenuItemFadeLow() const { return FMenuItemFadeLow; }
    QAction* MenuItemFadeHigh() const { return FMenuItemFadeHigh; }
    QAction* DockasTab1() const { return FDockasTab1; }
    QAction* RefreshUI1() const { return FRefreshUI1; }

protected:
    void WMRefreshAfterShow() override;
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void moveEvent(QMoveEvent* E) override;
    void enterEvent(QEnterEvent* E) override;
    void leaveEvent(QEvent* E) override;
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    bool IsStroking() const { return OnGetIsStroking && OnGetIsStroking(); }
    void SetWindowAlpha(int Alpha);
    void SetFloatingFlags();
    void MoveContentTo(QWidget* Host, bool TopAligned);
    void AfterRestorePlacement(bool AutoRollUpChecked, int RestoredHeight);

    TPanelStorage* FStorage = nullptr;
    QWidget* FContentFrame = nullptr;
    QWidget* FDPIChangeNotice = nullptr;
    QMenu* FPM;
    QToolButton* FButtonCaption;
    QAction* FAutoRollup1;
    QAction* FMenuItemOff;
    QAction* FMenuItemFadeLow;
    QAction* FMenuItemFadeHigh;
    QAction* FDockasTab1;
    QAction* FRefreshUI1;
    QTimer* FTimerHover;
    bool FIsDocked = false;
    bool FInitialized = false;
    bool FRefreshedClientOnShow = false;
    bool FJustDraggedOut = false;
    bool FRolledUp = false;
    bool FSemiHidden = false;
    bool FAutoRollUp = false;
    bool FDockType = false;
    bool FSnapping = false;
    std::optional<QPoint> FMovingAlongTo;
    int FRollUpClientHeight = 0;
    int FUndockMinWidth = 0;
    int FFadeAlphaDegree = 0;
    int FFadeAlphaValue = 255;
    int FSavedClientHeight = 0;
    int FWindowAlpha = 255;
    float FDPIScale = 1.0f;
};

} // namespace lw
