#pragma once
// The main window's Qt shell: the canvas, the caption, the close event and the event loop's part of
// the frame clock. Its logic is TMainWindow (src/mainwindow); this shell binds the logic's window
// entries (posted messages, caption, canvas, focus, quitting) and drives the frame clock from the
// event loop: while the clock ticks, a timer due at the next allowed step runs one tick, renders the
// viewer buffer in the program's context and repaints the canvas.
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>

#include <QKeySequence>
#include <QList>

#include "uCanvasInputHooks.h"
#include "uMainWindow.h"
#include "uToolWinToggler.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;

namespace lw {

class TArtworkOps;
class TClipboard;
class TClipboardOps;
class TOverlayPlanes;
class TLayerOps;
class TMainWindowFrame;
class TPaintOps;
class TFormSettings;
class TGLContext;
class TCanvasInputBinding;
class TGLSceneViewer;
class TInputManager;
class TModPaintSim;
class TSettingsModel;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    // FormCreate runs here: the module must exist, the program's GL context be current.
    TFormMain(TModPaintSim& sim, TGLContext* programContext);
    ~TFormMain() override;

    TMainWindow& Logic() { return *FLogic; }
    // The canvas (nullptr on a platform without OpenGL windows).
    TGLSceneViewer* Viewer() { return FViewer; }

    // The module's start-up over this window's scene (between FormCreate and InitFirst).
    bool InitModule();
    // First initialisation after all forms exist: the screen line in the console.
    void InitFirst();
    // Main initialisation (after the settings window's Init succeeded).
    void Init(TFormSettings& Settings);
    // The exit request; with both flags it quits without a save prompt or confirmation.
    bool AppExit(bool NoNeedPromptSave, bool NoNeedConfirm);
    // The canvas's pen, touch and pointer events reach the input manager from here on; touch is
    // accepted.
    void BindInput(TInputManager& manager);
    TCanvasInputHooks& CanvasInput() { return FCanvasInput; }
    // The undo and redo actions (Ctrl+Z, Z and Ctrl+Y, X).
    QAction* Action_Undo = nullptr;
    QAction* Action_Redo = nullptr;

    // The artwork file actions (New, Load, Save, Save As, Save as Folder, Import) of the File menu.
    TArtworkOps& ArtworkOps() { return *FArtworkOps; }
    QAction *ActionNew = nullptr, *Action_Load_Artwork = nullptr, *Action_LoadAsFolder = nullptr,
            *Action_Load_Artwork_ActiveLayer = nullptr, *Action_Save_Artwork = nullptr,
            *Action_SaveAs = nullptr, *Action_SaveAsFolder = nullptr, *Action_Import_To_Artwork = nullptr,
            *Action_LoadFromAutoSaveFolder = nullptr, *Action_Export_Snapshot = nullptr,
            *Action_ImportAsReference = nullptr;
    // The paint and paper actions of the Paint menu.
    TPaintOps& PaintOps() { return *FPaintOps; }
    QAction *Action_Clear_Active_Layer = nullptr, *Action_Clear_Artwork = nullptr,
            *Action_ClearActiveLayerWetPaintOnly = nullptr, *Action_ClearActiveLayerSettledPaintOnly = nullptr,
            *Action_DryPaper = nullptr, *Action_DryCompletely = nullptr, *Action_Rewet_Strokes = nullptr,
            *Action_WetWholePaper = nullptr, *Action_SettlePaint = nullptr, *Action_LiftPaint = nullptr,
            *Action_SnapDown = nullptr, *Action_Reset_ActiveLayer = nullptr, *ActionFlipH = nullptr,
            *ActionFlipV = nullptr, *Action_Cycle_Pigment_Adjuster = nullptr;
    // Copy and Paste of the Paint menu (Ctrl+C, Ctrl+V) and the overlay and underlay planes.
    TClipboardOps& ClipboardOps() { return *FClipboardOps; }
    TOverlayPlanes& OverlayPlanes() { return *FOverlayPlanes; }
    QAction *Action_Copy = nullptr, *Action_Paste = nullptr;
    // Outside the canvas the copy and paste keys are left to the program's other windows: the two
    // actions give their keys up while the pointer is away and take them back when it returns.
    void SetCopyPasteKeysAway(bool away);
    bool CopyPasteKeysAway() const { return FCopyPasteAway; }
    // An action's keys, also while they are given up; keys set while away apply on the return.
    QList<QKeySequence> ActionKeys(const QAction& a) const;
    void SetActionKeys(QAction& a, const QList<QKeySequence>& keys);
    // The layer actions of the Layer menu.
    TLayerOps& LayerOps() { return *FLayerOps; }
    // The program's GL context (the one the painting's textures live in).
    TGLContext* ProgramContext() const { return FProgramContext; }
    QAction *Action_LayerAdd = nullptr, *Action_LayerDelete = nullptr, *Action_Layer_Duplicate = nullptr,
            *Action_LayerBelow = nullptr, *Action_LayerAbove = nullptr, *Action_Layer_Swap = nullptr,
            *Action_Layer_Merge = nullptr;
    // Tab hides the tool windows and brings them back.
    TToolWinToggler ToolWinToggler;
    // The keyboard back to the painting: the window comes to the front and the canvas takes the keys.
    void FocusCanvas();
    QLabel* ScreenHintLabel() { return FScreenHint; }

