/*
 * Shows the oil-paint rows of the settings model in three tabs and keeps two of them equal while
 * they are linked. Controls edit the model, and the model's change handlers do the linking and
 * pass the oil switch to the host. Bind has to come before Init, which restores the stored state
 * and only then sets FInitialized. Until that flag is set the link rules rest and Finalize writes
 * nothing.
 */
#include "uFrOilPaint.h"

#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <optional>

#include "uConsole.h"
#include "uExPanel.h"
#include "uFormDockable.h"
#include "uFrameProfileManager.h"
#include "uIniFile.h"
#include "uQtTranslate.h"
#include "uSettingsPanel.h"
#include "uTabFit.h"
#include "uTranslate.h"

namespace lw {

using O = TOilPaintCtl;

namespace {
constexpr const char* kSection = "FrOilPaint";
constexpr const char* kCasualSection = "FrOilPaint_extra";
} // namespace

TFrOilPaint::TFrOilPaint(TSettingsModel* Model) : TToolFrame("FrOilPaint", "Oil Paint"), FModel(Model) {
    // Without a model no controls are made and FPanels stays empty, so Control returns null and
    // the mode getters return 0.
    if (!FModel) return;
    scExPanel_Debug_OilPaint = new TExPanel(Tr("Oil Paint (Exp)"), ScrollContent());
    scExPanel_Debug_OilPaint->setObjectName("scExPanel_Debug_OilPaint");
    scExPanel_Debug_OilPaint->setAccessibleName(Tr("Oil Paint (Exp)"));
    auto* l = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    // Goes in front of the layout's last item, which stays at the end.
    l->insertWidget(l->count() - 1, scExPanel_Debug_OilPaint);
    scGPPageControl_OilPaint = new QTabWidget;
    scGPPageControl_OilPaint->setObjectName("scGPPageControl_OilPaint");
    scGPPageControl_OilPaint->setAccessibleName(Tr("Oil Paint (Exp)"));
    scExPanel_Debug_OilPaint->ClientLayout()->addWidget(scGPPageControl_OilPaint);
    TTabFit::Attach(scGPPageControl_OilPaint);
    AddTab(N_("Main"), {O::scGPToggleSwitch_OilPaint, O::ComboBox_OilPaint_Mode, O::ComboBox_Debug_Mode,
                        O::scGPToggleSwitch_BrushTexScale, O::FrBarSpinEdit_FootprintScale_x,
                        O::FrBarSpinEdit_FootprintScale_y});
    AddTab(N_("HF"),
           {O::FrBarSpinEdit_Vz, O::FrBarSpinEdit_BumpMapDelta, O::scCheckBox_OilPaint_Sample_Linked,
            O::FrBarSpinEdit_SampleSmoothDelta, O::FrBarSpinEdit_Sample_Center_Weight, O::FrBarSpinEdit_Diag,
            O::ComboBox_RidgeMode, O::FrBarSpinEdit_Ridge_Remap, O::FrBarSpinEdit_Remap2});
    AddTab(N_("Shading"), {O::FrBarSpinEdit_Diffuse, O::FrBarSpinEdit_Specular, O::FrBarSpinEdit_Shininess,
                           O::FrBarSpinEdit_Lx, O::FrBarSpinEdit_Ly, O::FrBarSpinEdit_Lz, O::FrBarSpinEdit_Ex,
                           O::FrBarSpinEdit_Ey, O::FrBarSpinEdit_Ez});

    // The handlers below capture this, so each token is kept and the destructor unsubscribes it;
    // the model must still exist then.
    TSettingsModel& m = *FModel;
    // The delta's link step also runs on the sample delta and the centre weight.
    for (TSettingId id :
         {TSettingId(O::FrBarSpinEdit_BumpMapDelta), TSettingId(O::FrBarSpinEdit_SampleSmoothDelta),
          TSettingId(O::FrBarSpinEdit_Sample_Center_Weight)})
        FTokens.push_back(m.OnChange(id, [this](TSettingId) { LinkFromDelta(); }));
    FTokens.push_back(m.OnChange(O::FrBarSpinEdit_Vz, [this](TSettingId) { LinkFromVz(); }));
    for (TSettingId id :
         {TSettingId(O::scGPToggleSwitch_OilPaint), TSettingId(O::scGPToggleSwitch_BrushTexScale)})
        FTokens.push_back(m.OnChange(id, [this](TSettingId) { ApplyOilMode(); }));
}

TFrOilPaint::~TFrOilPaint() {
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
}

QWidget* TFrOilPaint::AddTab(const char* Caption, std::initializer_list<TSettingId> Rows) {
    std::vector<TSettingId> rows(Rows);
    std::vector<TRowView> views;
    // Float rows are shown as spin editors; the other kinds get the view TSettingsPanel picks for
    // them.
    for (TSettingId id : rows)
        if (TSettingsModel::Def(id).Kind == TSettingKind::skFloat)
            views.emplace_back(id, TRowWidget::rwSpinEdit);
    auto* panel = new TSettingsPanel(*FModel, rows, views, scGPPageControl_OilPaint);
    panel->setAccessibleName(Tr(Caption));
    scGPPageControl_OilPaint->addTab(panel, Tr(Caption));
    FPanels.push_back(panel);
    return panel;
}

QWidget* TFrOilPaint::Control(TSettingId Id) const {
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(Id)) return w;
    return nullptr;
}

