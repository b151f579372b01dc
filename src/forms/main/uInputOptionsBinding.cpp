/*
 * Connects the pen-ID profiles and the brush-pen group of the settings window to the main window,
 * the brush and the panels. Each is created as a named child of the settings window, gets its host
 * filled with lambdas, and only then is attached to its profile manager or built. The named
 * children are how the lookup functions find them again later. Handlers test the objects they
 * reach at call time, because scene parts, devices and frames may be absent. Applying the
 * brush-pen values is a separate, later step.
 */
#include "uInputOptionsBinding.h"

#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushPen.h"
#include "uBrushPenEllipse.h"
#include "uBrushPenGroup.h"
#include "uBrushPose.h"
#include "uDebugPage.h"
#include "uExPanel.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrBrush.h"
#include "uFrColors.h"
#include "uFrameProfileManager.h"
#include "uInput.h"
#include "uMainScene.h"
#include "uMainWindow.h"
#include "uMainWindowHUD.h"
#include "uPenID.h"
#include "uPenIDProfiles.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"
#include "uTouchInput.h"
#include "uTranslate.h"
#include "uViewControl.h"

namespace lw {

namespace {

// The pen profiles live as long as the settings window; the switcher lets go of them with it.
class TPenIDProfilesHolder : public QObject {
public:
    // The mode is read through a lambda on each question, so a later change of MultiPenMode is
    // seen.
    TPenIDProfilesHolder(TSettingsModel& Model, TProfileManager& Manager, QObject* Parent)
        : QObject(Parent), Profiles(Model, [] { return PenIDSwitcher.MultiPenMode; }), FManager(&Manager) {}
    // Runs when the settings window deletes its children. The body runs before the Profiles member
    // is destroyed, so the manager and the switcher let go while it still exists.
    ~TPenIDProfilesHolder() override {
        // The manager is reached through ProfileSets, so without the sets the pointer may not be
        // used. If the switcher has meanwhile been given another manager, that one is left alone.
        // FManager is only compared here, not followed.
        if (!ProfileSets || PenIDSwitcher.PenIDProfileManager() != FManager) return;
        FManager->SetStorage(nullptr);
        PenIDSwitcher.Init(nullptr);
        PenIDSwitcher.OnApplyIDAssociation = nullptr;
        PenIDSwitcher.OnCreateIDAssociation = nullptr;
    }
    TPenIDProfiles Profiles;

private:
    // Not owned; kept to recognise the manager this holder was attached to.
    TProfileManager* FManager;
};

void BindPenIDProfiles(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    TBoundProfileManager* bound = ProfileSets ? ProfileSets->Bound("PenID") : nullptr;
    // With no PenID manager nothing is created, and PenIDProfilesOf keeps giving nullptr.
    if (!bound) return;
    TProfileManager& manager = *bound->Manager;
    // The settings window is the parent and deletes the holder.
    auto* holder = new TPenIDProfilesHolder(Model, manager, &Settings);
    holder->setObjectName("PenIDProfiles");
    TPenIDProfilesHost& h = holder->Profiles.Host;
    TMainWindow& w = Main.Logic();
    // The main window's logic is captured by reference and must outlive these handlers. The scene
    // objects are tested on each call, and a missing one reads as angle 0.
    h.BrushPitch = [&w] { return w.Scene.DCBrushPitch ? w.Scene.DCBrushPitch->PitchAngle() : 0.0f; };
    h.BrushRoll = [&w] { return w.Scene.DCBrushRoll ? w.Scene.DCBrushRoll->RollAngle() : 0.0f; };
    h.SetBrushPitchRoll = [&w](float pitch, float roll) {
        if (w.Scene.DCBrushPitch) w.Scene.DCBrushPitch->SetPitchAngle(pitch);
        if (w.Scene.DCBrushRoll) w.Scene.DCBrushRoll->SetRollAngle(roll);
    };
    h.StylusHasTilt = [] { return InputManager && InputManager->Stylus && InputManager->Stylus->GotTiltSupport(); };
    // A QPointer turns null when the window is destroyed, so a handler called after that answers 0
    // instead of following a dead pointer.
    QPointer<TFormSettings> s(&Settings);
    h.BrushTiltControl = [s] { return s ? int(s->BrushTiltControl()) : 0; };
    h.EasyWetnessLevel = [] { return BrushHead ? BrushHead->BrushLoading->MasterWetness().FEasyLevel : 0; };
    h.SetEasyWetnessLevel = [](int level) {
        if (BrushHead) BrushHead->BrushLoading->MasterWetness().SetEasyLevel(level);
    };
    h.AdjustmentMode = [] { return BrushHead ? int(BrushHead->PigmentAdjusterMode()) : 0; };
    h.SetAdjustmentMode = [](int mode) {
        if (BrushHead) BrushHead->SetPigmentAdjusterMode(static_cast<TPigmentAdjusterMode>(mode));
    };
    h.ApplyBrushPreset = [](const std::string& name) {
        // A negative index means the name is unknown; the current preset then stays as it is. The
        // colour handler does the same.
        if (ProfileSets && ProfileSets->Brush().FindProfile(name) >= 0) ProfileSets->Brush().ApplyIfFound(name, false, false);
    };
    h.ApplyColorPreset = [](const std::string& name) {
        if (ProfileSets && ProfileSets->Colors().FindProfile(name) >= 0) ProfileSets->Colors().ApplyIfFound(name, false, false);
    };
    manager.HintCaption = "PenID";
    // Attached only after the host is filled, so a handler called during the attachment is already
    // in place.
    holder->Profiles.Attach(manager, PenIDSwitcher);
    // The list under the group's values on the developer page, made with the page.
    if (TDebugPage* page = Settings.DebugGroups())
        page->OnBuilt.push_back([&manager](TDebugPage& p) {
            // Runs once the page is built, not now. The manager is captured by reference and must
            // still exist then; a page without this group gets no list.
            TExPanel* g = p.Group("scExPanel_Debug_PenID");
            if (!g) return;
            auto* frame = new TFrameProfileManager(manager, g->Client());
            frame->setObjectName("PenIDProfileManager");
            frame->SetCaptionTexts(N_("Profile"), N_("PenID"));
            frame->SetQuickAccessEnabled(false);
            // Sizes the box by the minimum length set below, about four characters, so a long
            // profile name does not widen the page.
            frame->CBProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            frame->CBProfile->setMinimumContentsLength(4);
            g->ClientLayout()->addWidget(frame);
        });
}

// Unlike the pen profiles, the group is created even without ProfileSets; only its sensor profiles
// are then left out.
void BindBrushPenGroup(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    TMainWindow& w = Main.Logic();
    auto* group = new TBrushPenGroup(Model, w.BrushPen.get(), &Settings);
    group->setObjectName("BrushPenGroup");
    TBrushPenGroupHost& h = group->Host;
    QPointer<TFormSettings> s(&Settings);
    h.SetTouchEllipseVisible = [&w](bool v) {
        if (w.Touch && w.Touch->DGL_TouchCursor) w.Touch->DGL_TouchCursor->Visible = v;
    };
    h.ToggleTouchEllipse = [&w] {
        // Flips the present state, so the result depends on what was last shown and not on a
        // stored setting.
        if (w.Touch && w.Touch->DGL_TouchCursor) w.Touch->DGL_TouchCursor->Visible = !w.Touch->DGL_TouchCursor->Visible;
    };
    h.SetEllipseVisualize = [&w](bool v) {
        if (w.BrushPenEllipse && w.BrushPenEllipse->Group()) w.BrushPenEllipse->Group()->Visible = v;
    };
    h.InitBrushPosture = [&w] {
        if (w.BrushPose) w.BrushPose->InitBrushPosture();
    };
    h.SetBrushOrientation = [&w](float pitch, float roll, float turn) {
        if (w.Host.SetBrushOrientation) w.Host.SetBrushOrientation(pitch, roll, turn);
    };
    h.CreateIcons = [&w](bool simple) {
        if (!w.HUD) return;
        // Takes a copy first, so the commands passed in do not change while the HUD replaces its
        // icons.
        const TIconCommands commands = w.HUD->Commands;
        w.HUD->CreateIcons(simple, commands);
    };
    // The zoom is held to the device's pixel scales only while the device runs: before that the
    // group's stored values come back at start, and a zoom step then would cost the first view its
    // fit to the window.
    h.RestrictZoom = [&w] {
        // All three conditions must hold: a pen device, running, with the restriction switched on.
        if (w.BrushPen && w.BrushPen->Enabled() && w.BrushPen->RestrictPixelScale) w.View.RestrictZoom();
    };
    h.PixelScaling = [&w] { return w.View.GetPixelScaling(); };
    h.ResetManipulation = [&w] {
        if (w.BrushPen && w.BrushPen->OnResetManipulation) w.BrushPen->OnResetManipulation();
    };
    h.ApplyBrushType = [s] {
        // Without the window or the brush frame the pointer is null and the call does nothing.
        if (auto* b = s ? qobject_cast<TFrBrush*>(s->Frame(mtBrush)) : nullptr) b->ApplyBrushType();
    };
    h.SetSimplePaintingMode = [s](bool on) {
        if (auto* c = s ? qobject_cast<TFrColors*>(s->Frame(mtColors)) : nullptr) c->SetWacomSimplePaintingMode(on);
    };
    h.DisableWetnessChangeHint = [&w] {
        if (w.HUD) w.HUD->BrushHint.DisabledWetnessChangeHint = true;
    };
    h.DeveloperLevel = [s] { return s && s->UserLevelDev(); };
    // Built after the handlers above are set, so the rows can use them from the start.
    group->Build(Settings.ScrollBox_AppMenu());
    if (TBoundProfileManager* b = ProfileSets ? ProfileSets->Bound("BrushPenSensor") : nullptr) {
        TProfileManager& m = *b->Manager;
        m.HintCaption = "Brush Pen";
        // The last used sensor profile comes back (and its six handlers run).
        m.AskForDefaultOnLoadingEmptySet = false;
        m.InitialRestoreProfiles(&group->SensorStorage(), nullptr, false, true);
        group->AttachSensorProfiles(m);
        // The manager was given the address of the group's sensor storage and must drop it when
        // the group dies. The signal comes from the QObject destructor, when the group's own
        // members are already gone, so the lambda captures nothing and looks the manager up again.
        QObject::connect(group, &QObject::destroyed, [] {
            if (ProfileSets)
                if (TBoundProfileManager* b = ProfileSets->Bound("BrushPenSensor")) b->Manager->SetStorage(nullptr);
        });
    }
}

} // namespace

void BindInputOptions(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    BindPenIDProfiles(Main, Settings, Model);
    BindBrushPenGroup(Main, Settings, Model);
}

TPenIDProfiles* PenIDProfilesOf(TFormSettings& Settings) {
    // The holder class has no Q_OBJECT, so it is found by name and cast statically. The cast is
    // right only as long as no other direct child of the window is called "PenIDProfiles".
    auto* holder = static_cast<TPenIDProfilesHolder*>(Settings.findChild<QObject*>("PenIDProfiles", Qt::FindDirectChildrenOnly));
    return holder ? &holder->Profiles : nullptr;
}

TBrushPenGroup* BrushPenGroupOf(TFormSettings& Settings) {
    return Settings.findChild<TBrushPenGroup*>("BrushPenGroup", Qt::FindDirectChildrenOnly);
}

void ApplyBrushPenGroup(TFormSettings& Settings) {
    // The group is missing until BindInputOptions has run, and this call then does nothing.
    TBrushPenGroup* group = BrushPenGroupOf(Settings);
    if (!group) return;
    // Set before ApplyAll so that the group already counts as initialised while its values go out.
    group->Initialized = true;
    group->ApplyAll();
    // The automatic texture scale takes the view's pixel scaling once the view exists.
    group->AutoTexScaleClick();
    group->UpdateVisibility();
}

} // namespace lw