    // Quarter mode: off, or on with one of its three modes (a checkable group in the "Quarter Mode"
    // menu); each reflects the paper's present state when the menu opens.
    QAction* Action_QuarterMode[4] = {}; // off, flips, rotate 90, rotate 90 with flips
    QMenu* MenuQuarterMode = nullptr;
    // The command line, or a second instance's: an artwork to open or "-c" and a colour; true when
    // an artwork loaded.
    bool OpenParams(const QStringList& Params);
    // The viewer buffer as RGBA, top row first (the canvas's picture).
    QImage ViewerImage();

    // The quit path's work outside this window (usage session end, quit report); set by start-up.
    std::function<void()> OnQuit;
    std::function<void(const QStringList&)> OnOpenParams;
    bool UseAlphaBlend = true;
    // The window as a window of the desktop: full screen, Align Windows, Help, Exit, dropped files,
    // screens, sleep, the shortcut filter (uFormMainWindow.h).
    TMainWindowFrame* Frame = nullptr;
    // One shot, 750 ms after the pointer entered or left the canvas: the panels fade or come back
    // (bound by the panels' side); a panel's own caption stops it.
    QTimer* HoverTimer() const { return FHoverTimer; }
    // The program's other windows follow this one when it moves, by the same distance, their
    // snapping to screen edges held off meanwhile ("Drag sub-windows along main window").
    void SetMoveAttachedForms(bool On) { FMoveAttachedForms = On; }
    bool MoveAttachedForms() const { return FMoveAttachedForms; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TMainWindowFrame;
    bool FCopyPasteAway = false;
    QList<QKeySequence> FAwayCopyKeys, FAwayPasteKeys;
    QList<QKeySequence>* AwayKeys(const QAction& a);
    bool FMoveAttachedForms = false;
    std::optional<QPoint> FPreviousTopLeft;
    TCanvasInputHooks FCanvasInput;
    std::unique_ptr<TCanvasInputBinding> FCanvasInputBinding;
    bool SplashCloseStep();
    // Where the mouse cursor is, in the canvas's device pixels.
    TVector2f CursorCanvasPos() const;
    // A pointer moving over the canvas wakes a parked frame loop.
    void WakeOnPointerMove();
    // The window's size within the screen's available area.
    void FitToScreen();
    void DriveCadencer();
    void ScheduleDriver();
    double RefreshHz() const; // the screen's refresh rate, 24..480 (60 when unknown)
    void RenderAndRepaint();
    // The canvas view: keys held (tracked from Qt's key and mouse events while the window is
    // active), the pointer's drags, the cursor.
    void BindCanvasView();
    // Keys and the wheel: the logic's key-down and character tables, FormMouseWheel.
    void BindKeys();
    bool KeyToLogic(QKeyEvent& k);
    void PollViewKeys();
    void ClearViewKeys();
    // Painting on the canvas: the pointer's and the pen's events into the stroke funnel, the pen's
    // packets into the brush pose, the undo and redo actions.
    void BindCanvasStroke();
    void BindStylus(TInputManager& manager);
    struct TViewKeys {
        bool Space = false, Ctrl = false, Alt = false, Shift = false, Middle = false;
        bool Left = false, Right = false, Up = false, Down = false;
    } FKeys;
    // The view actions with their keys ("View Reset": F10 and Home; "View Rotate Left/Right":
    // Page Up and Page Down).
    QAction *Action_View_Reset = nullptr, *Action_View_Rotate_Left = nullptr,
            *Action_View_Rotate_Right = nullptr;
    void CreateViewActions();
    void CreateFileActions();
    // The export dialog behind File > Export, with the settings window's levels and storage.
    void BindExportDialog(TFormSettings& Settings);
    // The window's desktop side (Frame), made last (uFormMainWindow.cpp).
    void CreateWindowFrame();
    void CreatePaintActions();
    void CreateLayerActions();
    void CreateClipboardActions();
    std::unique_ptr<TOverlayPlanes> FOverlayPlanes;
    std::unique_ptr<TClipboard> FClipboard;
    std::unique_ptr<TClipboardOps> FClipboardOps;
    void CreateScreenHint();
    QAction* MakeAction(QMenu* menu, const char* name, const char* caption, QList<QKeySequence> keys,
                        std::function<void()> run);
    void CreateQuarterModeActions();
    // The canvas's HUD: its pictures at the canvas's device-pixel ratio, the icon bar's commands,
    // the screen hint's label.
    void CreateHUD();
    void ApplyHUDScale();
    double FHUDScale = 0.0;
    std::unique_ptr<TArtworkOps> FArtworkOps;
    std::unique_ptr<TPaintOps> FPaintOps;
    std::unique_ptr<TLayerOps> FLayerOps;
    QLabel* FScreenHint = nullptr;
    QTimer* FScreenHintTimer = nullptr;
    QTimer* FHoverTimer = nullptr;
    int FCanvasCursor = 0;

    std::unique_ptr<TMainWindow> FLogic;
    TGLSceneViewer* FViewer = nullptr;
    QWidget* FCanvas = nullptr;
    TGLContext* FProgramContext = nullptr;
    QTimer* FDriver = nullptr;
    // The frame clock's tick under way, a frame it changed that is not drawn yet, and when the
    // last one was drawn.
    bool FInTick = false;
    bool FFrameOwed = false;
    QElapsedTimer FLastFrame;
};

} // namespace lw
