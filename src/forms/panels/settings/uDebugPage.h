#pragma once
// The developer page's groups: brush simulation, paint simulation, performance, UI, settling,
// lifting, alpha mode, granulation, settled-paint rendering, 2-D stamp, import, flow mask, apart
// generation, the developer's workbench ("Debug"), screen orientation and super resolution. Every
// control is a row of the settings model (its change handlers live with the model and run without
// these widgets); the groups are made on the page's first show, the values live in the model from
// the start. Main thread only; the model outlives the page.
#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "uSettingsModel.h"
#include "uSettingsPanel.h"
#include "uUtilsColor.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace lw {

class TExPanel;

struct TDebugPageHost {
    // The canvas's background colour ("Base Color"), while picking and when done.
    std::function<void(TColor)> SetSceneBackgroundColor;
    // The brush's skeleton ("Skel"); its links ("Link": the details object, the skeleton shown while
    // either part is, the brush's visual shader following it); the ghost brush; the debug texture
    // planes rebuilt for the paper with the ping-pong flip given. While an entry is empty its control
    // is disabled.
    std::function<void(bool visible)> SetSkeletonVisible;
    std::function<void(bool visible)> SetSkeletonDetailsVisible;
    std::function<void(bool show)> SetShowGhostBrush;
    std::function<void(bool flipPingPong)> UpdateDebugPlanes;
};

class TDebugPage : public QObject {
    Q_OBJECT
public:
    // Box: the developer page's scroll box; the groups go above its last item (the stretch).
    TDebugPage(TSettingsModel& Model, QScrollArea* Box, QObject* Parent = nullptr);
    ~TDebugPage() override;

    TDebugPageHost Host;

    // Makes the groups (once); the page's first show calls it.
    void Build();
    bool Built() const { return FBuilt; }
    // Runs after the groups were made (the other owners place their rows then).
    std::vector<std::function<void(TDebugPage&)>> OnBuilt;

    // The quality indicator: blank at high quality, "LQ" otherwise; kept until the label exists.
    void SetQualityHQ(bool HQ);
    // The brush solver's iterations in its last run, "(n)" beside its iteration limit.
    void ShowSQPIterations(int Count);

    TExPanel* Group(const std::string& Name) const;
    // A page of a group by its object name ("TabSheet23"); nullptr before Build.
    QWidget* Page(const std::string& Name) const;
    QWidget* Control(TSettingId Id) const;
    QPushButton* Button(TSettingId Id) const;
    // The local web service's button (page "Test"); its owner sets its caption and takes its clicks.
    QPushButton* StartServerButton() const { return FStartServer; }
    // The controls of the host entries follow whether their entry is bound (Build runs it; an entry
    // bound later runs it again).
    void ApplyHostEnabled();
    // "Normalized pressure: ..." (page "Test2"), written by the main window.
    void ShowNormalizedPressure(const QString& Text);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TExPanel* AddGroup(const char* Name, const char* Caption, TSettingId RollUp);
    QTabWidget* AddTabs(TExPanel* Group, const char* Name);
    // A page of rows, then command buttons under them.
    QWidget* AddPage(QTabWidget* Tabs, const char* Name, const char* Title, std::vector<TSettingId> Rows,
                     std::vector<TRowView> Views = {}, std::vector<TSettingId> Buttons = {});
    // Rows straight in a group without pages.
    QWidget* AddRowsTo(QWidget* Parent, QVBoxLayout* Layout, std::vector<TSettingId> Rows,
                       std::vector<TRowView> Views = {}, std::vector<TSettingId> Buttons = {});
    void BuildBrushSim();
    void BuildBrushSimAdvanced();
    void BuildPaintSim();
    void BuildPaintSimAdvanced();
    void BuildPerformance();
    void BuildUI();
    void BuildPenID();
    void BuildSettling();
    void BuildLifting();
    void BuildPremulAlpha();
    void BuildGranulation();
    void BuildVexelRendering();
    void BuildStamp2D();
    void BuildImport();
    // Part two: the flow mask, the apart generation, the workbench and the two small groups.
    void BuildFlowMask();
    void BuildGenApart();
    void BuildDebug();
    void BuildScreenOrientation();
    void BuildSuperResolution();
    void ApplyBulkModeVisibility();
    void ApplyCacheFPSVisibility();

    TSettingsModel& FModel;
    QScrollArea* FBox;
    bool FBuilt = false;
    bool FQualityHQ = true;
    QLabel* FQualityLabel = nullptr;
    QLabel* FSQPItLabel = nullptr;
    int FSQPIterations = 0;
    QWidget* FCacheFPSPanel = nullptr;
    QPushButton* FStartServer = nullptr;
    QLabel* FNormalizedPressure = nullptr;
    QLabel* FPenIDTilt[2] = {nullptr, nullptr};
    QString FNormalizedPressureText;
    std::map<std::string, TExPanel*> FGroups;
    std::map<std::string, QWidget*> FPages;
    std::vector<TSettingsPanel*> FPanels;
    std::map<uint16_t, QPushButton*> FButtons;
    std::vector<int> FTokens;
};

} // namespace lw
