/*
 * Ties the brush-pen settings to the pen's manager, the main window and the brush, and builds the
 * panel that shows them. The constructor subscribes the handlers, so the settings work without
 * widgets; Build adds these later, and handlers that touch a widget test for it first. ApplyAll
 * and ApplySensorValues send stored values on by running those same handlers. AttachSensorProfiles
 * has an effect only after Build. The manager may be null and the Host callbacks empty, so code
 * that uses them has to test first.
 */
#include "uBrushPenGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uBrushHead.h"
#include "uBrushPen.h"
#include "uBrushSurface.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFrBarSpinEdit.h"
#include "uFrameProfileManager.h"
#include "uInput.h"
#include "uSCursor.h"
#include "uSettingsPanel.h"
#include "uTabFit.h"
#include "uTranslate.h"
#include "uQtTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

// A tab box as tall as the page it shows, not as its tallest page.
class TFitTabs : public QTabWidget {
public:
    using QTabWidget::QTabWidget;
    // Depends on the current page, so updateGeometry has to be called on this widget whenever
    // another page shows or the page's content changes height; the layout would otherwise keep the
    // old size.
    QSize sizeHint() const override { return Fit(currentWidget() ? currentWidget()->sizeHint() : QSize()); }
    QSize minimumSizeHint() const override {
        return Fit(currentWidget() ? currentWidget()->minimumSizeHint() : QSize());
    }

private:
    // The width takes the bar's minimum hint, not its full one, because the bar may scroll its
    // tabs when space is short. The height adds the full bar to the page.
    QSize Fit(QSize page) const {
        const QSize bar = tabBar()->sizeHint();
        return {std::max(page.width(), tabBar()->minimumSizeHint().width()), page.height() + bar.height()};
    }
};

// Format has to hold exactly one conversion for a double, such as "%.1f". Text beyond 95
// characters is cut off.
std::string FormatNumber(const char* Format, double V) {
    char buf[96];
    std::snprintf(buf, sizeof buf, Format, V);
    return buf;
}

} // namespace

TBrushPenGroup::TBrushPenGroup(TSettingsModel& Model, TBrushPenManager* Manager, QObject* Parent)
    : QObject(Parent), FModel(Model), FManager(Manager), FSensorStorage(Model, BrushPenSensorRows()) {
    // Restored sensor values are in the model only; this passes them on to the manager.
    FSensorStorage.AfterRestore = [this] { ApplySensorValues(); };
    BindHandlers();
}