void TFrOilPaint::LinkFromDelta() {
    // RestoreState may write both linked rows. Without the FInitialized test the first one written
    // could overwrite its partner before the stored value of that one arrived. Switching the link
    // on copies nothing by itself; the next change of a watched row does.
    if (!FInitialized || !FModel->Bool(O::scCheckBox_OilPaint_Sample_Linked)) return;
    FModel->SetFloat(O::FrBarSpinEdit_Vz, FModel->Float(O::FrBarSpinEdit_BumpMapDelta));
}

void TFrOilPaint::LinkFromVz() {
    if (!FInitialized || !FModel->Bool(O::scCheckBox_OilPaint_Sample_Linked)) return;
    FModel->SetFloat(O::FrBarSpinEdit_BumpMapDelta, FModel->Float(O::FrBarSpinEdit_Vz));
}

void TFrOilPaint::ApplyOilMode() {
    // Runs for either of the two switches, but it is the oil switch's state that is passed on. It
    // does not wait for Init, so a restored switch can reach the host too.
    if (Host.SetOilPaintMode) Host.SetOilPaintMode(FModel->Bool(O::scGPToggleSwitch_OilPaint));
}

int TFrOilPaint::Mode() const {
    return FModel ? FModel->Index(O::ComboBox_OilPaint_Mode) : 0;
}

int TFrOilPaint::DebugMode() const {
    return FModel ? FModel->Index(O::ComboBox_Debug_Mode) : 0;
}

void TFrOilPaint::Bind(TPanelStorage* PageStorage, TIniFile* CasualIni) {
    // Both pointers are borrowed and used again in Finalize, so they must live until then. Either
    // may be null, and its half of the state is then skipped.
    FPageStorage = PageStorage;
    FCasualIni = CasualIni;
}

bool TFrOilPaint::Init(int aBetaFeature, float Scale) {
    Count("Init");
    SetDPIScale(Scale);
    FBetaFeature = aBetaFeature > 0;
    if (!FModel) return true;
    RestoreState();
    FInitialized = true;
    return true;
}

void TFrOilPaint::MyOnAfterShow() {
    Count("MyOnAfterShow");
    // A scroll bar clamps to its current range, so the position set during Init may have been cut
    // short before the page was laid out. The first showing sets it again; later ones leave the
    // user's position alone.
    if (FAfterShowDone) return;
    FAfterShowDone = true;
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrOilPaint::MyOnRollUp() {
    Count("MyOnRollUp");
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrOilPaint::UpdateTranslation() {
    if (TFrameProfileManager* f = ProfileManager()) f->UpdateTranslation();
}

void TFrOilPaint::RestoreState() {
    if (FCasualIni) {
        TSettingValues values;
        // The model's own Save supplies the key names. Keys missing from the file are left out of
        // the map, so nothing is passed to Restore for them.
        for (const auto& [k, v] : FModel->Save(TSettingOwner::soOilPaint, TSettingStore::stExtra))
            if (FCasualIni->ValueExists(kCasualSection, k))
                values[k] = FCasualIni->ReadString(kCasualSection, k, v);
        const TRestoreReport report =
            FModel->Restore(TSettingOwner::soOilPaint, TSettingStore::stExtra, values);
        if (Console)
            for (const std::string& e : report.Errors)
                Console->Display("FrOilPaint: " + e, 1);
    }
    if (FPageStorage) {
        auto read = [this](const std::string& key) -> std::optional<std::string> {
            // Tells a missing key from an empty value, so a missing one leaves the default in
            // place.
            if (!FPageStorage->ValueExists(kSection, key)) return std::nullopt;
            return FPageStorage->ReadString(kSection, key, "");
        };
        if (auto t = read("ScrollPos")) FSavedScrollPos = std::atoi(t->c_str());
        // At least one row is kept: atoi gives 0 for text that is no number, and max turns that
        // into 1.
        if (auto t = read("ProfileManagerHeight"))
            if (TFrameProfileManager* f = ProfileManager())
                f->QuickAccessRowCountLastValue = std::max(1, std::atoi(t->c_str()));
        ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    }
}

void TFrOilPaint::SaveState() {
    if (FCasualIni)
        for (const auto& [k, v] : FModel->Save(TSettingOwner::soOilPaint, TSettingStore::stExtra))
            FCasualIni->WriteString(kCasualSection, k, v);
    if (FPageStorage) {
        FPageStorage->WriteString(kSection, "ScrollPos",
                                  std::to_string(ScrollBox()->verticalScrollBar()->value()));
        if (TFrameProfileManager* f = ProfileManager())
            FPageStorage->WriteString(kSection, "ProfileManagerHeight",
                                      std::to_string(f->QuickAccessRowCount()));
    }
}

void TFrOilPaint::Finalize() {
    // A page that was never initialized holds defaults, and saving those would overwrite the
    // stored values.
    if (FModel && FInitialized) SaveState();
}

} // namespace lw
