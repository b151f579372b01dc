// The settings window's user levels: the user-mode and beta combos at the top of the application
// page, the application of a level to the window and its panels, the beta level, and the developer
// mode that a code typed into the brush-tilt combo opens.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "uBrushHead.h"
#include "uChromeTabs.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormRecorder.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFrBrush.h"
#include "uFrPaperOp.h"
#include "uFrameImageSlider.h"
#include "uPrompter.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"
#include "uTranslate.h"
#include "uQtTranslate.h"

namespace lw {

namespace {

template <class F, class... A>
void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

template <class R, class F>
R Ask(const F& f, R fallback) {
    return f ? f() : fallback;
}

constexpr int AppMenuPage = 5;
constexpr int DebugPage = 6;
// The access code of the developer mode.
constexpr const char* DevAccessCode = "qzv";
// The user levels' names in the console.
constexpr const char* LevelNames[4] = {"Nor", "Adv", "Precise", "Dev"};

// The Tag rule on one window's own groups and pages: shown exactly when the level reaches the
// Tag; a negative Tag or 10 leaves a component alone; a page control tagged 100 keeps its tabs.
void ApplyTagRule(QWidget* Root, int Level) {
    if (!Root) return;
    auto tagOf = [](const QObject* o) {
        if (auto* p = qobject_cast<const TExPanel*>(o)) return p->Tag();
        const QVariant t = o->property("Tag");
        return t.isValid() ? t.toInt() : -1;
    };
    auto governed = [](int Tag) { return Tag >= 0 && Tag != 10; };
    for (TExPanel* p : Root->findChildren<TExPanel*>())
        if (governed(p->Tag())) p->setVisible(p->Tag() <= Level);
    for (QWidget* w : Root->findChildren<QWidget*>()) {
        // Page controls carry a Tag for their pages' sake; they themselves stay.
        if (qobject_cast<TExPanel*>(w) || qobject_cast<QTabWidget*>(w)) continue;
        const QVariant t = w->property("Tag");
        if (!t.isValid() || !governed(t.toInt())) continue;
        // A tab sheet: its tab; any other panel: itself.
        QTabWidget* tabs = w->parentWidget() && w->parentWidget()->parentWidget()
                               ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget())
                               : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) {
            if (tagOf(tabs) == 100) continue;
            tabs->setTabVisible(tabs->indexOf(w), t.toInt() <= Level);
        } else {
            w->setVisible(t.toInt() <= Level);
        }
    }
}

} // namespace

// ---- the combos ----------------------------------------------------------------------------------------

void TFormSettings::CreateUserLevelControls() {
    auto* row = new QWidget(FScrollBoxAppMenu->widget());
    row->setObjectName("Panel_UserMode");
    auto* l = new QGridLayout(row);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(2);
    auto* label = new QLabel(Tr("User Mode"), row);
    label->setObjectName("Label_User_Mode");
    FComboUserMode = new QComboBox(row);
    FComboUserMode->setObjectName("ComboBox_User_Mode");
    FComboUserMode->setToolTip(Tr("User Mode"));
    FComboUserMode->setAccessibleName(Tr("User Mode"));
    label->setBuddy(FComboUserMode);
    FComboBetaLevel = new QComboBox(row);
    FComboBetaLevel->setObjectName("ComboBox_Beta_Level");
    FComboBetaLevel->setToolTip(Tr("Options for showing beta features"));
    FComboBetaLevel->setAccessibleName(Tr("Options for showing beta features"));
    for (QComboBox* c : {FComboUserMode, FComboBetaLevel}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(3);
    }
    // The beta combo under the user mode's.
    l->addWidget(label, 0, 0);
    l->addWidget(FComboUserMode, 0, 1);
    l->addWidget(FComboBetaLevel, 1, 1);
    l->setColumnStretch(1, 1);
    static_cast<QVBoxLayout*>(FScrollBoxAppMenu->widget()->layout())->insertWidget(0, row);

    RefillUserModeCombo();
    // Every pick counts, also of the item shown (at the developer level the combo shows the level before).
    connect(FComboUserMode, &QComboBox::activated, this, [this] { ComboBox_User_ModeChange(); });
    // Until a level is applied the combo offers "No Beta" and two levels.
    {
        const QSignalBlocker b(FComboBetaLevel);
        FComboBetaLevel->addItem(Tr("No Beta"));
        for (int i = 1; i <= 2; ++i)
            FComboBetaLevel->addItem(Tr("Beta level") + " " + QString::number(i));
    }
    if (FModel) {
        const TSettingId beta = TSettingsCtl::ComboBox_Beta_Level;
        FModel->SetRange(beta, 0, 2);
        BindSetting(*FModel, beta, FComboBetaLevel);
        FModelTokens.push_back(FModel->OnChange(beta, [this](TSettingId) { ComboBox_Beta_LevelChange(); }));
    } else {
        connect(FComboBetaLevel, &QComboBox::activated, this, [this] { ComboBox_Beta_LevelChange(); });
    }
}

