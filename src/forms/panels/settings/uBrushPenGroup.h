#pragma once
// The application page's "Brush Pen" group: the brush-pen sensor's set-up. Its rows write the
// brush-pen manager's fields (most are one-line setters); the master switch, the mesh mode, the
// finger mode, the height factor's copy rule, the automatic texture scale and "Read sensor values"
// carry logic. The sensor page's values are kept by the sensor profiles ("BrushPenSensor.cfg"), whose
// list sits on that page. The group shows while the device's library is present (or the developer
// page forces it).
//
// Main thread only; the model and the manager outlive the group.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uRowProfileStorage.h"
#include "uSettingsModel.h"

class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace lw {

class TBrushPenManager;
class TExPanel;
class TProfileManager;
class TSettingsPanel;

struct TBrushPenGroupHost {
    // The main window's touch-ellipse disk (the scene has no brush-pen object of its own to show).
    std::function<void(bool visible)> SetTouchEllipseVisible;
    std::function<void()> ToggleTouchEllipse;
    // The brush-pen's footprint ring (the "vis" box).
    std::function<void(bool visible)> SetEllipseVisualize;
    // The brush's posture back to its start, and its orientation (degrees).
    std::function<void()> InitBrushPosture;
    std::function<void(float pitch, float roll, float turn)> SetBrushOrientation;
    // The canvas icon bar, simple (the device in use) or full.
    std::function<void(bool simple)> CreateIcons;
    // The view's zoom limits for the device, and its pixel scaling.
    std::function<void()> RestrictZoom;
    std::function<float()> PixelScaling;
    // The touch manipulation and single-touch panning reset.
    std::function<void()> ResetManipulation;
    // "Demo Ready": the brush panel applies its brush type, the colour panel its simple layout, the
    // brush hint stops hinting wetness changes.
    std::function<void()> ApplyBrushType;
    std::function<void(bool on)> SetSimplePaintingMode;
    std::function<void()> DisableWetnessChangeHint;
    // The device's log window, shown or hidden.
    std::function<void(bool shown)> ShowLog;
    // Whether the developer level is applied (the zoom limits' rows are the developer's).
    std::function<bool()> DeveloperLevel;
};

class TBrushPenGroup : public QObject {
    Q_OBJECT
public:
    // Manager may be null (no device support at all): the rows then only keep their values.
    TBrushPenGroup(TSettingsModel& Model, TBrushPenManager* Manager, QObject* Parent = nullptr);
    ~TBrushPenGroup() override;

    TBrushPenGroupHost Host;

    // Makes the group in the application page's scroll box (above its last item), hidden.
    TExPanel* Build(QScrollArea* AppMenu);
    TExPanel* Group() const { return FGroup; }
    // The sensor profiles' list goes on the sensor page.
    void AttachSensorProfiles(TProfileManager& Manager);
    TRowProfileStorage& SensorStorage() { return FSensorStorage; }
    // Whether the window is initialised (the mesh mode acts only then).
    bool Initialized = false;
    // Shown with the device's library, or when forced from the developer page.
    void UpdateVisibility();
    bool LibraryPresent() const;

    // The handlers with logic.
    void EnabledChangeState();
    void MeshModeChange();
    void FingerModeChange();
    void BrushScaleFactorChange();
    void AutoTexScaleClick();
    void UpdateBrushPenEllipseTexScale(float CurrentZoomLevel);
    void GetThresholdClick();
    void ResetAnglesClick();
    void PrepareBrushPenDemo();
    void LoggingEnabledClick();
    // The six sensor handlers in their order (after a sensor profile came back).
    void ApplySensorValues();
    // Every row's handler once (the values restored before the group existed reach the manager).
    void ApplyAll();

    // The lines "Read sensor values" wrote.
    std::vector<std::string> ConsoleLines() const;

private:
    void BindHandlers();
    void On(TSettingId Id, std::function<void()> F);
    QWidget* AddPage(QTabWidget* Tabs, const char* Name, const char* Title);
    TSettingsPanel* AddRows(QWidget* Page, std::vector<TSettingId> Rows);
    void AddButtons(QWidget* Page, std::vector<TSettingId> Buttons);
    void AddLabels(QWidget* Page, std::vector<std::pair<const char*, const char*>> Labels);
    void ShowGeometryPage();

    TSettingsModel& FModel;
    TBrushPenManager* FManager;
    TRowProfileStorage FSensorStorage;
    TExPanel* FGroup = nullptr;
    std::vector<QWidget*> FGeometryPages;
    QWidget* FDevRestricted = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    std::vector<std::string> FLines;
    std::vector<int> FTokens;
    bool FApplying = false;
};

} // namespace lw