// The subscribed lambdas capture this, and one from Build a tab widget as well, so they have to
// leave the model before the group goes. On, BindHandlers and Build put their tokens into FTokens
// for that purpose; a new subscription has to do the same.
TBrushPenGroup::~TBrushPenGroup() {
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

// True implies that FManager isn't null. MeshModeChange and FingerModeChange rely on that and use
// the pointer without another test.
bool TBrushPenGroup::LibraryPresent() const {
    return FManager && FManager->BrushPenDLLPresent;
}

// Drops the setting's id, so a handler shared by several rows has to read their values itself. The
// token is kept for the destructor.
void TBrushPenGroup::On(TSettingId Id, std::function<void()> F) {
    FTokens.push_back(FModel.OnChange(Id, [F = std::move(F)](TSettingId) { F(); }));
}

void TBrushPenGroup::BindHandlers() {
    TBrushPenManager* m = FManager;
    // The one-line setters: one field of the manager each.
    auto set = [this, m](TSettingId Id, std::function<void(TBrushPenManager&)> F) {
        // The manager is tested here once, so the setters below can take a reference. Without a
        // manager the handler is subscribed all the same and does nothing.
        On(Id, [m, F = std::move(F)] {
            if (m) F(*m);
        });
    };
    set(S::FrBarSpinEdit_BrushPen_Smoothing, [this](TBrushPenManager& p) { p.SetSmoothing(FModel.Float(S::FrBarSpinEdit_BrushPen_Smoothing)); });
    set(S::CheckBox_BrushPen_AllowIdleState, [this](TBrushPenManager& p) { p.SetAllowIdleState(FModel.Bool(S::CheckBox_BrushPen_AllowIdleState)); });
    set(S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor, [this](TBrushPenManager& p) {
        p.DirectEllipseScale = FModel.Float(S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor);
        // The scene cursor holds its own copy of the scale; without this line it would keep the
        // former one.
        SceneCursor.GLDiskTouchEllipseScale = p.DirectEllipseScale;
    });
    set(S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor_thin,
        [this](TBrushPenManager& p) { p.DirectEllipseScale_Thin = FModel.Float(S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor_thin); });
    set(S::FrBarSpinEdit_BrsuhPenEllipseNodeCount, [this](TBrushPenManager& p) {
        // The cast keeps the low 16 bits, so the row's range has to stay within 0 to 65535.
        p.SetEllipseNodeCount(static_cast<uint16_t>(FModel.Int(S::FrBarSpinEdit_BrsuhPenEllipseNodeCount)));
    });
    set(S::FrBarSpinEdit_BrushPen_TexScale, [this](TBrushPenManager& p) { p.TexScale = FModel.Float(S::FrBarSpinEdit_BrushPen_TexScale); });
    set(S::FrBarSpinEdit_BrushPenEllipsePressure,
        [this](TBrushPenManager& p) { p.FixedBrushPressure = FModel.Float(S::FrBarSpinEdit_BrushPenEllipsePressure); });
    set(S::FrBarSpinEdit_BrushPenEllipseHeight, [this](TBrushPenManager& p) { p.SetEllipseHeight(FModel.Float(S::FrBarSpinEdit_BrushPenEllipseHeight)); });
    set(S::FrBarSpinEdit_BrushPen_RenderMainMeshCount,
        [this](TBrushPenManager& p) { p.RenderMainMeshTickCount = FModel.Int(S::FrBarSpinEdit_BrushPen_RenderMainMeshCount); });
    set(S::CheckBox_BrushPen_RestrictZoom, [this](TBrushPenManager& p) { p.RestrictPixelScale = FModel.Bool(S::CheckBox_BrushPen_RestrictZoom); });
    set(S::FrBarSpinEdit_BrushPen_MaxPixelScale, [this](TBrushPenManager& p) {
        p.MaxPixelScale = FModel.Float(S::FrBarSpinEdit_BrushPen_MaxPixelScale);
        // Called after the new limit is stored, so that a callback which reads the limit finds the
        // new value. The lower limit below keeps the same order.
        if (Host.RestrictZoom) Host.RestrictZoom();
    });
    set(S::FrBarSpinEdit_BrushPen_MinPixelScale, [this](TBrushPenManager& p) {
        p.MinPixelScale = FModel.Float(S::FrBarSpinEdit_BrushPen_MinPixelScale);
        if (Host.RestrictZoom) Host.RestrictZoom();
    });
    set(S::CheckBox_BrushPen_AutoSwitchSmallBrush,
        [this](TBrushPenManager& p) { p.AutoSwitchSmallBrush = FModel.Bool(S::CheckBox_BrushPen_AutoSwitchSmallBrush); });
    set(S::CheckBox_BrushPen_ControllingVirtualBrush,
        [this](TBrushPenManager& p) { p.SetIsControllingVirtualBrush(FModel.Bool(S::CheckBox_BrushPen_ControllingVirtualBrush)); });
    set(S::CheckBox_BrushPen_ScalingVirtualBrush,
        [this](TBrushPenManager& p) { p.IsScalingVirtualBrush = FModel.Bool(S::CheckBox_BrushPen_ScalingVirtualBrush); });
    set(S::CheckBox_BrushPen_AnglePreference, [this](TBrushPenManager& p) { p.SetAnglePreference(FModel.Bool(S::CheckBox_BrushPen_AnglePreference)); });
    set(S::FrBarSpinEdit_BrushPen_UpStateCountThres,
        [this](TBrushPenManager& p) { p.SetUpStateCountThres(FModel.Int(S::FrBarSpinEdit_BrushPen_UpStateCountThres)); });
    set(S::CheckBox_BrushPen_DebugMT, [this](TBrushPenManager& p) { p.DebugMT = FModel.Bool(S::CheckBox_BrushPen_DebugMT); });
    set(S::CheckBox_BrushPenTouchDownDebug, [this](TBrushPenManager& p) { p.SetDebugTouchDown(FModel.Bool(S::CheckBox_BrushPenTouchDownDebug)); });
    set(S::CheckBox_BrushPen_AutoResetManipluation,
        [this](TBrushPenManager& p) { p.FlagAutoResetManipluation = FModel.Bool(S::CheckBox_BrushPen_AutoResetManipluation); });
    set(S::Button_BrushPen_StartDLL, [](TBrushPenManager& p) { p.Start(); });
    set(S::Button_BrushPen_StopDLL, [](TBrushPenManager& p) { p.Stop(); });
    // The sensor: passed on to the device's library.
    set(S::scGPNumericEdit_BrushPen_Thres, [this](TBrushPenManager& p) { p.SetThresholdBin(FModel.Int(S::scGPNumericEdit_BrushPen_Thres)); });
    set(S::scGPNumericEdit_BrushPenObjRecogMin,
        [this](TBrushPenManager& p) { p.SetRecogRangeMin(float(FModel.Int(S::scGPNumericEdit_BrushPenObjRecogMin))); });
    set(S::scGPNumericEdit_BrushPenObjRecogMax,
        [this](TBrushPenManager& p) { p.SetRecogRangeMax(float(FModel.Int(S::scGPNumericEdit_BrushPenObjRecogMax))); });
    set(S::scGPNumericEdit_BrushPenSensorShiftX, [this](TBrushPenManager& p) { p.SetShiftX(float(FModel.Int(S::scGPNumericEdit_BrushPenSensorShiftX))); });
    set(S::scGPNumericEdit_BrushPenSensorShiftY, [this](TBrushPenManager& p) { p.SetShiftY(float(FModel.Int(S::scGPNumericEdit_BrushPenSensorShiftY))); });
    // The manager takes both scales in one call, so a change of either row sends the pair.
    for (TSettingId id : {TSettingId(S::scGPNumericEdit_MappingScaleX), TSettingId(S::scGPNumericEdit_MappingScaleY)})
        set(id, [this](TBrushPenManager& p) {
            p.UpdateMappingScale(FModel.Float(S::scGPNumericEdit_MappingScaleX), FModel.Float(S::scGPNumericEdit_MappingScaleY));
        });
    set(S::scGPNumericEdit_MinAgeToSend, [this](TBrushPenManager& p) { p.Setst_min_age_to_send(FModel.Int(S::scGPNumericEdit_MinAgeToSend)); });

    // The rows that reach the main window or the brush.
    On(S::CheckBox_BrushPen_Ellipse_Visualize, [this] {
        if (Host.SetEllipseVisualize) Host.SetEllipseVisualize(FModel.Bool(S::CheckBox_BrushPen_Ellipse_Visualize));
    });
    On(S::Button_Toggle_Ellipse, [this] {
        if (Host.ToggleTouchEllipse) Host.ToggleTouchEllipse();
    });
    On(S::Button_ResetManipulator, [this] {
        if (Host.ResetManipulation) Host.ResetManipulation();
    });
    On(S::CheckBox_Debug_InkConsumption, [this] {
        // BrushHead can be null; the setting then changes without reaching a brush.
        if (BrushHead) BrushHead->VeryEasyWetness.FDebugInkConsumption = FModel.Bool(S::CheckBox_Debug_InkConsumption);
    });

    // The handlers with logic.
    On(S::scGPToggleSwitch_BrushPen_Enabled, [this] { EnabledChangeState(); });
    On(S::ComboBox_BrushPenMeshMode, [this] { MeshModeChange(); });
    On(S::ComboBox_BrushPen_FingerMode, [this] { FingerModeChange(); });
    On(S::FrBarSpinEdit_BrushPenBrushScaleFactor, [this] { BrushScaleFactorChange(); });
    On(S::CheckBox_BrushPen_Auto_TexScale, [this] { AutoTexScaleClick(); });
    On(S::CheckBox_BrushPen_Auto_Pressure, [this] { AutoTexScaleClick(); });
    On(S::Button_BrushPen_GetThreshold, [this] { GetThresholdClick(); });
    On(S::Button_BrushPen_ResetAngles, [this] { ResetAnglesClick(); });
    On(S::Button_BrushPenDemoReady, [this] { PrepareBrushPenDemo(); });
    On(S::CheckBox_BrushPenLoggingEnabled, [this] { LoggingEnabledClick(); });
    On(S::CheckBox_BrushPenPanelVisible, [this] { UpdateVisibility(); });
    // The geometry page follows the mesh mode however it was set (a restore included).
    FTokens.push_back(FModel.OnViewChange(S::ComboBox_BrushPenMeshMode, [this](TSettingId) { ShowGeometryPage(); }));
}

void TBrushPenGroup::EnabledChangeState() {
    // 1: the manager takes the switch only with its library loaded.
    if (FManager) FManager->SetEnabled(FModel.Bool(S::scGPToggleSwitch_BrushPen_Enabled));
    // The steps below follow the manager's state and not the switch: when the manager is absent or
    // refuses, they take the off path even though the switch is on.
    const bool enabled = FManager && FManager->Enabled();
    // 2, 3
    FModel.SetBool(S::CheckBox_LinkStripe_Enabled, !enabled);
    if (!enabled && Host.SetTouchEllipseVisible) Host.SetTouchEllipseVisible(false);
    // 4: the device's idle time, or the system settings' own.
    if (enabled) {
        // No test is needed here, as enabled can be true only with a manager.
        FManager->Start();
        if (InputManager) InputManager->SetIdleTimeMultipier(10.0f);
    } else {
        if (FManager) FManager->Stop();
        // The multiplier above bypasses the user's setting, which still holds its own value;
        // running its handlers again is enough to bring that back.
        FModel.RunChangeHandlers(TSystemSettingsCtl::FrameSlider_Idle_Time_Multiplier);
    }
    // 5
    if (enabled) {
        // Index 0 is what MeshModeChange takes as the direct ellipse mode, and the first geometry
        // page. The off path selects 1, the 3D mesh page.
        FModel.SetIndex(S::ComboBox_BrushPenMeshMode, 0);
        FModel.SetIndex(S::ComboBox_BrushDetails, 0);
        // The label exists only after Build. The version is put in after translation, so a
        // translated text can place the %s where its language needs it.
        if (FGroup)
            if (auto* l = FGroup->findChild<QLabel*>("Label_BrushPen_DLL_Version"))
                l->setText(Tr(N_("DLL version %s")).replace("%s", QString::fromStdString(FManager->DLLVersionString)));
        PrepareBrushPenDemo();
    } else {
        FModel.SetIndex(S::ComboBox_BrushPenMeshMode, 1);
        FModel.SetIndex(S::ComboBox_BrushDetails, 2);
        if (FManager && FManager->OnResetOrientationTurn) FManager->OnResetOrientationTurn();
        if (Host.InitBrushPosture) Host.InitBrushPosture();
    }
    // 6, 7
    if (Host.CreateIcons) Host.CreateIcons(enabled);
    // PrepareBrushPenDemo asked the host to disable this hint when the pen was enabled; on the way
    // out the hint follows its checkbox again.
    if (!enabled) FModel.RunChangeHandlers(TSystemSettingsCtl::CheckBox_Hint_Brush_Wetness_Change);
}

// Returns at once until Initialized is set, and whenever the library is absent. Callers that need
// the right geometry page in those cases, Build and ApplyAll, call ShowGeometryPage themselves.
void TBrushPenGroup::MeshModeChange() {
    if (!Initialized || !LibraryPresent()) return;
    const bool direct = FModel.Index(S::ComboBox_BrushPenMeshMode) == 0;
    if (BrushHead) {
        TTuftSurface& surface = *BrushHead->MainTuft().Surface;
        surface.SetRecreateFlag();
        surface.DirectEllipseMode = direct;
    }
    // The tuft's surface and the manager each hold a copy of the mode; they are set together so
    // that they agree. Without a brush head only the manager's copy changes.
    FManager->DirectEllipseMode = direct;
    ShowGeometryPage();
    if (direct && Host.RestrictZoom) Host.RestrictZoom();
    // The box is null until Build has made it. The zoom limits can be edited only in ellipse mode
    // and at developer level; an empty DeveloperLevel callback counts as no.
    if (FDevRestricted) {
        const bool on = direct && Host.DeveloperLevel && Host.DeveloperLevel();
        FDevRestricted->setEnabled(on);
        // The children are set one by one in both directions: a Qt widget that was disabled by its
        // own call stays disabled when its parent is enabled again.
        for (QWidget* w : FDevRestricted->findChildren<QWidget*>())
            w->setEnabled(on);
    }
}

void TBrushPenGroup::ShowGeometryPage() {
    if (FGeometryPages.empty()) return;
    // The clamp keeps one page visible for an index outside the list: with two pages, -1 shows
    // page 0 and 5 shows page 1. The empty list has to be ruled out before, as the upper bound
    // would be -1.
    const int page = std::clamp(FModel.Index(S::ComboBox_BrushPenMeshMode), 0, int(FGeometryPages.size()) - 1);
    for (size_t i = 0; i < FGeometryPages.size(); ++i)
        FGeometryPages[i]->setVisible(int(i) == page);
    // TFitTabs takes its height from the visible page, which has just changed; the layout has to
    // be told to ask again.
    if (FGroup)
        if (auto* tabs = FGroup->findChild<QTabWidget*>("PageControl_BrushPen")) tabs->updateGeometry();
}

void TBrushPenGroup::FingerModeChange() {
    if (!LibraryPresent()) return;
    // An index below 0 counts as the first mode, so a negative value doesn't get into the enum.
    const int index = std::max(0, FModel.Index(S::ComboBox_BrushPen_FingerMode));
    FManager->FingerMode = static_cast<TFingerMode>(index);
    // The touch tab's one-finger pair follows: panning for "Pan View", painting otherwise.
    FModel.SetBool(S::RadioButton_OneFinger_Paint, index != fmPanView);
    FModel.SetBool(S::RadioButton_OneFinger_Pan, index == fmPanView);
}

// With AutoSwitchSmallBrush off there is no factor per brush size to remember, and the change
// stays in its own row.
void TBrushPenGroup::BrushScaleFactorChange() {
    if (!FManager || !FManager->AutoSwitchSmallBrush) return;
    // The factor is remembered for the brush size the device reports now.
    FModel.SetFloat(FManager->SmallBrushMode ? S::FrBarSpinEdit_BrushPen_Smoothing_BrushSmall
                                             : S::FrBarSpinEdit_BrushPen_Smoothing_BrushBig,
                    FModel.Float(S::FrBarSpinEdit_BrushPenBrushScaleFactor));
}

// Ticking the box adapts the scale to the present zoom at once; clearing it leaves the last
// computed scale in place.
void TBrushPenGroup::AutoTexScaleClick() {
    if (FModel.Bool(S::CheckBox_BrushPen_Auto_TexScale) && Host.PixelScaling)
        UpdateBrushPenEllipseTexScale(Host.PixelScaling());
}

void TBrushPenGroup::UpdateBrushPenEllipseTexScale(float CurrentZoomLevel) {
    const TSettingId id = S::FrBarSpinEdit_BrushPen_TexScale;
    // A zoom that isn't finite is dropped here, which leaves the last scale as it is and keeps a
    // NaN out of the settings.
    if (!std::isfinite(CurrentZoomLevel)) return;
    // The row's own limits go into the calculation. The result is written to the setting and not
    // straight to the manager, so the panel's row and the model hold the same number.
    FModel.SetFloat(id, TBrushPenManager::GetTexScale(CurrentZoomLevel, float(FModel.Min(id)), float(FModel.Max(id))));
}

// Fills FLines whether or not the panel exists, so ConsoleLines can report the values without a
// memo. Without a manager both the list and the memo end up empty.
void TBrushPenGroup::GetThresholdClick() {
    FLines.clear();
    if (FManager) {
        TBrushPenManager& m = *FManager;
        FLines.push_back(FormatNumber("Threshold %.0f", m.GetThresholdBin()));
        FLines.push_back("Mapping " + m.MappingMatrixAsString());
        FLines.push_back("Recog Range " + m.ObjectRecognitionInputRangeAsString());
        FLines.push_back("Min Age To Send " + std::to_string(m.st_min_age_to_send()));
    }
    if (!FMemo) return;
    FMemo->clear();
    for (const std::string& l : FLines)
        FMemo->appendPlainText(QString::fromStdString(l));
}

std::vector<std::string> TBrushPenGroup::ConsoleLines() const {
    return FLines;
}

void TBrushPenGroup::ResetAnglesClick() {
    if (Host.SetBrushOrientation) Host.SetBrushOrientation(0, 0, 0);
    if (FManager && FManager->OnResetOrientationTurn) FManager->OnResetOrientationTurn();
    // The text is written directly with the fixed 90.0 degrees; nothing is read back from the pen.
    // The two escaped bytes are the degree sign in UTF-8, the encoding fromStdString expects.
    if (FGroup)
        if (auto* l = FGroup->findChild<QLabel*>("Label_BrushPen_DerivedTilt"))
            l->setText(QString::fromStdString(FormatNumber("Tilt: %.1f\xC2\xB0", 90.0)));
}

void TBrushPenGroup::PrepareBrushPenDemo() {
    FModel.SetIndex(S::ComboBox_BrushDetails, 0);
    if (Host.SetTouchEllipseVisible) Host.SetTouchEllipseVisible(false);
    // Stored before ApplyBrushType is called, so that a callback which reads the stiffness from
    // the model finds the new value.
    FModel.SetFloat(TBrushCtl::FrameImageSlider_Brush_Stiffness, 1.0f);
    if (Host.ApplyBrushType) Host.ApplyBrushType();
    if (Host.SetSimplePaintingMode) Host.SetSimplePaintingMode(true);
    if (Host.DisableWetnessChangeHint) Host.DisableWetnessChangeHint();
}

void TBrushPenGroup::LoggingEnabledClick() {
    const bool on = FModel.Bool(S::CheckBox_BrushPenLoggingEnabled);
    if (FManager) FManager->LoggingEnabled = on;
    // In the console's debug mode the log's visibility is left alone. The manager's flag has been
    // set by then, so logging itself follows the checkbox in either case.
    if (Console && Console->InDebugMode) return;
    if (Host.ShowLog) Host.ShowLog(on);
}

void TBrushPenGroup::ApplySensorValues() {
    // One of the two mapping rows is enough, because its handler sends X and Y together. Running
    // both would pass the same pair twice.
    for (TSettingId id : {TSettingId(S::scGPNumericEdit_MappingScaleX), TSettingId(S::scGPNumericEdit_BrushPenSensorShiftX),
                          TSettingId(S::scGPNumericEdit_BrushPenSensorShiftY), TSettingId(S::scGPNumericEdit_BrushPen_Thres),
                          TSettingId(S::scGPNumericEdit_BrushPenObjRecogMin), TSettingId(S::scGPNumericEdit_BrushPenObjRecogMax)})
        FModel.RunChangeHandlers(id);
}

// Runs the handlers on the values now in the model. The buttons are left out, since their handlers
// perform an action, and so is the enable switch; the sensor rows go through ApplySensorValues.
// The mesh mode stands last so that the zoom limits are already in the manager when MeshModeChange
// asks the host to restrict the zoom.
void TBrushPenGroup::ApplyAll() {
    for (TSettingId id :
         {S::FrBarSpinEdit_BrushPen_Smoothing, S::CheckBox_BrushPen_AllowIdleState, S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor,
          S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor_thin, S::FrBarSpinEdit_BrsuhPenEllipseNodeCount,
          S::FrBarSpinEdit_BrushPen_TexScale, S::FrBarSpinEdit_BrushPenEllipsePressure, S::FrBarSpinEdit_BrushPenEllipseHeight,
          S::FrBarSpinEdit_BrushPen_RenderMainMeshCount, S::CheckBox_BrushPen_RestrictZoom, S::FrBarSpinEdit_BrushPen_MaxPixelScale,
          S::FrBarSpinEdit_BrushPen_MinPixelScale, S::CheckBox_BrushPen_AutoSwitchSmallBrush,
          S::CheckBox_BrushPen_ControllingVirtualBrush, S::CheckBox_BrushPen_ScalingVirtualBrush,
          S::CheckBox_BrushPen_AnglePreference, S::FrBarSpinEdit_BrushPen_UpStateCountThres, S::CheckBox_BrushPen_DebugMT,
          S::CheckBox_BrushPenTouchDownDebug, S::CheckBox_BrushPen_AutoResetManipluation, S::ComboBox_BrushPen_FingerMode,
          S::ComboBox_BrushPenMeshMode})
        FModel.RunChangeHandlers(TSettingId(id));
    // Needed besides the mesh mode's handler, which returns before its own call when the library
    // is absent or Initialized isn't set.
    ShowGeometryPage();
}

void TBrushPenGroup::UpdateVisibility() {
    // The checkbox can show the group without the library, but can't hide it while the library is
    // present. Before Build there is nothing to show; Build calls this at its end.
    if (FGroup) FGroup->setVisible(LibraryPresent() || FModel.Bool(S::CheckBox_BrushPenPanelVisible));
}

// ---- the widgets ---------------------------------------------------------------------------------

QWidget* TBrushPenGroup::AddPage(QTabWidget* Tabs, const char* Name, const char* Title) {
    auto* page = new QWidget(Tabs);
    // The object name is a fixed key that is not translated: AttachSensorProfiles finds its page
    // by it. The title is what the user sees.
    page->setObjectName(Name);
    page->setAccessibleName(Tr(Title));
    // AddRows, AddButtons and AddLabels cast the page's layout to QVBoxLayout without a check, so
    // a page handed to them needs this kind of layout.
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(2, 4, 2, 2);
    l->setSpacing(2);
    Tabs->addTab(page, Tr(Title));
    return page;
}

TSettingsPanel* TBrushPenGroup::AddRows(QWidget* Page, std::vector<TSettingId> Rows) {
    std::vector<TRowView> views;
    for (TSettingId id : Rows) {
        // The name's prefix decides: rows named as one of the two numeric edits are given a spin
        // edit, the others get no view of their own here. A new numeric row has to follow the
        // naming.
        const std::string_view n = TSettingsModel::Def(id).Name;
        if (n.starts_with("FrBarSpinEdit") || n.starts_with("scGPNumericEdit"))
            views.push_back(TRowView(id, TRowWidget::rwSpinEdit));
    }
    auto* p = new TSettingsPanel(FModel, Rows, views, Page);
    for (TSettingId id : Rows) {
        QWidget* w = p->WidgetOf(id);
        if (!w) continue;
        const TSettingDef& d = TSettingsModel::Def(id);
        w->setObjectName(QString::fromUtf8(d.Name));
        // A name set by the panel stays. Otherwise the translated caption serves, and for an empty
        // caption the setting's own name, so that a screen reader has something to say.
        if (w->accessibleName().isEmpty()) w->setAccessibleName(*d.Caption ? Tr(d.Caption) : QString::fromUtf8(d.Name));
        if (qobject_cast<TFrBarSpinEdit*>(w)) w->setMinimumWidth(90);
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The width follows a minimum of eight characters and not the longest entry, so a long
            // translation doesn't widen the whole panel.
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(8);
        }
    }
    static_cast<QVBoxLayout*>(Page->layout())->addWidget(p);
    return p;
}