void TFormSettings::RefillUserModeCombo() {
    FUpdatingUserModeCombobox = true;
    const int index = FComboUserMode->currentIndex();
    FComboUserMode->clear();
    for (const char* item : {N_("Normal"), N_("Advanced"), N_("Precise")})
        FComboUserMode->addItem(Tr(item));
    if (FDevModeEnabled) FComboUserMode->addItem("Developer");
    FComboUserMode->setCurrentIndex(index);
    if (FComboUserMode->currentIndex() < 0) FComboUserMode->setCurrentIndex(0);
    FUpdatingUserModeCombobox = false;
}

void TFormSettings::ComboBox_User_ModeChange() {
    if (FUpdatingUserModeCombobox) return;
    const int index = std::max(0, FComboUserMode->currentIndex());
    const int previous = FUserLevel;
    SetUserLevel(index);
    if (FUserLevel == previous) return;
    // The paper's size display follows the level (the largest size offered depends on it).
    if (auto* paperOp = qobject_cast<TFrPaperOp*>(FFrames[mtPaperOp]))
        if (const TPaintSimDimensons* dims = paperOp->Host.PaperDims ? paperOp->Host.PaperDims() : nullptr)
            paperOp->UpdatePaperDimensonsDisplay(*dims, false);
}

void TFormSettings::SelectUserModeIndex(int Index) {
    if (Index < 0 || Index >= FComboUserMode->count()) return;
    FComboUserMode->setCurrentIndex(Index);
    ComboBox_User_ModeChange();
}

void TFormSettings::SetDevModeEnabled(bool V) {
    FDevModeEnabled = V;
    RefillUserModeCombo();
}

void TFormSettings::SetUserLevelAtLeastAdvanced() {
    SelectUserModeIndex(std::max(FUserLevel, 1));
}

bool TFormSettings::FormKeyPress(QWidget* Focused, const QString& Text) {
    if (Text != "~" || !Focused || Focused != FComboBrushTilt) return false;
    TInputRequest r;
    r.Caption = "?";
    r.Prompt = "?";
    const TInputResult answer = Prompter().InputBox(r);
    if (!answer.Accepted || answer.Value != DevAccessCode) return true;
    // The combo keeps showing the level chosen before, so the stored "UserMode" keeps it too.
    SetDevModeEnabled(true);
    SetUserLevel(FComboUserMode->count() - 1);
    return true;
}

// ---- the level -----------------------------------------------------------------------------------------

void TFormSettings::SetUserLevel(int Level) {
    Level = std::clamp(Level, 0, 3);
    if (Level == FUserLevel) return;
    ApplyUserLevel(Level);
}

