#include "uFormSettingsStorages.h"

#include "uFormUtils.h"

#include <QGuiApplication>
#include <QComboBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "uConsole.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFrPaperOp.h"
#include "uPrompter.h"
#include "uSettingsModel.h"
#include "uSettingsPersistence.h"

namespace lw {

namespace {

struct TWindowStorages {
    TWindowStorages(TSettingsModel& Model, const std::filesystem::path& Folder)
        : Model(Model), Persistence(Model, Folder), Placement(Persistence.MainIni()), Casual(Persistence.CasualIni()) {
        Casual.TranslatePropertyName = [](const std::string& Key) { return Key; };
    }
    // The handlers below reach the window; they go with the storages, so the model outlives both.
    ~TWindowStorages() {
        for (int t : Tokens)
            Model.Unsubscribe(t);
    }
    TSettingsModel& Model;
    std::vector<int> Tokens;
    TSettingsPersistence Persistence;
    TPanelStorage Placement;
    TPanelStorage Casual;
};

} // namespace

void BringOntoScreens(QWidget& Window) {
    // Whole, not merely partly: a place stored at another scale or on a larger desktop would leave
    // a title bar or most of a window beyond the screen's edge.
    KeepWholeOnWorkArea(&Window);
}

std::shared_ptr<void> BindSettingsWindowStorages(TFormSettings& Form, TSettingsModel& Model,
                                                 const std::filesystem::path& ConfigFolder) {
    auto s = std::make_shared<TWindowStorages>(Model, ConfigFolder);
    TSettingsPersistence& p = s->Persistence;
    TFormSettings* f = &Form;
    Form.Storages.Placement = &s->Placement;
    Form.Storages.Casual = &s->Casual;
    Form.Storages.CasualIni = &s->Persistence.CasualIni();
    Form.Storages.MainIni = &s->Persistence.MainIni();
    p.OnRestorePlacement = [f] {
        f->RestorePlacement();
        BringOntoScreens(*f);
    };
    p.IsDeveloperLevel = [f] { return f->UserLevelDev(); };
    // The layers page keeps its own values in a section of the main file.
    p.RegisterPageStorage(TSettingOwner::soLayers, "FrLayers");
    p.RegisterPageStorage(TSettingOwner::soPaperOp, "FrPaperOp");
    p.OnRestoreError = [](const std::string& text) {
        TMessageRequest r;
        r.Kind = TMsgKind::mkError;
        r.Caption = "Lumiwash";
        r.Text = text;
        r.Buttons = {StandardButton(mrOk)};
        Prompter().MessageBox(r);
    };
    // The storages run the restores themselves (placement, main, casual, each guarded).
    Form.Storages.RestorePlacement = [f, s] { s->Persistence.RestoreAll(f->SettingsFileExistedAtStart); };
    Form.Storages.RestoreMain = nullptr;
    Form.Storages.RestoreCasual = nullptr;
    Form.Storages.Save = [s] { s->Persistence.SaveAll(); };
    Form.Storages.StopWriting = [s] { s->Persistence.StopWriting(); };
    Form.Storages.LoadLanguage = [ConfigFolder] { return TSettingsPersistence::LoadLanguageToINIFile(ConfigFolder); };
    Form.Storages.SaveLanguage = [ConfigFolder](int index) {
        TSettingsPersistence::SaveLanguageToINIFile(ConfigFolder, index);
    };

    for (int t = mtPaperMat; t <= mtOilPaint; ++t)
        if (TToolHost* h = Form.MainTabInfo(TMainTabs(t)))
            h->OnBeforeUnDock = [](TFormDockable& Host) { BringOntoScreens(Host); };
    for (auto& [name, handler] : Form.WindowHandlers())
        p.RegisterWindowHandler(name, handler);
    // The separated windows' menu items and the active page are rows: the window keeps them as the
    // user changes them, and their change handlers (a restore, the after-restore sequence) apply them.
    const char* items[ToolTabCount] = {"PaperMaterial1", "PaperOperation1", "Layers1", "Brush1",
                                       "Colors1",        "SFX1",            "OilPaint1"};
    std::array<std::optional<TSettingId>, ToolTabCount> rows{};
    for (int i = 0; i < ToolTabCount; ++i) {
        rows[i] = Model.Find(TSettingOwner::soSettings, items[i]);
        if (!rows[i]) continue;
        const TSettingId r = *rows[i];
        const TMainTabs tab = static_cast<TMainTabs>(i);
        s->Tokens.push_back(
            Model.OnChange(r, [f, &Model, r, tab](TSettingId) { f->SetSeparateTabs(tab, Model.Bool(r)); }));
    }
    Form.OnSeparateTabsChange = [&Model, rows](TMainTabs tab, bool on) {
        if (rows[tab]) Model.SetValueSilently(*rows[tab], on ? 1.0 : 0.0);
    };
    if (const std::optional<TSettingId> page = Model.Find(TSettingOwner::soSettings, "PageControlMain")) {
        const TSettingId r = *page;
        s->Tokens.push_back(Model.OnChange(r, [f, &Model, r](TSettingId) {
            const int i = Model.Index(r);
            if (i >= 0 && i < 6) f->RestoreMainTabIndex(i);
            f->PageControlMainChange();
        }));
        Form.OnMainPageChange = [&Model, r](int i) {
            if (i >= 0 && i <= Model.Max(r)) Model.SetValueSilently(r, i);
        };
    }
    TNamedValueHandler mainTab;
    mainTab.OnSave = [f]() -> std::optional<double> { return f->MainTabIndex(); };
    mainTab.OnRestore = [f](double v) {
        const int i = static_cast<int>(v);
        if (i >= 0 && i < 6) f->RestoreMainTabIndex(i);
    };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "MainTabIndex", mainTab);
    // The geometric drawing aid's ruler angle (radians); one that is no number restores as 0.
    TNamedValueHandler aidAngle;
    aidAngle.OnSave = [f]() -> std::optional<double> {
        if (!f->AppMenu || !f->AppMenu->Host.GeometricAidAngle) return std::nullopt;
        return f->AppMenu->Host.GeometricAidAngle();
    };
    aidAngle.OnRestore = [f](double v) {
        if (f->AppMenu && f->AppMenu->Host.SetGeometricAidAngle)
            f->AppMenu->Host.SetGeometricAidAngle(std::isfinite(v) ? static_cast<float>(v) : 0.0f);
    };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "GeometricAidAngle", aidAngle);
    // The paper's size display in pixels or in units of 64, kept by the paper-operations page.
    TNamedValueHandler rawUnit;
    rawUnit.OnSave = [f]() -> std::optional<double> {
        auto* page = qobject_cast<TFrPaperOp*>(f->Frame(mtPaperOp));
        return page ? std::optional<double>(page->RawUnit() ? 1.0 : 0.0) : std::nullopt;
    };
    rawUnit.OnRestore = [f](double v) {
        if (auto* page = qobject_cast<TFrPaperOp*>(f->Frame(mtPaperOp))) page->SetRawUnit(v != 0.0);
    };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "rawUnit", rawUnit);
    // The brush display combo is kept as the stored value "BrushShader" (its item index).
    TNamedValueHandler brushShader;
    const TSettingId visual = TSettingsCtl::ComboBoxEx_Brush_Visual;
    brushShader.OnSave = [&Model, visual]() -> std::optional<double> { return std::max(0, Model.Index(visual)); };
    brushShader.OnRestore = [&Model, visual](double v) {
        const int i = static_cast<int>(v);
        if (i >= Model.Min(visual) && i <= Model.Max(visual)) Model.SetIndex(visual, i);
    };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "BrushShader", brushShader);
    // The user-mode combo's index (the developer level is never offered at a start, so never kept):
    // a restore selects it, and the combo's change handler applies the level.
    TNamedValueHandler userMode;
    userMode.OnSave = [f]() -> std::optional<double> { return std::max(0, f->ComboBox_User_Mode()->currentIndex()); };
    userMode.OnRestore = [f](double v) { f->SelectUserModeIndex(static_cast<int>(v)); };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "UserMode", userMode);
    // The brush tilt's source, the brush-tilt combo's index.
    TNamedValueHandler tilt;
    tilt.OnSave = [f]() -> std::optional<double> { return static_cast<int>(f->BrushTiltControl()); };
    tilt.OnRestore = [f](double v) {
        const int i = static_cast<int>(v);
        if (i >= tcStylus && i <= tcJoystick) f->SetBrushTiltControl(static_cast<TBrushTiltControl>(i));
    };
    p.RegisterNamedValue(TSettingsStorage::ssMain, "BrushTiltControlMode", tilt);
    // The update buttons' server choice: the App Menu's button row, which the start page's button
    // follows.
    TNamedValueHandler updateServer;
    updateServer.OnSave = [&Model]() -> std::optional<double> {
        return Model.Int(TSettingsCtl::FrameUpdateButton);
    };
    updateServer.OnRestore = [&Model](double v) {
        Model.SetInt(TSettingsCtl::FrameUpdateButton, std::clamp(static_cast<int>(v), 0, 1));
    };
    p.RegisterNamedValue(TSettingsStorage::ssCasual, "UpdateServerOption", updateServer);
    return s;
}

} // namespace lw