void TBrushPenGroup::AddButtons(QWidget* Page, std::vector<TSettingId> Buttons) {
    for (TSettingId id : Buttons) {
        const TSettingDef& d = TSettingsModel::Def(id);
        auto* b = new QPushButton(Tr(d.Caption), Page);
        b->setObjectName(QString::fromUtf8(d.Name));
        b->setAccessibleName(Tr(d.Caption));
        // The button holds no logic: the click goes through the model as a change of the button's
        // setting, and the handler subscribed in BindHandlers does the work.
        connect(b, &QPushButton::clicked, this, [this, id] { FModel.SetBool(id, true); });
        static_cast<QVBoxLayout*>(Page->layout())->addWidget(b);
    }
}

void TBrushPenGroup::AddLabels(QWidget* Page, std::vector<std::pair<const char*, const char*>> Labels) {
    for (const auto& [name, text] : Labels) {
        auto* l = new QLabel(Tr(text), Page);
        // The name is the key by which handlers find the label again, as EnabledChangeState does
        // for the DLL version and ResetAnglesClick for the tilt.
        l->setObjectName(name);
        l->setAccessibleName(Tr(text));
        static_cast<QVBoxLayout*>(Page->layout())->addWidget(l);
    }
}

TExPanel* TBrushPenGroup::Build(QScrollArea* AppMenu) {
    // A second call returns the existing group, whatever menu it is given. Without a menu or its
    // inner widget nothing is built, and the result is null until a later call succeeds.
    if (FGroup || !AppMenu || !AppMenu->widget()) return FGroup;
    auto* g = new TExPanel(Tr(N_("Brush Pen")), AppMenu->widget());
    g->setObjectName("scExPanel_BrushPen");
    g->setAccessibleName(Tr(N_("Brush Pen")));
    // Its visibility follows the device's library, not the user level.
    g->SetTag(-1);
    FGroup = g;
    auto* tabs = new TFitTabs(g->Client());
    tabs->setObjectName("PageControl_BrushPen");
    tabs->setAccessibleName(Tr(N_("Brush Pen")));
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    g->ClientLayout()->addWidget(tabs);
    TTabFit::Attach(tabs);

    // The main page with the two geometry pages, of which the mesh mode shows one.
    QWidget* main = AddPage(tabs, "TabSheet_BrushPen_Main", N_("Main"));
    AddRows(main, {S::scGPToggleSwitch_BrushPen_Enabled, S::ComboBox_BrushPenMeshMode, S::ComboBox_BrushPen_FingerMode,
                   S::FrBarSpinEdit_BrushPen_Smoothing, S::CheckBox_BrushPen_AllowIdleState});
    AddButtons(main, {S::Button_BrushPenDemoReady});
    AddLabels(main, {{"Label_BrushPen_DetectedType", N_("Type:")}, {"Label_BrushPen_EllipseSize", N_("TchSize:")}});
    // The geometry pages: only the one of the mesh mode shows (no tabs).
    auto* geometry = new QWidget(main);
    geometry->setObjectName("PageControl_BrushPen_Geometry");
    auto* gl = new QVBoxLayout(geometry);
    gl->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout*>(main->layout())->addWidget(geometry);
    auto page = [this, geometry, gl](const char* Name, const char* Title) {
        auto* p = new QWidget(geometry);
        p->setObjectName(Name);
        p->setAccessibleName(Tr(Title));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        gl->addWidget(p);
        // The order of the page calls is the index of the mesh mode, ellipse 0 and mesh 1, which
        // ShowGeometryPage relies on. A new page has to take the place its mode has in the combo
        // box.
        FGeometryPages.push_back(p);
        return p;
    };
    QWidget* ellipse = page("TabSheet_BrushPen_2DEllipse", N_("2D Ellipse"));
    AddRows(ellipse, {S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor, S::FrBarSpinEdit_BrsuhPen_2DEllipse_SizeFactor_thin,
                      S::FrBarSpinEdit_BrsuhPenEllipseNodeCount, S::FrBarSpinEdit_BrushPen_TexScale,
                      S::CheckBox_BrushPen_Auto_TexScale, S::FrBarSpinEdit_BrushPenEllipsePressure,
                      S::CheckBox_BrushPen_Auto_Pressure, S::FrBarSpinEdit_BrushPenEllipseHeight,
                      S::FrBarSpinEdit_BrushPen_RenderMainMeshCount, S::CheckBox_BrushPen_Ellipse_Visualize,
                      S::CheckBox_BrushPen_FillStrokeEnd});
    auto* restricted = new QWidget(ellipse);
    restricted->setObjectName("Panel_BrushPen_DevRestricted");
    auto* rl = new QVBoxLayout(restricted);
    rl->setContentsMargins(0, 0, 0, 0);
    // The three zoom rows sit in a box of their own so that MeshModeChange can enable or disable
    // them together.
    FDevRestricted = restricted;
    static_cast<QVBoxLayout*>(ellipse->layout())->addWidget(restricted);
    AddRows(restricted, {S::CheckBox_BrushPen_RestrictZoom, S::FrBarSpinEdit_BrushPen_MaxPixelScale,
                         S::FrBarSpinEdit_BrushPen_MinPixelScale});
    QWidget* mesh = page("PageControl_BrushPen_3DMesh", N_("3D Mesh"));
    AddRows(mesh, {S::CheckBox_BrushPen_AutoSwitchSmallBrush, S::CheckBox_BrushPen_ControllingVirtualBrush,
                   S::CheckBox_BrushPen_ScalingVirtualBrush, S::FrBarSpinEdit_BrushPenBrushScaleFactor,
                   S::CheckBox_BrushPen_AnglePreference});
    AddButtons(mesh, {S::Button_BrushPen_ResetAngles});
    AddLabels(mesh, {{"Label_BrushPen_DerivedTilt", N_("Tilt:")},
                     {"Label_BrushPen_InducedPressure", N_("Pressure:")},
                     {"Label_BrushPen_Turn", N_("Turn:")}});
    // The stretch takes the spare height, which keeps the rows together at the top of the page.
    static_cast<QVBoxLayout*>(main->layout())->addStretch(1);

    QWidget* sensor = AddPage(tabs, "TabSheet_BrushPen_Sensor", N_("Sensor"));
    AddRows(sensor, BrushPenSensorRows());
    AddButtons(sensor, {S::Button_BrushPen_GetThreshold});
    FMemo = new QPlainTextEdit(sensor);
    FMemo->setObjectName("Memo_BrushPenConsole");
    FMemo->setAccessibleName(Tr(N_("Sensor values")));
    FMemo->setReadOnly(true);
    // Room for six lines of text; GetThresholdClick writes four.
    FMemo->setFixedHeight(FMemo->fontMetrics().lineSpacing() * 6 + 14);
    // No stretch follows on this page: AttachSensorProfiles puts the profile frame under the memo
    // and adds the stretch after it.
    static_cast<QVBoxLayout*>(sensor->layout())->addWidget(FMemo);

    QWidget* ink = AddPage(tabs, "TabSheet_BrushPen_Ink", N_("Ink"));
    AddRows(ink, {S::FrameSlider_ConsumeRateWet, S::FrameSlider_ConsumeRateDry, S::FrBarSpinEdit_BrushPen_UpStateCountThres,
                  S::FrameSlider_BrushPen_FeibaiScale});
    static_cast<QVBoxLayout*>(ink->layout())->addStretch(1);

    QWidget* debug = AddPage(tabs, "TabSheet_BrushPen_debug", N_("Debug"));
    AddRows(debug, {S::CheckBox_BrushPen_DebugMT, S::CheckBox_BrushPenLoggingEnabled, S::CheckBox_BrushPenTouchDownDebug,
                    S::CheckBox_Debug_InkConsumption, S::CheckBox_BrushPen_AutoResetManipluation});
    AddButtons(debug, {S::Button_Toggle_Ellipse, S::Button_BrushPen_StartDLL, S::Button_BrushPen_StopDLL,
                       S::Button_ResetManipulator});
    AddLabels(debug, {{"Label_BrushPen_DLL_Version", N_("DLL version")}});
    static_cast<QVBoxLayout*>(debug->layout())->addStretch(1);

    // A stored number may lie outside the pages: with the four built here, 7 selects the last one,
    // index 3. This is done before the signal is connected, so the corrected number isn't written
    // back to the settings.
    tabs->setCurrentIndex(std::clamp(FModel.Int(S::PageControl_BrushPen), 0, tabs->count() - 1));
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int i) {
        // This test and the one in the subscription below end the circle between tab box and
        // model: whichever side changes first, the other follows once and then finds both equal.
        if (FModel.Int(S::PageControl_BrushPen) != i) FModel.SetInt(S::PageControl_BrushPen, i);
        // The new page can have another height, and TFitTabs reports it only when the layout asks
        // again.
        tabs->updateGeometry();
    });
    // The stored page comes back with the "_extra" file, after the group was made.
    FTokens.push_back(FModel.OnViewChange(S::PageControl_BrushPen, [this, tabs](TSettingId) {
        const int i = std::clamp(FModel.Int(S::PageControl_BrushPen), 0, tabs->count() - 1);
        if (tabs->currentIndex() != i) tabs->setCurrentIndex(i);
    }));
    // Set before the connection below is made, so that restoring the stored state doesn't store it
    // again.
    g->SetRolledUp(FModel.Bool(S::scExPanel_BrushPen));
    connect(g, &TExPanel::RolledUpChanged, this, [this](bool up) { FModel.SetBool(S::scExPanel_BrushPen, up); });
    ShowGeometryPage();
    MeshModeChange();

    // The menu's inner widget has to have a QVBoxLayout, as the cast isn't checked.
    auto* l = static_cast<QVBoxLayout*>(AppMenu->widget()->layout());
    // The group goes in front of the layout's last item: with five items it gets index 4. The
    // lower bound covers an empty layout, which would give -1.
    l->insertWidget(std::max(l->count() - 1, 0), g);
    g->hide();
    UpdateVisibility();
    return g;
}

void TBrushPenGroup::AttachSensorProfiles(TProfileManager& Manager) {
    // Build has to come first; without the group or its sensor page the call has no effect. Each
    // successful call adds another frame and stretch, so it should be made once.
    if (!FGroup) return;
    QWidget* sensor = FGroup->findChild<QWidget*>("TabSheet_BrushPen_Sensor");
    if (!sensor) return;
    auto* frame = new TFrameProfileManager(Manager, sensor);
    frame->setObjectName("BrushPenProfileManager");
    frame->SetCaptionTexts(N_("Profile"), N_("Brush Pen"));
    frame->SetQuickAccessEnabled(false);
    // As in AddRows, the box is sized by a minimum number of characters, here four, so that a long
    // profile name doesn't widen the panel.
    frame->CBProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    frame->CBProfile->setMinimumContentsLength(4);
    static_cast<QVBoxLayout*>(sensor->layout())->addWidget(frame);
    static_cast<QVBoxLayout*>(sensor->layout())->addStretch(1);
}

} // namespace lw
