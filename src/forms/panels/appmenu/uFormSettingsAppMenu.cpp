/*
 * Builds the App Menu page: groups of buttons and settings rows over the settings model, whose
 * commands go out through Host hooks. The constructor builds the groups from top to bottom, then
 * WatchModel and BindActions link them; AddGroup, AddRows and AddButton also register what they
 * make, so later code finds it by name or setting. BindActions enables controls by which hooks
 * exist and must run again when hooks are set. Methods that show a state changed elsewhere block
 * the control's signals, so that showing it does not trigger its command.
 */
#include "uFormSettingsAppMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "MRUfiles.h"
#include "uBrushUILevel.h"
#include "uCommon.h"
#include "uDialogChooseLanguage.h"
#include "uExPanel.h"
#include "uFlowGridLayout.h"
#include "uFrameSlider.h"
#include "uFrameUpdateButton.h"
#include "uNetActivity.h"
#include "uPrompter.h"
#include "uSettingsPanel.h"
#include "uTabFit.h"
#include "uToggleGroup.h"
#include "uTranslate.h"

namespace lw {

using S = TSettingsCtl;

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

// Translates within a context, so one English word can have different translations. Context is
// null for the view tools that need none.
QString CTr(const char* Context, const char* Text) {
    return QString::fromUtf8(C_(Context, Text));
}

// Calls a hook only when it is set, so an unbound control does nothing instead of throwing
// std::bad_function_call. A result is dropped; hooks whose answer matters are called directly.
template <class F, class... A>
void Run(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// View tools (one choice, may be empty) and the window toggles' groups.
constexpr int ViewToolGroup = 1;
// BuildWindows uses group numbers from 10 up, one per window, so a new group here must stay below
// 10 to keep apart from them.
constexpr int FullscreenGroup = 2;
constexpr int PaperGridGroup = 3;

// One window toggle's fixed data. Row is read only when HasRow is true; the other entries leave it
// empty.
struct TWindowButton {
    const char* Name;
    const char* Hint;
    TSettingId Row; // the stored state; scExPanel_Windows itself: none
    bool HasRow;
};
// Indexed by TAppWindow, so the order must match that enum; a swapped pair would make a button
// open the other window.
const TWindowButton WindowButtons[AppWindowCount] = {
    {"Button_Toggle_WholeView", N_("Whole View"), S::Button_Toggle_WholeView, true},
    {"SpeedButton_Show_Welcome", N_("Welcome Screen"), {}, false},
    {"SpdBtn_PopupColorPicker", N_("Colour picker"), S::SpdBtn_PopupColorPicker, true},
    {"Spd_Btn_Help", N_("Help (F1)"), {}, false},
    {"Button_Toggle_HUDConsole", N_("HUD Console"), S::Button_Toggle_HUDConsole, true},
    {"Button_Toggle_HUDSettlePaintTimer", N_("Settling Timer"), S::Button_Toggle_HUDSettlePaintTimer, true},
    {"Button_Toggle_HUDBrushTilt", N_("Brush tilt control pad"), S::Button_Toggle_HUDBrushTilt, true},
    {"SpeedButton_Show_Recorder", N_("Stroke Recorder"), {}, false},
};

// Previews larger than this are not read (a damaged or hostile header can claim anything).
constexpr int MaxPreviewSide = 16384;

// A recent artwork's preview as a small picture: the artwork's name + ".jpg", else + ".png"; a
// missing, damaged, huge or non-picture file gives none.
constexpr int kRecentPreviewSide = 48;

// A menu whose icons are the recent artworks' previews, at their own size.
class TRecentMenuStyle : public QProxyStyle {
public:
    explicit TRecentMenuStyle(int side) : FSide(side) {}
    // Only the small icon size is answered here; other metrics go on to the normal style, which
    // keeps the menu's look.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return FSide;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int FSide;
};

// The preview picture saves write beside an artwork, as a small icon; none when it is missing,
// unreadable or claims a size no preview has.
QIcon RecentPreview(const QString& Entry, int Side) {
    const QString file = GetArtworkPreviewFilename(Entry);
    if (!QFileInfo::exists(file)) return {};
    QImageReader r(file);
    // The content decides the format, so a picture whose extension does not match its data still
    // loads.
    r.setDecideFormatFromContent(true);
    // The size comes from the header without decoding the pixels, so the limit is checked before
    // memory for the picture is taken.
    const QSize size = r.size();
    if (!size.isValid() || size.width() > MaxPreviewSide || size.height() > MaxPreviewSide) return {};
    // Keeps the proportions: 1600 by 1200 in a side of 48 becomes 48 by 36. A smaller picture is
    // enlarged by the same rule.
    r.setScaledSize(size.scaled(Side, Side, Qt::KeepAspectRatio));
    const QImage image = r.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

// Counts frames and reports every Interval-th one. With an interval of 3 the calls give false,
// false, true and start over; 0 or a negative interval counts as 1, so each call is due. Leaving
// real time resets the count, so the next run waits a full interval.
bool TWholeViewFrameDriver::Due(bool RealTime, int Interval) {
    if (!RealTime) {
        Count = 0;
        return false;
    }
    if (++Count < std::max(Interval, 1)) return false;
    Count = 0;
    return true;
}

// Turns typed text into a zoom above 0, or nothing. The whole text must be a number: "1,5 " gives
// 1.5, while "2x" is refused because parsing ends before the x.
std::optional<float> ParseZoomEntry(const std::string& Text) {
    std::string t = Text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    size_t b = 0;
    while (b < t.size() && std::isspace(static_cast<unsigned char>(t[b])))
        ++b;
    t = t.substr(b);
    for (char& c : t)
        if (c == ',') c = '.'; // the user's decimal comma
    float v = 0;
    // from_chars ignores the locale but takes no leading white space, hence the trimming and the
    // comma replacement above. "1,000.5" becomes "1.000.5", parses only up to the second point and
    // is refused.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars also reads "inf" and "nan", so the finite test is needed beside the sign test: v
    // <= 0 is false for a NaN and would let it through.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// The order of the steps matters. The groups appear in the order they are built; BuildInterface
// calls SetUserLevel, which works on rows, menu items and window buttons made before it;
// BuildSystem sets the brush hint hook before FBrushUI->Bind() runs; BindActions uses several
// buttons without a null test, so they must exist. The captions are wrapped last, when the check
// boxes have their texts.
TAppMenuPage::TAppMenuPage(TSettingsModel& Model, QScrollArea* Box, QObject* Parent)
    : QObject(Parent), FModel(Model), FBox(Box), FToggles(std::make_unique<TToggleGroup>(this)),
      FBrushUI(std::make_unique<TBrushUILevel>(Model)) {
    BuildActions();
    BuildView();
    BuildWindows();
    // The settings window's input group follows the window group.
    if (auto* input = FBox->widget()->findChild<QWidget*>("scExPanel_Input", Qt::FindDirectChildrenOnly)) {
        auto* l = static_cast<QVBoxLayout*>(FBox->widget()->layout());
        l->removeWidget(input);
        // After the removal count() has dropped by one, so count() - 1 puts the group before the
        // layout's last item, which stays last. AddGroup uses the same position.
        l->insertWidget(l->count() - 1, input);
    }
    BuildRendering();
    BuildInterface();
    BuildSystem();
    BuildHiddenFeatures();
    WatchModel();
    FBrushUI->Bind();
    BindActions();
    WrapLongCaptions();
}

void TAppMenuPage::WrapLongCaptions() {
    // A caption wider than this (logical pixels) would make the page wider than the docked panel.
    constexpr int MaxCaptionWidth = 170;
    for (QCheckBox* c : FBox->widget()->findChildren<QCheckBox*>()) {
        QString text = c->text();
        // A caption that already has a break is left alone, so running this twice changes nothing.
        if (text.contains('\n') || c->fontMetrics().horizontalAdvance(text) <= MaxCaptionWidth) continue;
        // The break goes at the space nearest the middle.
        int best = -1;
        // The comparison is strict, so the earlier of two equally near spaces wins. "Darken
        // unsettled paint" has 22 characters, middle 11, and spaces at 6 and 16, both 5 away; the
        // break goes at 6. A caption without a space stays on one line.
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
                best = i;
        if (best < 0) continue;
        text[best] = '\n';
        c->setText(text);
    }
}

TAppMenuPage::~TAppMenuPage() {
    // The callbacks capture this, so each subscription has to end before the page is gone; the
    // model must outlive the page.
    for (int t : FTokens)
        FModel.Unsubscribe(t);
}

TExPanel* TAppMenuPage::AddGroup(const char* Name, const char* Caption, TSettingId RollUp) {
    // A single & in a button's text marks a shortcut key, so it is doubled to show; the accessible
    // names below keep the plain caption.
    auto* g = new TExPanel(Tr(Caption).replace("&", "&&"), FBox->widget());
    g->setObjectName(Name);
    g->setAccessibleName(Tr(Caption));
    g->CaptionButton()->setAccessibleName(Tr(Caption));
    g->SetRolledUp(FModel.Bool(RollUp));
    connect(g, &TExPanel::RolledUpChanged, this, [this, RollUp](bool up) { FModel.SetBool(RollUp, up); });
    // The panel and the stored row update each other. The comparison stops the circle: after a
    // click the row already equals the panel's state.
    FTokens.push_back(FModel.OnViewChange(RollUp, [this, g, RollUp](TSettingId) {
        if (g->RolledUp() != FModel.Bool(RollUp)) g->SetRolledUp(FModel.Bool(RollUp));
    }));
    auto* l = static_cast<QVBoxLayout*>(FBox->widget()->layout());
    l->insertWidget(l->count() - 1, g);
    FGroups[Name] = g;
    return g;
}

// Makes a panel of settings rows and registers it in FPanels, where Control() looks. The captions
// table covers rows used by different panels; WidgetOf gives null for a row this panel lacks, and
// such an entry is passed over.
TSettingsPanel* TAppMenuPage::AddRows(QWidget* Parent, std::vector<TSettingId> Rows, std::vector<TRowView> Views) {
    auto* p = new TSettingsPanel(FModel, Rows, Views, Parent);
    auto* f = qobject_cast<QFormLayout*>(p->layout());
    if (f) f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Captions of the rows whose control has none of its own (the label would show its name).
    const struct {
        TSettingId Id;
        const char* Caption;
    } captions[] = {{S::ComboBox_GrayScaleMode, N_("Grey scale")},   {S::ComboBox_BrushDetails, N_("Brush details")},
                    {S::FrameSlider_UI_Brush_Details, N_("Brush Details")}, {S::ComboBoxEx_Brush_Visual, N_("Brush visual")},
                    {S::FrameSlider_AlphaMask_Modulation, N_("Alpha Mask")}};
    for (const auto& c : captions)
        if (QWidget* w = p->WidgetOf(c.Id)) {
            w->setAccessibleName(Tr(c.Caption));
            if (auto* s = qobject_cast<TFrameSlider*>(w)) s->SetCaption(Tr(c.Caption));
            if (f)
                if (auto* l = qobject_cast<QLabel*>(f->labelForField(w))) l->setText(Tr(c.Caption));
        }
    for (TSettingId id : Rows)
        if (QWidget* w = p->WidgetOf(id)) {
            const TSettingDef& d = TSettingsModel::Def(id);
            w->setObjectName(QString::fromUtf8(d.Name));
            // Only an empty accessible name is filled, so one set from the captions table above is
            // kept.
            if (*d.Caption && w->accessibleName().isEmpty()) w->setAccessibleName(Tr(d.Caption));
        }
    FPanels.push_back(p);
    return p;
}

// Makes a text button that stretches with its grid and registers it under Name. Names must be
// unique: a second button with the same name would take the first one's place in Button().
QToolButton* TAppMenuPage::AddButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(Hint);
    b->setAccessibleName(Hint.isEmpty() ? Text : Hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(26);
    FButtons[Name] = b;
    return b;
}

// ---- the action group ----------------------------------------------------------------------------------

void TAppMenuPage::BuildActions() {
    TExPanel* g = AddGroup("scExPanel_MainActions", N_("Actions"), S::scExPanel_MainActions);
    auto* grid = new TFlowGridLayout(2);
    grid->setSpacing(2);
    g->ClientLayout()->addLayout(grid);
    const struct {
        const char* Name;
        const char* Caption;
        const char* Action;
        const char* Menu;
    } buttons[] = {{"scButton_Load", "Load", "Action_Load_Artwork", "PM_LoadArtwork"},
                   {"scButton_Save", "Save", "Action_Save_Artwork", "PM_Save"},
                   {"scButton_New", "New", "ActionNew", nullptr},
                   {"scButton_Export", "Export", "Action_Export_Snapshot", nullptr},
                   {"scButton_Clear", "Clear", "Action_Clear_Artwork", "PM_Clear"},
                   {"scButton_Undo", "Undo", "Action_Undo", nullptr},
                   {"scButton_Redo", "Redo", "Action_Redo", nullptr},
                   {"scButton_Paste", "Paste", "Action_Paste", nullptr},
                   {"scButton_Copy", "Copy", "Action_Copy", nullptr},
                   {"scButton_Exit", "Exit", "Action_Exit", nullptr}};
    for (const auto& d : buttons) {
        QToolButton* b = AddButton(g->Client(), d.Name, Tr(d.Caption), Tr(d.Caption));
        // Only the action's name is kept here, because BindActions finds the action itself through
        // Host later.
        FActionButtons.emplace_back(b, d.Action);
        if (d.Menu) {
            auto* m = new QMenu(b);
            m->setObjectName(d.Menu);
            m->setAccessibleName(Tr(d.Caption));
            b->setMenu(m);
            b->setPopupMode(QToolButton::MenuButtonPopup);
            FMenus[d.Menu] = m;
        }
        grid->addWidget(b);
    }
    // Adds a menu item and pairs it with an action's name for BindActions; the caption is marked
    // with N_ at the call and translated here.
    auto item = [this](QMenu* m, const char* name, const char* caption, const char* action) {
        QAction* a = m->addAction(Tr(caption));
        a->setObjectName(name);
        FActionItems.emplace_back(a, action);
        return a;
    };
    // operator[] would add a null menu for an unknown name, so the names used for the three menus
    // below must match the table above.
    QMenu* load = FMenus["PM_LoadArtwork"];
    FRecentMenu = load->addMenu(Tr("Recent Artwork"));
    FRecentMenu->setObjectName("MIRecentArtwork");
    // The previews show at their 48 pixels, not at a menu's small icon size.
    auto* previewSize = new TRecentMenuStyle(kRecentPreviewSide);
    // setStyle does not take ownership, so the menu is made the style's parent to free it.
    previewSize->setParent(FRecentMenu);
    FRecentMenu->setStyle(previewSize);
    item(load, "LoadActiveLayer1", N_("Load Active Layer..."), "Action_Load_Artwork_ActiveLayer");
    item(load, "LoadfromAutoSave1", N_("Load from Auto-Save folder..."), "Action_LoadFromAutoSaveFolder");
    item(load, "LoadasFolder1", N_("Load as Folder..."), "Action_LoadAsFolder");
    load->addSeparator();
    item(load, "ImportToArtwork", N_("Import to Artwork..."), "Action_Import_To_Artwork");
    QMenu* save = FMenus["PM_Save"];
    item(save, "Save1", N_("Save"), "Action_Save_Artwork");
    item(save, "MenuItem2", N_("Save As..."), "Action_SaveAs");
    item(save, "SaveasFolder1", N_("Save as Folder..."), "Action_SaveAsFolder");
    save->addSeparator();
    item(save, "Export1", N_("Export"), "Action_Export_Snapshot");
    QMenu* clear = FMenus["PM_Clear"];
    item(clear, "Clear1", N_("Clear all layers"), "Action_Clear_Artwork");
    item(clear, "MenuItem1", N_("Clear active layer"), "Action_Clear_Active_Layer");
    QMenu* part = clear->addMenu(Tr("Clear part of active layer"));
    part->setObjectName("ClearPartOfActiveLayerOnly1");
    item(part, "ClearActivepaintonly1", N_("Clear active paint only"), "Action_ClearActiveLayerWetPaintOnly");
    item(part, "ClearSettledpaintonly1", N_("Clear settled paint only"), "Action_ClearActiveLayerSettledPaintOnly");
}

// Links the controls to what Host offers and disables those it offers nothing for. It may run many
// times, as hooks are set one after another: earlier click connections are removed first, or one
// click would run a command several times.
void TAppMenuPage::BindActions() {
    for (auto& [b, name] : FActionButtons) {
        QAction* a = Host.Action ? Host.Action(name) : nullptr;
        if (a) {
            QMenu* m = b->menu();
            const QString text = b->text(), tip = b->toolTip(), access = b->accessibleName();
            // setDefaultAction copies the action's text and tool tip to the button, so the
            // button's own are saved first and put back after. It also takes over the action's
            // enabled state, which undoes the disabling by an earlier call that found no action.
            b->setDefaultAction(a);
            // The button keeps its own caption; the action gives state and command.
            b->setText(text);
            b->setToolTip(tip);
            b->setAccessibleName(access);
            if (m) b->setMenu(m);
        } else {
            b->setEnabled(false);
        }
    }
    for (auto& [item, name] : FActionItems) {
        QAction* a = Host.Action ? Host.Action(name) : nullptr;
        disconnect(item, &QAction::triggered, this, nullptr);
        item->setEnabled(a != nullptr);
        if (!a) continue;
        connect(item, &QAction::triggered, this, [a] {
            // The item is enabled whenever the action exists, so the action's own state is asked
            // at the click.
            if (a->isEnabled()) a->trigger();
        });
    }
    for (int w = 0; w < AppWindowCount; ++w)
        FWindowButtons[w]->setEnabled(bool(Host.ShowWindow[w]));
    if (QToolButton* b = Button("SpdBtn_AlignWindows")) {
        QAction* a = Host.Action ? Host.Action("Action_AlignWindows") : nullptr;
        disconnect(b, &QToolButton::clicked, this, nullptr);
        b->setEnabled(a != nullptr);
        if (a) connect(b, &QToolButton::clicked, this, [a] { a->trigger(); });
    }
    for (const char* name : {"Button_View_Reset", "SpdBtn_View_Fullscreen", "SpdBtn_Show_Paper_Grid"})
        if (QToolButton* b = Button(name)) b->setEnabled(true);
    Button("Button_View_Reset")->setEnabled(bool(Host.ResetViewCycle));
    Button("SpdBtn_View_Fullscreen")->setEnabled(bool(Host.SetFullScreen));
    Button("SpdBtn_Show_Paper_Grid")->setEnabled(bool(Host.ShowPaperGrid));
    Button("SpdBtn_Show_Rotation_Hint")->setEnabled(bool(Host.SetGeometricAid));
    FrameUpdateButton->SetButtonEnabled(bool(Host.CheckAndDoUpdate));
    Button("Button_More_Options")->setEnabled(bool(Host.ShowMoreOptions));
    Button("Button_Show_System_Info")->setEnabled(bool(Host.ShowSystemInfo));
}

// Lists the controls that have no hook or action, each with its name and what it waits for. An
// action that exists but is disabled at the moment is not listed.
std::vector<std::string> TAppMenuPage::NotBuilt() const {
    std::vector<std::string> out;
    for (const auto& [b, name] : FActionButtons)
        if (!b->isEnabled() && !(Host.Action && Host.Action(name)))
            out.push_back(b->objectName().toStdString() + ": " + name);
    if (!(Host.Action && Host.Action("Action_AlignWindows"))) out.push_back("SpdBtn_AlignWindows: Action_AlignWindows");
    for (int w = 0; w < AppWindowCount; ++w)
        if (!Host.ShowWindow[w]) out.push_back(std::string(WindowButtons[w].Name) + ": its window");
    if (!Host.CheckAndDoUpdate) out.push_back("FrameUpdateButton: the update check");
    if (!Host.ShowMoreOptions) out.push_back("Button_More_Options: the system settings dialog");
    if (!Host.ShowSystemInfo) out.push_back("Button_Show_System_Info: the system information window");
    if (!Host.SetGeometricAid) out.push_back("SpdBtn_Show_Rotation_Hint: the geometric drawing aid");
    return out;
}

// ---- the view group ------------------------------------------------------------------------------------

void TAppMenuPage::BuildView() {
    TExPanel* g = AddGroup("scExPanel_View", N_("View"), S::scExPanel_View);
    auto* grid = new TFlowGridLayout(4);
    grid->setSpacing(2);
    g->ClientLayout()->addLayout(grid);
    // "Pan" moves the view here, unlike a paint pan: its text has a context of its own.
    const struct {
        const char* Name;
        const char* Context;
        const char* Caption;
        const char* Hint;
    } tools[] = {{"Button_View_Pan", "view tool", NC_("view tool", "Pan"), N_("Pan (Space / MMB)")},
                 {"Button_View_Zoom", nullptr, N_("Zoom"), N_("Interactive Zoom (Ctrl+Space)")},
                 {"Button_View_Rotate", nullptr, N_("Rotate"), N_("Interactive Rotate (Alt+Space)")},
                 {"SpdBtn_Show_Rotation_Hint", nullptr, N_("Aid"), N_("Geometric Drawing Aid")}};
    for (const auto& t : tools) {
        const QString caption = CTr(t.Context, t.Caption);
        QToolButton* b = AddButton(g->Client(), t.Name, caption, Tr(t.Hint));
        // The aid shares the group with pan, zoom and rotate, so choosing one releases the others.
        // Only the aid also asks for the canvas focus, before its state is sent.
        const bool aid = std::string(t.Name) == "SpdBtn_Show_Rotation_Hint";
        FToggles->Add(b, ViewToolGroup, true, [this, aid] {
            if (aid) Run(Host.FocusCanvas);
            UpdateViewToolButtons(true);
        });
        grid->addWidget(b);
    }
    // The zoom tool's menu: a typed zoom level.
    QToolButton* zoom = Button("Button_View_Zoom");
    auto* pmZoom = new QMenu(zoom);
    pmZoom->setObjectName("PMZoomTool");
    QAction* numeric = pmZoom->addAction(Tr("Specify numeric value..."));
    numeric->setObjectName("MIZoomEnterNumeric");
    connect(numeric, &QAction::triggered, this, [this] { MIZoomEnterNumericClick(); });
    FMenus["PMZoomTool"] = pmZoom;
    zoom->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(zoom, &QWidget::customContextMenuRequested, zoom,
            [zoom, pmZoom](const QPoint& p) { pmZoom->popup(zoom->mapToGlobal(p)); });

    QToolButton* grid1 = AddButton(g->Client(), "SpdBtn_Show_Paper_Grid", Tr("Grid"), Tr("Paper Grid"));
    FToggles->Add(grid1, PaperGridGroup, true, [this, grid1] { Run(Host.ShowPaperGrid, grid1->isChecked()); });
    QToolButton* reset = AddButton(g->Client(), "Button_View_Reset", Tr("Reset"), Tr("Reset (F10 / Home)"));
    connect(reset, &QToolButton::clicked, this, [this] { Run(Host.ResetViewCycle); });
    QToolButton* full = AddButton(g->Client(), "SpdBtn_View_Fullscreen", Tr("Fullscreen"), Tr("Fullscreen (F11)"));
    FToggles->Add(full, FullscreenGroup, true, [this, full] { Run(Host.SetFullScreen, full->isChecked()); });
    QToolButton* align = AddButton(g->Client(), "SpdBtn_AlignWindows", Tr("Align"), Tr("Align Windows"));
    auto* pmAlign = new QMenu(align);
    pmAlign->setObjectName("PM_AlignWindow");
    auto* group = new QActionGroup(pmAlign);
    QAction* left = pmAlign->addAction(Tr("Align left"));
    left->setObjectName("AlignWindowLeft1");
    QAction* right = pmAlign->addAction(Tr("Align right"));
    right->setObjectName("AlignWindowRight1");
    for (QAction* a : {left, right}) {
        // Checkable actions in one QActionGroup exclude each other, so checking one clears the
        // other.
        a->setCheckable(true);
        group->addAction(a);
    }
    // The checked item is a stored row; the windows' alignment reads it.
    auto show = [this, left, right] {
        // Both marks come from AlignWindowRight1 alone, so they stay opposite even if the stored
        // left row disagrees.
        right->setChecked(FModel.Bool(S::AlignWindowRight1));
        left->setChecked(!FModel.Bool(S::AlignWindowRight1));
    };
    show();
    FTokens.push_back(FModel.OnViewChange(S::AlignWindowRight1, [show](TSettingId) { show(); }));
    // The signal comes from the user's pick and not from setChecked, so show() does not write the
    // rows back. Both rows are written at each pick to keep them opposite.
    connect(right, &QAction::triggered, this, [this] {
        FModel.SetBool(S::AlignWindowRight1, true);
        FModel.SetBool(S::AlignWindowLeft1, false);
    });
    connect(left, &QAction::triggered, this, [this] {
        FModel.SetBool(S::AlignWindowRight1, false);
        FModel.SetBool(S::AlignWindowLeft1, true);
    });
    align->setMenu(pmAlign);
    align->setPopupMode(QToolButton::MenuButtonPopup);
    FMenus["PM_AlignWindow"] = pmAlign;
    for (QToolButton* b : {grid1, reset, full, align})
        grid->addWidget(b);
}

// Sends the pressed view tools and the aid to Host. With Freeze the view is frozen first and
// pending events are handled before it melts again. FreezeView's answer tells whether it was
// frozen already; in that case, or without the hook, MeltView is not called, so an outer freeze
// stays in force.
void TAppMenuPage::UpdateViewToolButtons(bool Freeze) {
    const bool wasFrozen = Freeze && Host.FreezeView ? Host.FreezeView() : true;
    Run(Host.SetViewToolIcons, Button("Button_View_Pan")->isChecked(), Button("Button_View_Zoom")->isChecked(),
        Button("Button_View_Rotate")->isChecked());
    Run(Host.SetGeometricAid, Button("SpdBtn_Show_Rotation_Hint")->isChecked());
    if (Freeze) {
        QCoreApplication::processEvents();
        if (!wasFrozen) Run(Host.MeltView);
    }
}

// Shows tool states set elsewhere. The blocked signals keep the toggle callbacks from sending the
// same state back to Host; the aid button is not touched.
void TAppMenuPage::ShowViewToolButtons(bool Pan, bool Zoom, bool Rotate) {
    const struct {
        const char* Name;
        bool Down;
    } tools[] = {{"Button_View_Pan", Pan}, {"Button_View_Zoom", Zoom}, {"Button_View_Rotate", Rotate}};
    for (const auto& t : tools)
        if (QToolButton* b = Button(t.Name); b && b->isChecked() != t.Down) {
            const QSignalBlocker s(b);
            b->setChecked(t.Down);
        }
}

void TAppMenuPage::ResetTransformButtons() {
    ShowViewToolButtons(false, false, false);
    // ShowViewToolButtons works silently, so Host has to be told separately that no tool is
    // active.
    Run(Host.SetViewToolIcons, false, false, false);
}

void TAppMenuPage::ShowFullScreen(bool On) {
    if (QToolButton* b = Button("SpdBtn_View_Fullscreen"); b && b->isChecked() != On) {
        // The blocker keeps the button from calling SetFullScreen again for a change that has
        // already happened.
        const QSignalBlocker s(b);
        b->setChecked(On);
    }
}

void TAppMenuPage::MIZoomEnterNumericClick() {
    const float now = Host.SceneScale ? Host.SceneScale() : 1.0f;
    TInputRequest r;
    r.Caption = _("Specify Numerical Value");
    r.Prompt = _("Zoom level");
    // QString::number writes a decimal point in every locale, which ParseZoomEntry accepts; a
    // scale of 1.25 is offered as "1.25".
    r.Default = QString::number(double(now)).toStdString();
    const TInputResult answer = Prompter().InputBox(r);
    if (!answer.Accepted) return;
    // A zoom of 0, below 0 or not a number would later divide by zero or flip the view: refused.
    const std::optional<float> v = ParseZoomEntry(answer.Value);
    if (!v) {
        ShowMessageBox(TMsgKind::mkWarning, _("Specify Numerical Value"),
                       std::string(_("The zoom level must be a number above 0.")));
        return;
    }
    Run(Host.SetSceneScale, *v);
}

// ---- the window group ----------------------------------------------------------------------------------

void TAppMenuPage::BuildWindows() {
    TExPanel* g = AddGroup("scExPanel_Windows", N_("Windows"), S::scExPanel_Windows);
    auto* grid = new TFlowGridLayout(2);
    grid->setSpacing(2);
    g->ClientLayout()->addLayout(grid);
    for (int w = 0; w < AppWindowCount; ++w) {
        const TWindowButton& d = WindowButtons[w];
        QToolButton* b = AddButton(g->Client(), d.Name, Tr(d.Hint), Tr(d.Hint));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        FWindowButtons[w] = b;
        // Each toggle is a group of its own that may be all up.
        FToggles->Add(b, 10 + w, true, [this, w, b] { ToggleWindow(TAppWindow(w), b->isChecked()); });
        if (d.HasRow) {
            const TSettingId row = d.Row;
            {
                // The stored state is shown without a call, because the window's hook may not be
                // bound yet.
                const QSignalBlocker s(b);
                b->setChecked(FModel.Bool(row));
            }
            // A restored state shows the window as the button's own press would.
            FTokens.push_back(FModel.OnChange(row, [this, w, b, row](TSettingId) {
                // When button and row already agree there is nothing to show, so a change that
                // began at the button cannot run the hook twice.
                if (b->isChecked() == FModel.Bool(row)) return;
                {
                    const QSignalBlocker s(b);
                    b->setChecked(FModel.Bool(row));
                }
                // A disabled button stands for a window without a hook; only the mark is updated
                // then.
                if (b->isEnabled()) ToggleWindow(TAppWindow(w), b->isChecked());
            }));
        }
        grid->addWidget(b);
    }
}

// Runs for the user's press and for a restored row. The row is stored before the hook runs, so a
// hook that reads it sees the new state; an equal row is not written again.
void TAppMenuPage::ToggleWindow(TAppWindow W, bool Down) {
    const TWindowButton& d = WindowButtons[W];
    if (d.HasRow && FModel.Bool(d.Row) != Down) FModel.SetValueSilently(d.Row, Down ? 1 : 0);
    Run(Host.ShowWindow[W], Down);
}

void TAppMenuPage::WindowClosed(TAppWindow W) {
    ShowWindowState(W, false);
}

// The opposite direction of ToggleWindow: the window has already opened or closed, so the button
// and the row follow but ShowWindow is not called. Calling it would act on the window a second
// time.
void TAppMenuPage::ShowWindowState(TAppWindow W, bool Shown) {
    QToolButton* b = FWindowButtons[W];
    if (b->isChecked() != Shown) {
        const QSignalBlocker s(b);
        b->setChecked(Shown);
    }
    const TWindowButton& d = WindowButtons[W];
    if (d.HasRow && FModel.Bool(d.Row) != Shown) FModel.SetValueSilently(d.Row, Shown ? 1 : 0);
}

// ---- rendering -----------------------------------------------------------------------------------------

void TAppMenuPage::BuildRendering() {
    TExPanel* g = AddGroup("scExPanel_Rendering_Adv", N_("Rendering (Advanced)"), S::scExPanel_Rendering_Adv);
    auto* tabs = new QTabWidget(g->Client());
    tabs->setObjectName("scPageControl_Rendering");
    tabs->setAccessibleName(Tr("Rendering (Advanced)"));
    tabs->setDocumentMode(true);
    g->ClientLayout()->addWidget(tabs);
    TTabFit::Attach(tabs);
    TSettingsPanel* post = AddRows(tabs,
                                   {S::scGPSwitch_BlackAndWhite, S::ComboBox_GrayScaleMode,
                                    S::FrameSlider_wetDarkening, S::Switch_WetDarkening_UnsettledPaint},
                                   {TRowView(S::FrameSlider_wetDarkening).WithPrecision(1)});
    post->setObjectName("scTabSheet_Rendering_PostProcess");
    post->setAccessibleName(Tr("Post Process"));
    if (auto* c = qobject_cast<QCheckBox*>(post->WidgetOf(S::Switch_WetDarkening_UnsettledPaint)))
        c->setText(Tr("Darken unsettled paint"));
    if (QWidget* c = post->WidgetOf(S::ComboBox_GrayScaleMode)) c->setAccessibleName(Tr("Grey scale mode"));
    tabs->addTab(post, Tr("Post Process"));

    auto* alpha = new QWidget(tabs);
    alpha->setObjectName("scTabSheet_Rendering_AlphaAndTex");
    alpha->setAccessibleName(Tr("Alpha & Tex."));
    auto* al = new QVBoxLayout(alpha);
    al->setContentsMargins(0, 0, 0, 0);
    // The checker switch has to stay outside FPanelTransparent: alpha mode 0 hides that panel
    // together with its mode combo, and the switch, which sets mode 1, brings it back.
    al->addWidget(AddRows(alpha, {S::scGPSwitch_DisplayChecker, S::ComboBox_PaperTexMode}));
    FPanelTransparent = AddRows(alpha, {S::ComboBox_AlphaMode, S::FrameSlider_AlphaMask_Modulation});
    FPanelTransparent->setObjectName("Panel_Rendering_Transparent");
    if (QWidget* m = Control(S::FrameSlider_AlphaMask_Modulation)) m->setAccessibleName(Tr("Alpha Mask"));
    al->addWidget(FPanelTransparent);
    al->addStretch(1);
    // The tab text needs && to show one &; the accessible name above uses it plain.
    tabs->addTab(alpha, Tr("Alpha && Tex."));
    FRenderingTabs = tabs;
    BuildColorSpace(tabs);
    // Sets the first visibility, since WatchModel reacts to changes only.
    ApplyRenderingVisibility();
}

// Shows only the rows that matter for the current values. Alpha mode 0 hides the whole panel, mode
// 1 shows it without the mask slider, and modes 2 and 3 show both; a higher mode would work like
// 1.
void TAppMenuPage::ApplyRenderingVisibility() {
    if (QWidget* c = Control(S::ComboBox_GrayScaleMode)) {
        c->setVisible(FModel.Bool(S::scGPSwitch_BlackAndWhite));
        auto* f = qobject_cast<QFormLayout*>(c->parentWidget()->layout());
        // isVisibleTo asks whether the combo would show if its parent did. isVisible would be
        // false while the group is rolled up or the page closed, and the label would stay hidden.
        if (f)
            if (QWidget* l = f->labelForField(c)) l->setVisible(c->isVisibleTo(c->parentWidget()));
    }
    const int mode = FModel.Index(S::ComboBox_AlphaMode);
    FPanelTransparent->setVisible(mode > 0);
    if (QWidget* m = Control(S::FrameSlider_AlphaMask_Modulation)) m->setVisible(mode == 2 || mode == 3);
}

// ---- interface -----------------------------------------------------------------------------------------

void TAppMenuPage::BuildInterface() {
    TExPanel* g = AddGroup("scExPanel_UI_Adv", N_("UI (Advanced)"), S::scExPanel_UI_Adv);
    g->SetTag(1); // from the advanced user level up
    g->ClientLayout()->addWidget(AddRows(
        g->Client(),
        {S::CheckBox_Display_Handle, S::FrameSlider_Cursor_Size, S::ComboBoxEx_Brush_Visual, S::CheckBox_Brush_AutoHide,
         S::CheckBox_Brush_Vis_Checker, S::CheckBox_Shadow, S::CheckBox_Brush_Vis_Tex,
         S::CheckBox_Brush_Correct_Transparency},
        {TRowView(S::FrameSlider_Cursor_Size).WithPrecision(1)}));
    // Starts at the lowest level, so the rows and items for level 3 stay hidden until SetUserLevel
    // gets a higher one.
    SetUserLevel(0);
    Control(S::CheckBox_Brush_Vis_Checker)->setToolTip(Tr("When brush display mode is 'Low'"));
    for (TSettingId id : {S::CheckBox_Brush_Vis_Tex, S::CheckBox_Brush_Correct_Transparency})
        Control(id)->setToolTip(Tr("When brush display mode is 'Mid' or above"));
}

// ---- system --------------------------------------------------------------------------------------------

void TAppMenuPage::BuildSystem() {
    TExPanel* g = AddGroup("scExPanel_System", N_("System"), S::scExPanel_System);
    // The update button and its server choice, kept in its settings row.
    FrameUpdateButton = new TFrameUpdateButton(g->Client());
    FrameUpdateButton->OnClick = [this] { Action_Check_UpdateExecute(); };
    FrameUpdateButton->SetServerOption(FModel.Int(S::FrameUpdateButton));
    // The choice is stored at once, and a change from elsewhere comes back through the
    // subscription below; its comparison stops the two from calling each other in turn.
    FrameUpdateButton->OnServerOptionChange = [this](int option) {
        FModel.SetInt(S::FrameUpdateButton, option);
    };
    FTokens.push_back(FModel.OnChange(S::FrameUpdateButton, [this](TSettingId) {
        if (FrameUpdateButton->ServerOption() != FModel.Int(S::FrameUpdateButton))
            FrameUpdateButton->SetServerOption(FModel.Int(S::FrameUpdateButton));
    }));
    g->ClientLayout()->addWidget(FrameUpdateButton);
    // The system settings dialog and the system information window.
    auto* optionsRow = new QWidget(g->Client());
    auto* orl = new QHBoxLayout(optionsRow);
    orl->setContentsMargins(0, 0, 0, 0);
    QToolButton* more = AddButton(optionsRow, "Button_More_Options", Tr("More options"), Tr("More options"));
    connect(more, &QToolButton::clicked, this, [this] { Run(Host.ShowMoreOptions); });
    QToolButton* info =
        AddButton(optionsRow, "Button_Show_System_Info", Tr("Information"), Tr("Information"));
    connect(info, &QToolButton::clicked, this, [this] { Run(Host.ShowSystemInfo); });
    orl->addWidget(more);
    orl->addWidget(info);
    orl->addStretch(1);
    g->ClientLayout()->addWidget(optionsRow);

    // The interface language: the twelve languages by their own names, the item index is the language.
    auto* langRow = new QWidget(g->Client());
    langRow->setObjectName("Panel_UI_Language");
    auto* lr = new QHBoxLayout(langRow);
    lr->setContentsMargins(6, 0, 6, 0);
    auto* langLabel = new QLabel(Tr("Language"), langRow);
    langLabel->setObjectName("Label_UI_Language");
    FComboLanguage = new QComboBox(langRow);
    FComboLanguage->setObjectName("ComboBoxEx_UI_Language");
    for (int i = 0; i < kUILanguageCount; ++i)
        FComboLanguage->addItem(QString::fromUtf8(LanguageNativeName(i)));
    FComboLanguage->setToolTip(Tr("UI Language"));
    FComboLanguage->setAccessibleName(Tr("UI Language"));
    FComboLanguage->setCurrentIndex(ValidLanguageIndex(LanguageState.Index));
    langLabel->setBuddy(FComboLanguage);
    // Every pick counts, also of the language in use (it re-translates all the same).
    connect(FComboLanguage, &QComboBox::activated, this, [this] { ComboBoxEx_UI_LanguageChange(); });
    lr->addWidget(langLabel);
    lr->addWidget(FComboLanguage, 1);
    g->ClientLayout()->addWidget(langRow);

    // The simulation's system mode, for the developer.
    FSystemModeRow = new QWidget(g->Client());
    FSystemModeRow->setObjectName("Panel_System_Mode");
    auto* mr = new QHBoxLayout(FSystemModeRow);
    mr->setContentsMargins(6, 0, 6, 0);
    auto* modeLabel = new QLabel(Tr("System Mode"), FSystemModeRow);
    FComboSystemMode = new QComboBox(FSystemModeRow);
    FComboSystemMode->setObjectName("ComboBoxEx_System_Mode");
    for (const char* item : {N_("Lite"), N_("Lite +"), N_("Full")})
        FComboSystemMode->addItem(Tr(item));
    FComboSystemMode->setCurrentIndex(2);
    FComboSystemMode->setToolTip(Tr("System Mode"));
    FComboSystemMode->setAccessibleName(Tr("System Mode"));
    modeLabel->setBuddy(FComboSystemMode);
    // The activated signal comes only from the user's pick, so setCurrentIndex in code does not
    // call SetSystemMode.
    connect(FComboSystemMode, &QComboBox::activated, this,
            [this] { Run(Host.SetSystemMode, std::max(0, FComboSystemMode->currentIndex())); });
    mr->addWidget(modeLabel);
    mr->addWidget(FComboSystemMode, 1);
    FSystemModeRow->setVisible(false);
    g->ClientLayout()->addWidget(FSystemModeRow);

    // The undo levels (an icon, and the caption over the combo) and the button that clears the undo
    // history: side by side while both fit, the button under them when a long caption needs the room.
    auto* undoRow = new QWidget(g->Client());
    auto* ul = new TFlowGridLayout(2, undoRow);
    ul->setContentsMargins(6, 0, 6, 0);
    ul->setSpacing(6);
    auto* levels = new QWidget(undoRow);
    auto* ll = new QHBoxLayout(levels);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QToolButton(levels);
    icon->setObjectName("Image32_Undo_level_icon");
    icon->setText(QString::fromUtf8("\u21B6"));
    icon->setToolTip(Tr("Undo levels"));
    icon->setAccessibleName(Tr("Undo levels"));
    icon->setAutoRaise(true);
    // Registered by hand because this button does not come from AddButton, so that Button() can
    // find it.
    FButtons["Image32_Undo_level_icon"] = icon;
    TSettingsPanel* undo = AddRows(levels, {S::ComboBox_UndoLevel});
    auto* combo = qobject_cast<QComboBox*>(undo->WidgetOf(S::ComboBox_UndoLevel));
    combo->setToolTip(Tr("Undo levels"));
    // With combo as the context object, the connection ends when the combo is deleted and the
    // captured pointer is not used after that.
    connect(icon, &QToolButton::clicked, combo, [combo] { combo->showPopup(); });
    QToolButton* clear = AddButton(undoRow, "Button_UndoBufferClear", Tr("Clear (0)"), Tr("Clear Undo Buffer"));
    // AddButton lets a button stretch; the fixed width lets this one stand beside the levels or
    // under them at its own size.
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(clear, &QToolButton::clicked, this, [this] { Button_UndoBufferClearClick(); });
    ll->addWidget(icon);
    ll->addWidget(undo, 1);
    ul->addWidget(levels);
    ul->addWidget(clear);
    ul->setAlignment(clear, Qt::AlignRight | Qt::AlignVCenter);
    g->ClientLayout()->addWidget(undoRow);

    TSettingsPanel* details = AddRows(g->Client(), {S::ComboBox_BrushDetails, S::FrameSlider_UI_Brush_Details});
    if (QWidget* c = details->WidgetOf(S::ComboBox_BrushDetails)) c->setAccessibleName(Tr("Brush details"));
    if (QWidget* s = details->WidgetOf(S::FrameSlider_UI_Brush_Details)) {
        s->setToolTip(Tr("Brush Details"));
        s->setAccessibleName(Tr("Brush Details"));
    }
    g->ClientLayout()->addWidget(details);
    // Set before the constructor calls FBrushUI->Bind(). The control is looked up at each call
    // rather than captured, so the hook holds only this.
    FBrushUI->Host.SetComboHint = [this](const std::string& hint) {
        if (QWidget* c = Control(S::ComboBox_BrushDetails)) c->setToolTip(QString::fromStdString(hint));
    };
}

void TAppMenuPage::ComboBoxEx_UI_LanguageChange() {
    // currentIndex is -1 with nothing selected, which is passed on as language 0.
    Run(Host.SetUILanguage, std::max(0, FComboLanguage->currentIndex()));
}

void TAppMenuPage::ShowUILanguage(int Language) {
    const QSignalBlocker b(FComboLanguage);
    FComboLanguage->setCurrentIndex(ValidLanguageIndex(Language));
}

void TAppMenuPage::ShowSystemMode(int Mode, bool Developer) {
    {
        const QSignalBlocker b(FComboSystemMode);
        // A mode outside the three items is brought into range: -1 shows item 0 and 7 shows item
        // 2.
        FComboSystemMode->setCurrentIndex(std::clamp(Mode, 0, 2));
    }
    FSystemModeRow->setVisible(Developer);
}

void TAppMenuPage::Button_UndoBufferClearClick() {
    Run(Host.ClearUndo);
    UpdateUndoClearCaption();
}

void TAppMenuPage::UpdateUndoClearCaption() {
    // Without the hook the count is 0. Three undo steps give "Clear (3)"; the text is rebuilt
    // whole, so the old count does not stay behind.
    const int n = Host.UndoCount ? Host.UndoCount() : 0;
    Button("Button_UndoBufferClear")->setText(Tr("Clear") + QString(" (%1)").arg(n));
}

void TAppMenuPage::ShowAutoUndoCaption(const std::string& Caption) {
    // Only item 0 gets the text; an empty combo is left alone.
    if (auto* c = qobject_cast<QComboBox*>(Control(S::ComboBox_UndoLevel)))
        if (c->count() > 0) c->setItemText(0, QString::fromStdString(Caption));
}

void TAppMenuPage::Action_Check_UpdateExecute() {
    // A missing connection hook counts as offline, so the update hook runs only after a clear yes.
    if (Host.CheckInternetConnection && Host.CheckInternetConnection()) {
        Run(Host.CheckAndDoUpdate);
        return;
    }
    ShowNoInternetMessage(true, "");
}

// ---- hidden features ---------------------------------------------------------------------------------

void TAppMenuPage::BuildHiddenFeatures() {
    TExPanel* g = AddGroup("scExPanel_HiddenFeatures", N_("Hidden Features"), S::scExPanel_HiddenFeatures);
    g->setVisible(false);
    QToolButton* fix = AddButton(g->Client(), "Button_Fix_mx_Rho", Tr("Fix mx_rho"), Tr("Fix mx_rho"));
    connect(fix, &QToolButton::clicked, this, [this] { Run(Host.FixMxRho); });
    g->ClientLayout()->addWidget(fix);
    g->ClientLayout()->addWidget(AddRows(
        g->Client(), {S::BMDSpinEdit_Fix_mx_rho_thres, S::BMDSpinEdit_Fix_mx_rho_Max},
        {TRowView(S::BMDSpinEdit_Fix_mx_rho_thres, TRowWidget::rwSpinEdit).WithPrecision(4),
         TRowView(S::BMDSpinEdit_Fix_mx_rho_Max, TRowWidget::rwSpinEdit).WithPrecision(4)}));
    auto* grid = new TFlowGridLayout(2);
    grid->setSpacing(2);
    g->ClientLayout()->addLayout(grid);
    const struct {
        const char* Name;
        const char* Caption;
        const char* Hint;
        bool Settled, Export;
    } buttons[] = {{"Button_Export_DryStokeMap", N_("Export \u25B6"), N_("Export DryStokeMap"), false, true},
                   {"Button_Import_DryStokeMap", N_("\u25C0 Import"), N_("Import DryStokeMap"), false, false},
                   {"Button_Export_SettledPaintMap", N_("Export \u25B6"), N_("Export Settled Paint Map"), true, true},
                   {"Button_Import_SettledPaintMap", N_("\u25C0 Import"), N_("Import Settled Paint Map"), true, false}};
    for (const auto& d : buttons) {
        QToolButton* b = AddButton(g->Client(), d.Name, Tr(d.Caption), Tr(d.Hint));
        // Copied out of the table, which is gone when the function returns while the click handler
        // lives on.
        const bool settled = d.Settled, exp = d.Export;
        connect(b, &QToolButton::clicked, this, [this, settled, exp] {
            // The dry-stroke map is written or read only with Shift held.
            const bool mock = !settled && !(QApplication::keyboardModifiers() & Qt::ShiftModifier);
            if (exp)
                ExportDryMaskMap(settled, mock);
            else
                ImportDryMaskMap(settled, mock);
        });
        grid->addWidget(b);
    }
}

// Shows the controls kept for level 3 and above and hides them below it. It can be called again
// when the level changes, since each call sets both directions.
void TAppMenuPage::SetUserLevel(int Level) {
    if (QWidget* c = Control(S::CheckBox_Shadow)) c->setVisible(Level >= 3);
    for (const auto& [item, action] : FActionItems)
        if (item->objectName() == "SaveasFolder1" || item->objectName() == "LoadasFolder1") item->setVisible(Level >= 3);
    if (FWindowButtons[awRecorder]) FWindowButtons[awRecorder]->setVisible(Level >= 3);
    ApplyColorSpaceLevel(Level);
}

void TAppMenuPage::SetBetaFeatures(int Level) {
    // Group() is used without a null test because the constructor builds this group.
    Group("scExPanel_HiddenFeatures")->setVisible(Level > 2);
    // The global preset group is added by its own binding.
    if (auto* g = FBox->widget()->findChild<QWidget*>("Panel_Global_Desktop_Profile")) g->setVisible(Level > 2);
}

// From the page's buttons, Mock is false for the settled map and, for the dry-stroke map, false
// only with Shift held. Host fills file; a missing hook or a failed save ends here without a
// message from this method.
void TAppMenuPage::ExportDryMaskMap(bool SettledPaint, bool Mock) {
    std::string file;
    if (!Host.SaveDryMaskMap || !Host.SaveDryMaskMap(SettledPaint, Mock, file)) return;
    // A mock run saved nothing: there is nothing to show.
    if (!Mock) Run(Host.ShowTextureMapReady, file);
}

void TAppMenuPage::ImportDryMaskMap(bool SettledPaint, bool Mock) {
    if (Host.LoadDryMaskMap) Host.LoadDryMaskMap(SettledPaint, Mock);
}

// ---- model ---------------------------------------------------------------------------------------------

void TAppMenuPage::WatchModel() {
    for (TSettingId id : {TSettingId(S::scGPSwitch_BlackAndWhite), TSettingId(S::ComboBox_AlphaMode)})
        FTokens.push_back(FModel.OnViewChange(id, [this](TSettingId) { ApplyRenderingVisibility(); }));
    // The checker switch chooses between "Transparent" and "No Alpha".
    FTokens.push_back(FModel.OnChange(S::scGPSwitch_DisplayChecker, [this](TSettingId) {
        // On picks index 1 and off picks index 0, so a change of the switch also replaces a choice
        // of 2 or 3 made in the combo.
        FModel.SetIndex(S::ComboBox_AlphaMode, FModel.Bool(S::scGPSwitch_DisplayChecker) ? 1 : 0);
    }));
}

// ---- recent artworks -----------------------------------------------------------------------------------

void TAppMenuPage::UpdateRecentFiles(const QStringList& Files) {
    FRecent = Files;
    // actions() returns a copy of the list, so deleting while going through it does not disturb
    // the loop.
    for (QAction* a : FRecentMenu->actions())
        delete a;
    FRecentMenu->clear();
    const int side = kRecentPreviewSide;
    for (int i = 0; i < Files.size(); ++i) {
        // An entry is the artwork's path without extension (an older list may still name the file).
        QString base = Files[i];
        // The extension is cut so that both kinds of entry give the same name and preview:
        // "Lake.qaw" and "Lake" are both shown as Lake.
        if (base.endsWith(".qaw", Qt::CaseInsensitive)) base.chop(4);
        // An & in a file name would otherwise be taken as a shortcut mark and vanish.
        QAction* a = FRecentMenu->addAction(TMRUFiles::EscapeAmpersands(QFileInfo(base).fileName()));
        a->setObjectName(QString("RecentArtwork%1").arg(i));
        a->setToolTip(base);
        a->setData(i);
        const QIcon icon = RecentPreview(base, side);
        if (!icon.isNull()) a->setIcon(icon);
        // The index is captured, not the path. It stays valid because FRecent and the menu are
        // replaced together.
        connect(a, &QAction::triggered, this, [this, i] { OpenRecentArtwork(i); });
    }
    FRecentMenu->setEnabled(true);
}

// Opens one recent entry. PromptSaveForPaperChange goes first and can stop everything; the index
// is tested after it, against the list as it then stands. A missing OpenArtwork hook is treated
// like a failed opening and ends in the error box.
void TAppMenuPage::OpenRecentArtwork(int Index) {
    if (Host.PromptSaveForPaperChange && !Host.PromptSaveForPaperChange()) return;
    if (Index < 0 || Index >= FRecent.size()) return;
    const QString file = FRecent[Index];
    if (Host.OpenArtwork && Host.OpenArtwork(file)) return;
    // The entry stays: the artwork may come back (a drive plugged in again).
    Run(Host.ShowSettings);
    Run(Host.CloseWelcome);
    ShowErrorBox("Lumiwash", _("Error opening artwork."));
}

// ---- lookups -------------------------------------------------------------------------------------------

TExPanel* TAppMenuPage::Group(const char* Name) const {
    const auto it = FGroups.find(Name);
    return it == FGroups.end() ? nullptr : it->second;
}

// Searches the panels in the order they were made and gives null when none has the row. The first
// match wins, so a row should stand in only one panel of this page.
QWidget* TAppMenuPage::Control(TSettingId Id) const {
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(Id)) return w;
    return nullptr;
}

// Null for an unknown name. BindActions skips the null test for several names, so renaming a
// button means changing the name there too.
QToolButton* TAppMenuPage::Button(const char* Name) const {
    const auto it = FButtons.find(Name);
    return it == FButtons.end() ? nullptr : it->second;
}

QMenu* TAppMenuPage::Menu(const char* Name) const {
    const auto it = FMenus.find(Name);
    return it == FMenus.end() ? nullptr : it->second;
}

} // namespace lw
