#include "uGlobalPresetBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "uExPanel.h"
#include "uFormMain.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrameProfileManager.h"
#include "uGlobalPreset.h"
#include "uProfileSets.h"
#include "uSettingsModel.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Owns the storage for as long as the settings window lives; the manager lets go of it with it.
class TGlobalPresetHolder : public QObject {
public:
    TGlobalPresetHolder(TProfileManager& Manager, QObject* Parent)
        : QObject(Parent), Storage(GlobalPreset), FManager(&Manager) {}
    ~TGlobalPresetHolder() override {
        if (ProfileSets && FManager && FManager->Storage() == &Storage) FManager->SetStorage(nullptr);
        for (int t : Tokens)
            if (Model) Model->Unsubscribe(t);
    }
    TGlobalPresetStorage Storage;
    TSettingsModel* Model = nullptr;
    std::vector<int> Tokens;
    bool RestoredAtStart = false;

private:
    TProfileManager* FManager;
};

TGlobalPresetPartHost PartOn(std::function<TProfileManager*()> Manager) {
    TGlobalPresetPartHost h;
    h.CurrentName = [Manager] {
        TProfileManager* m = Manager();
        return m ? m->GetProfileName() : std::string();
    };
    h.Exists = [Manager](const std::string& Name) {
        TProfileManager* m = Manager();
        return m && m->FindProfile(Name) >= 0;
    };
    h.Select = [Manager](const std::string& Name) {
        if (TProfileManager* m = Manager()) m->SetCurrentProfile(Name);
    };
    return h;
}

} // namespace

void BindGlobalPresets(TFormMain& Main, TFormSettings& Settings, TSettingsModel& Model) {
    if (!ProfileSets || !ProfileSets->Bound("GlobalPreset")) return;
    TProfileManager& manager = ProfileSets->GlobalPresets();
    auto* holder = new TGlobalPresetHolder(manager, &Settings);
    holder->Model = &Model;
    TGlobalPresetStorage& storage = holder->Storage;
    auto kind = [](const char* Type) {
        return [Type]() -> TProfileManager* {
            TBoundProfileManager* b = ProfileSets ? ProfileSets->Bound(Type) : nullptr;
            return b ? b->Manager.get() : nullptr;
        };
    };
    QPointer<TFormSettings> s(&Settings);
    storage.Parts[gpColorLoading] = PartOn(kind("Colors"));
    storage.Parts[gpBrush] = PartOn(kind("Brush"));
    storage.Parts[gpPaperMat] = PartOn(kind("Paper"));
    storage.Parts[gpSFX] = PartOn(kind("SFX"));
    storage.Parts[gpColorPans] = PartOn([s]() -> TProfileManager* {
        auto* colors = s ? qobject_cast<TFrColors*>(s->Frame(mtColors)) : nullptr;
        return colors ? colors->PanSetProfileManager() : nullptr;
    });
    manager.SetStorage(&storage);
    manager.AutoSaveProfile = false;

    TGlobalPresetStorage* st = &storage;
    TProfileManager* m = &manager;
    manager.OnBeforeSaveButtonPress = [st, m] { st->RecordCurrentNames(m->GetProfileName()); };
    // The warning goes on the canvas; before the main window can show notices it waits for the loop.
    TMainWindow* w = &Main.Logic();
    auto notify = [w](const std::string& title, const std::string& text) {
        // At start-up the notices are bound a little after the presets are restored.
        auto show = std::make_shared<std::function<void(int)>>();
        *show = [w, title, text, weak = std::weak_ptr<std::function<void(int)>>(show)](int tries) {
            if (w->Host.ShowNotification) {
                w->Host.ShowNotification(title, text);
                return;
            }
            if (tries <= 0) return;
            QTimer::singleShot(200, [again = weak.lock(), tries] {
                if (again) (*again)(tries - 1);
            });
        };
        // The timer's lambda keeps the function alive while it waits.
        QTimer::singleShot(0, [show] { (*show)(50); });
    };
    manager.OnAfterProfileChange = [m, notify](int) {
        if (GlobalPreset.WarningPending) GlobalPreset.ShowWarningIfNeeded(m->GetProfileName(), notify);
    };

    // The switch is the stored "GlobalPresetManager.SwitchIsOn"; the stored value switched on at
    // start brings the last used global preset back.
    const TSettingId row = TSettingsCtl::GlobalPresetManager;
    GlobalPreset.Enabled = Model.Bool(row);
    holder->Tokens.push_back(Model.OnChange(row, [holder, st, m, s, &Model, row](TSettingId) {
        const bool on = Model.Bool(row);
        st->SwitchChange(on);
        if (on && s && !s->Initialized() && !holder->RestoredAtStart) {
            holder->RestoredAtStart = true;
            m->RestoreProfileLastUsed();
        }
    }));

    // The group on the application page, with the manager's frame in it.
    QScrollArea* box = Settings.ScrollBox_AppMenu();
    if (!box || !box->widget()) return;
    auto* frame = box->widget()->findChild<TFrameProfileManager*>("FrameProfileManager_GlobalPreset");
    if (!frame) {
        frame = new TFrameProfileManager(manager);
        frame->setObjectName("FrameProfileManager_GlobalPreset");
    }
    auto* group = new TExPanel(QString::fromUtf8(_("Global Preset")), box->widget());
    group->setObjectName("Panel_Global_Desktop_Profile");
    group->setAccessibleName(QString::fromUtf8(_("Global Preset")));
    // The group's caption names it; the frame's own would make the row wider than the panel.
    frame->SetShowCaption(false);
    frame->SetUseSwitch(true);
    frame->SetAutoSaveProfile(false);
    frame->SetQuickAccessEnabled(false);
    // Its row holds the switch and the Save button beside the list: the list gives way so the row
    // fits the docked panel.
    frame->CBProfile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    frame->CBProfile->setMinimumContentsLength(4);
    frame->BtnSave->setMinimumWidth(1); // below the style's 80 pixels when the row is tight
    frame->scGPSwitch->setAccessibleName(QString::fromUtf8(_("Apply the presets of a global preset")));
    frame->SetSwitchIsOn(Model.Bool(row));
    group->ClientLayout()->addWidget(frame);
    frame->show();
    const TSettingId rollUp = TSettingsCtl::Panel_Global_Desktop_Profile;
    group->SetRolledUp(Model.Bool(rollUp));
    QObject::connect(group, &TExPanel::RolledUpChanged, group,
                     [&Model, rollUp](bool up) { Model.SetBool(rollUp, up); });
    QPointer<TFrameProfileManager> f(frame);
    frame->OnSwitchChange = [f, &Model, row] {
        if (f && Model.Bool(row) != f->SwitchIsOn()) Model.SetBool(row, f->SwitchIsOn());
    };
    holder->Tokens.push_back(Model.OnViewChange(row, [f, &Model, row](TSettingId) {
        if (f && f->SwitchIsOn() != Model.Bool(row)) f->SetSwitchIsOn(Model.Bool(row));
    }));
    holder->Tokens.push_back(Model.OnViewChange(rollUp, [group, &Model, rollUp](TSettingId) {
        if (group->RolledUp() != Model.Bool(rollUp)) group->SetRolledUp(Model.Bool(rollUp));
    }));
    auto* l = static_cast<QVBoxLayout*>(box->widget()->layout());
    l->insertWidget(l->count() - 1, group);
    group->setVisible(Settings.BetaFeatures() > 2);
}

} // namespace lw
