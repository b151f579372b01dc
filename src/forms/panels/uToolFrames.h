#pragma once
// The control panel's tool frames and the floating windows they live in when separated from the
// panel. A frame holds its kind's preset frame (where the kind has presets) above a scroll box that
// the panel's controls fill; the calls the settings window makes on a frame are there for every
// kind and do nothing until its panel needs them. A host window is a roll-up dockable window that
// shows one frame while floating; closing it hands the frame back to the settings window.
//
// Main thread only.
#include <QScrollArea>
#include <QWidget>

#include <functional>

#include "uFormDockableRollUp.h"
#include "uSystemMode.h"

namespace lw {

class TFrameProfileManager;

// The settings window's tool tabs; 0 .. 4 are also the first five pages and strip tabs.
enum TMainTabs : int {
    mtPaperMat = 0,
    mtPaperOp = 1,
    mtLayers = 2,
    mtBrush = 3,
    mtColors = 4,
    mtSFX = 5,
    mtOilPaint = 6,
    mtAppMenu = 7,
    mtDebug = 8
};
constexpr int MainTabCount = 9;
constexpr int ToolTabCount = 7; // mtPaperMat .. mtOilPaint have a frame and a host

class TToolFrame : public QWidget {
    Q_OBJECT
public:
    TToolFrame(const char* Name, const char* Title);

    // The kind's preset frame, placed at the top (nullptr: the kind has none).
    TFrameProfileManager* ProfileManager() const { return FProfileManager; }
    void SetProfileManager(TFrameProfileManager* Frame);
    QScrollArea* ScrollBox() const { return FScrollBox; }
    QWidget* ScrollContent() const { return FScrollContent; }
    // The height of the preset frame's top strip (what a rolled-up host still shows), 96 DPI.
    int TopPanelHeight() const;

    // What the settings window calls; each panel fills what it needs.
    virtual bool Init(int /*BetaFeatures*/, float /*Scale*/) { return true; }
    virtual void MyOnShow() {}
    virtual void MyOnAfterShow() {}
    virtual void MyOnRollUp() {}
    virtual void FixUIAlginBug() {}
    virtual void SetDPIScale(float Scale) { FDPIScale = Scale; }
    float DPIScale() const { return FDPIScale; }
    virtual void UpdateTranslation() {}
    virtual void SetBetaFeature(int /*Level*/) {}
    virtual void SetSystemMode(TSystemMode /*Mode*/) {}
    virtual void DoAfterAppStart() {}
    virtual void RefreshUI() {}
    // The settings window's 100 ms step (while the program is in the foreground) and one-second step.
    virtual void Timer100Step() {}
    virtual void Timer1000Step() {}
    // Shows the frame's collapsible sections from the user level on (0 <= Tag <= Level).
    virtual void SetUserLevel(int Level);

    // Calls made so far, by name, for the window's own checks ("Init", "MyOnAfterShow", ...).
    int CallCount(const char* Call) const;

protected:
    void Count(const char* Call);

private:
    TFrameProfileManager* FProfileManager = nullptr;
    QScrollArea* FScrollBox;
    QWidget* FScrollContent;
    float FDPIScale = 1.0f;
    std::vector<std::pair<const char*, int>> FCalls;
};

// Each kind, with its call counts (the panels of later work derive from these).
// TFrPaperMat: uFrPaperMat.h. TFrPaperOp: uFrPaperOp.h.
// TFrLayers: uFrLayers.h. TFrBrush: uFrBrush.h. TFrColors: the colour panel, in colour/uFrColors.h.
// TFrSFX: sfx/uFrSFX.h. TFrOilPaint: oil/uFrOilPaint.h.
// What differs between the host windows.
struct TToolHostInfo {
    TMainTabs Page;
    const char* Name;    // object name ("FormLayers")
    const char* Caption; // translated at creation
    int ClientHeight;    // 96 DPI
    int ClientWidth;     // 0: the dockable default
    int MaxWidth;        // 0: the dockable default
    bool SizeBoxAndRefresh;
    bool AfterShowOnce;
    bool RollUpHost; // rolled up, a strip of the preset frame still shows
};
const TToolHostInfo& ToolHostInfo(TMainTabs Page);

class TToolHost : public TFormDockableRollUp {
    Q_OBJECT
public:
    TToolHost(const TToolHostInfo& Info, QWidget* Owner);
    const TToolHostInfo& Info() const { return FInfo; }
    TToolFrame* Frame() const { return static_cast<TToolFrame*>(ContentFrame()); }
    // The frame is handed back to the settings window (set by the window).
    std::function<void(TMainTabs Page)> OnDockBack;
    // The thumbnail sizing of the layer list, run after the layers window undocks.
    std::function<void()> OnUpdateThumbnailDimensions;
    // A DPI change of the window: the base's rescale, then the frame's.
    void FormAfterMonitorDpiChanged(int OldDPI, int NewDPI);
    // Binds the frame's roll-up, after-show and undock calls (after the frame is set).
    void WireFrame();

protected:
    void closeEvent(QCloseEvent* E) override;

private:
    const TToolHostInfo& FInfo;
};

#define LW_TOOL_HOST(Class, Page)                                                                            \
    class Class : public TToolHost {                                                                         \
    public:                                                                                                  \
        explicit Class(QWidget* Owner) : TToolHost(ToolHostInfo(Page), Owner) {}                             \
    };
LW_TOOL_HOST(TFormPaperMat, mtPaperMat)
LW_TOOL_HOST(TFormPaperOp, mtPaperOp)
LW_TOOL_HOST(TFormLayers, mtLayers)
LW_TOOL_HOST(TFormBrush, mtBrush)
LW_TOOL_HOST(TFormSFX, mtSFX)
LW_TOOL_HOST(TFormOilPaint, mtOilPaint)
#undef LW_TOOL_HOST

} // namespace lw
