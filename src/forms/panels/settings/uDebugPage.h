#pragma once
// The developer page's simulation groups: brush simulation, paint simulation, performance, UI,
// settling, lifting, alpha mode, granulation, settled-paint rendering, 2-D stamp and import. Every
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
    void BuildSettling();
    void BuildLifting();
    void BuildPremulAlpha();
    void BuildGranulation();
    void BuildVexelRendering();
    void BuildStamp2D();
    void BuildImport();
    void ApplyCacheFPSVisibility();

    TSettingsModel& FModel;
    QScrollArea* FBox;
    bool FBuilt = false;
    bool FQualityHQ = true;
    QLabel* FQualityLabel = nullptr;
    QLabel* FSQPItLabel = nullptr;
    int FSQPIterations = 0;
    QWidget* FCacheFPSPanel = nullptr;
    std::map<std::string, TExPanel*> FGroups;
    std::map<std::string, QWidget*> FPages;
    std::vector<TSettingsPanel*> FPanels;
    std::map<uint16_t, QPushButton*> FButtons;
    std::vector<int> FTokens;
};

} // namespace lw