void TFormSettings::ApplyUserLevel(int Level) {
    FUserLevel = std::clamp(Level, 0, 3);
    const bool dev = FUserLevel >= 3;
    if (Console) Console->InDebugMode = dev;
    // The beta levels offered: 3 at the developer level, 2 at advanced and precise, 1 at normal.
    RefillBetaCombo(dev ? 3 : FUserLevel > 0 ? 2 : 1);
    if (dev) ComboBox_Beta_LevelChange();

    const bool pagesShown = !FPageControlMain->isHidden();
    FPageControlMain->hide();
    // The window's own groups and pages, then the tool panels.
    ApplyTagRule(FScrollBoxAppMenu->widget(), FUserLevel);
    ApplyTagRule(FScrollBoxDebug->widget(), FUserLevel);
    ApplyTagRule(SystemSettingsTagRoot, FUserLevel);
    for (TMainTabs t : {mtBrush, mtColors, mtPaperMat, mtPaperOp, mtLayers})
        if (FFrames[t]) FFrames[t]->SetUserLevel(FUserLevel);
    ApplyPageVisibility();
    UpdateTouchTabVisibility();
    if (AppMenu) AppMenu->SetUserLevel(FUserLevel);
    // The recorder window's editing rows from the advanced level up.
    SetFormRecorderAdvancedMode(FUserLevel >= 1);

    if (!dev && FModel) {
        // Below the developer level the developer's switches are off.
        FModel->SetBool(TSettingsCtl::CheckBox_singleFrameProgress, false);
        for (TSettingId id : {TSettingId(TSettingsCtl::CheckBox_Debug_Skeleton),
                              TSettingId(TSettingsCtl::CheckBox_Debug_Link)}) {
            FModel->SetValueSilently(id, 0);
            FModel->RunChangeHandlers(id);
        }
        FModel->RunChangeHandlers(TSettingsCtl::CheckBox_Brush_AutoHide);
    }
    // The debug texture planes: in place at the developer level while a channel shows.
    if (!dev)
        Run(Host.SetDebugPlaneHidingPosition, true);
    else if (FModel && FModel->Index(TSettingsCtl::ComboBox_Debug_Texture_Show_Channel) != 6)
        Run(Host.SetDebugPlaneHidingPosition, false);
    Run(Host.ShowDebugConsole, dev || CompatibilityMode);
    // The image sliders show their spin edits from the precise level up.
    for (TMainTabs t : {mtPaperMat, mtLayers, mtPaperOp, mtBrush, mtColors})
        if (FFrames[t])
            for (TFrameImageSlider* s : FFrames[t]->findChildren<TFrameImageSlider*>())
                s->SetUseSpinEdit(FUserLevel >= 2);
    SetDebugTabVisible(dev);
    Run(Host.SetMainUserLevel, FUserLevel);
    if (AppMenu) AppMenu->SetBetaFeatures(FBetaFeatures);
    // Below the developer level the view may not stay zoomed in past the ordinary limit.
    if (!dev && Ask(Host.ViewBeyondZoomInLimit, false) && AppMenu)
        if (QToolButton* reset = AppMenu->Button("Button_View_Reset"); reset && reset->isEnabled()) reset->click();
    UpdatePanelsForMode();
    if (FUseChromeTabs) ChromeTabsResize();
    RereshPaperOperationPage();
    if (pagesShown) FPageControlMain->show();
    ChromeTabsResize();
    if (Console) Console->Display(std::string("UserLevel = ") + LevelNames[FUserLevel], 3);
    FUpdatedUserLevelAtLeastOnce = true;
}

void TFormSettings::RereshPaperOperationPage() {
    // Showing the paper-operations page once lays it out for the groups just shown or hidden.
    const QSignalBlocker b(FPageControlMain);
    const int active = FPageControlMain->currentIndex();
    FPageControlMain->setCurrentIndex(AppMenuPage);
    FPageControlMain->setCurrentIndex(mtPaperOp);
    FPageControlMain->setCurrentIndex(active);
}

void TFormSettings::SetDebugTabVisible(bool V) {
    FDebugTabVisible = V;
    FChromeTabs->setTabVisible(DebugPage, V);
    if (!FUseChromeTabs) FPageControlMain->setTabVisible(DebugPage, V);
    ChromeTabsResize();
    // The strip lays its tabs out again for the tab count (its tab width depends on it).
    FChromeTabs->setElideMode(FChromeTabs->elideMode());
}

// ---- the beta level ------------------------------------------------------------------------------------

void TFormSettings::RefillBetaCombo(int Levels) {
    const int previous = std::max(0, FModel ? FModel->Index(TSettingsCtl::ComboBox_Beta_Level)
                                            : FComboBetaLevel->currentIndex());
    {
        const QSignalBlocker b(FComboBetaLevel);
        FComboBetaLevel->clear();
        FComboBetaLevel->addItem(Tr("No Beta"));
        for (int i = 1; i <= Levels; ++i)
            FComboBetaLevel->addItem(Tr("Beta level") + " " + QString::number(i));
    }
    const int index = std::min(previous, Levels);
    if (FModel) {
        // The row takes the items offered: a stored index beyond them is not restored.
        const TSettingId beta = TSettingsCtl::ComboBox_Beta_Level;
        FModel->SetRange(beta, 0, TSettingsModel::Def(beta).Max);
        FModel->SetValueSilently(beta, index);
        FModel->SetRange(beta, 0, Levels);
    }
    SelectBetaIndex(index);
}

void TFormSettings::SelectBetaIndex(int Index) {
    if (Index < 0 || Index >= FComboBetaLevel->count()) {
        // Not offered: the combo stays, and its level is applied.
        ComboBox_Beta_LevelChange();
        return;
    }
    if (FModel) {
        FModel->SetIndex(TSettingsCtl::ComboBox_Beta_Level, Index); // always notifies
        return;
    }
    {
        const QSignalBlocker b(FComboBetaLevel);
        FComboBetaLevel->setCurrentIndex(Index);
    }
    ComboBox_Beta_LevelChange();
}

void TFormSettings::ComboBox_Beta_LevelChange() {
    const int index = FModel ? FModel->Index(TSettingsCtl::ComboBox_Beta_Level) : FComboBetaLevel->currentIndex();
    SetBetaFeatures(std::max(0, index));
}

void TFormSettings::SetBetaFeatures(int V) {
    // The combo shows a level set from code when it offers it; its change handler is not run again.
    if (FComboBetaLevel && V != FComboBetaLevel->currentIndex() && V >= 0 && V < FComboBetaLevel->count()) {
        if (FModel)
            FModel->SetValueSilently(TSettingsCtl::ComboBox_Beta_Level, V);
        else {
            const QSignalBlocker b(FComboBetaLevel);
            FComboBetaLevel->setCurrentIndex(V);
        }
    }
    FBetaFeatures = V;
    // The brush may grow to size 12.
    if (auto* brush = qobject_cast<TFrBrush*>(FFrames[mtBrush]); brush && FModel && BrushHead) {
        BrushHead->MaxSize = 12;
        FModel->SetRange(TBrushCtl::FrameSlider_Brush_Size, 0, 12);
        brush->UpdateVisualFeedback(BrushHead->GetNormalizedSize(false));
    }
    for (TMainTabs t : {mtLayers, mtColors, mtBrush, mtPaperMat, mtPaperOp})
        if (FFrames[t]) FFrames[t]->SetBetaFeature(V);
    if (AppMenu) AppMenu->SetBetaFeatures(V);
    const bool test = V > 2 && UserLevelDev();
    for (TMainTabs t : {mtSFX, mtOilPaint})
        if (FSeparateItems[t]) FSeparateItems[t]->setVisible(test);
    Run(Host.SetSettleOverlayBetaFeature, test);
}

} // namespace lw
