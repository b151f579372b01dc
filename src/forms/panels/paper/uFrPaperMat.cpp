/*
 * Edits the paper material: sliders, switches, a tint palette and texture loaders, nearly all of
 * them views of rows in one settings model. Bind comes first, storing the model, loader and
 * presets and building the controls; Init then restores the page state and loads the selected
 * preset's pictures. A preset change runs in two halves that share the saved pause state and a
 * skip flag. Opening an artwork selects its preset and then lays the artwork's own values over it.
 * FShowingPictures marks pictures set by code, so they are not taken for the user's choice.
 */
#include "uFrPaperMat.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "CursorHandler.h"
#include "uArtworkInfo.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uExPanel.h"
#include "uFormDockable.h"
#include "uFormSplash.h"
#include "uFrBarSpinEdit.h"
#include "uFrBarSpinEdit2.h"
#include "uShownNumber.h"
#include "uFrameImageLoader.h"
#include "uFrameImageSlider.h"
#include "uFrameProfileManager.h"
#include "uFrameSlider.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uPaperMatValues.h"
#include "uPaperTextures.h"
#include "uProfileManager.h"
#include "uSettingBinding.h"
#include "uTabFit.h"
#include "uTranslate.h"
#include "uUtilsColor.h"
#include "uQtTranslate.h"

namespace lw {

namespace fs = std::filesystem;
using P = TPaperMatCtl;

namespace {

QColor ToQColor(TColor c) {
    // A TColor keeps red in its lowest byte: 0xE0F0FF gives red 255, green 240, blue 224.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QImage ToQImage(const TPixels32& p) {
    if (p.Width < 1 || p.Height < 1) return {};
    // This QImage only wraps the pixel buffer, with rows of Width * 4 bytes and no gaps. The copy
    // gives the result its own pixels, so it stays valid after the texture's picture changes or
    // goes.
    return QImage(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
                  QImage::Format_ARGB32)
        .copy();
}

constexpr const char* kPageSection = "FrPaperMat";
constexpr const char* kTintNames[5] = {N_("Pure White"), N_("Off White"), N_("Pale Green"), N_("Pale Orange"),
                                       N_("Light Gray")};

// Drops on a widget (the "Texture Map" tab) go to a loader.
class TDropForwarder : public QObject {
public:
    // The target is the parent, so the forwarder is deleted with it. The target has to accept
    // drops, as Qt sends drag events only to widgets that do.
    TDropForwarder(QWidget* Target, TFrameImageLoader* Loader) : QObject(Target), FLoader(Loader) {
        Target->setAcceptDrops(true);
        Target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::DragEnter) {
            auto* d = static_cast<QDragEnterEvent*>(E);
            // A drag without URLs is left unaccepted, so no drop follows. The event is swallowed
            // in either case, and the target's own handlers don't see it.
            if (d->mimeData()->hasUrls()) d->acceptProposedAction();
            return true;
        }
        if (E->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(E);
            FLoader->DropFiles(DroppedFiles(d->mimeData()));
            d->acceptProposedAction();
            return true;
        }
        return false;
    }

private:
    TFrameImageLoader* FLoader;
};

// Runs a function whenever the watched widget is shown or hidden by its owner.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QWidget* Target, std::function<void(bool)> Fn) : QObject(Target), FFn(std::move(Fn)) {
        Target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        // Qt sends ShowToParent and HideToParent when the widget itself is shown or hidden, even
        // if a parent is hidden at that moment. Plain show events would also follow the whole
        // window. Returning false lets the widget go on handling its events.
        if (E->type() == QEvent::ShowToParent) FFn(true);
        if (E->type() == QEvent::HideToParent) FFn(false);
        return false;
    }

private:
    std::function<void(bool)> FFn;
};

} // namespace

// ---- tint palette ----------------------------------------------------------------------------------

TTintPalette::TTintPalette(TSettingsModel& Model, TSettingId Row, QWidget* Parent)
    : QWidget(Parent), FModel(Model), FRow(Row) {
    setObjectName("mbColorPalette_Paper_Tint");
    setAccessibleName(Tr("Tint"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tells the layout to ask heightForWidth, since the number of rows depends on how many cells
    // fit the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const TSettingDef& d = TSettingsModel::Def(Row);
    for (int i = 0; i < CellCount; ++i) {
        const std::string text(SettingItem(d, i)); // "$00BBGGRR"
        // Drops the "$" and reads the rest as hex: "$00E0F0FF" becomes 0xE0F0FF. std::stoul throws
        // on text without digits, so each item of the row must have this form.
        FColors[size_t(i)] = static_cast<TColor>(std::stoul(text.substr(1), nullptr, 16));
        const QColor c = ToQColor(FColors[size_t(i)]);
        auto* b = new QToolButton(this);
        b->setObjectName(QString("TintCell%1").arg(i));
        b->setCheckable(true);
        b->setAutoRaise(false);
        // The text is translated as a whole and the numbers are filled in afterwards, so a
        // translation may move the placeholders but must keep them.
        const QString rgb = QString::fromUtf8(_("RGB(%r, %g, %b)"))
                                .replace("%r", QString::number(c.red()))
                                .replace("%g", QString::number(c.green()))
                                .replace("%b", QString::number(c.blue()));
        b->setToolTip(rgb);
        // The first five cells have names in kTintNames; the others are announced by their RGB
        // text.
        b->setAccessibleName(i < 5 ? Tr(kTintNames[i]) : rgb);
        b->setAccessibleDescription(rgb);
        // The same outer size picked or not: the thin border's padding makes up the thick one.
        b->setStyleSheet(QString("QToolButton { background: %1; border: 1px solid #909090; padding: 2px; }"
                                 "QToolButton:checked { border: 3px solid #3070D0; padding: 0px; }")
                             .arg(c.name()));
        // A click toggles a checkable button by itself, so picking the selected cell again would
        // uncheck it. Show sets the marks back from the model. The callback comes last, when the
        // model already holds the new index.
        connect(b, &QToolButton::clicked, this, [this, i] {
            FModel.SetIndex(FRow, i);
            Show();
            if (OnCellClick) OnCellClick(i);
        });
        FCells[size_t(i)] = b;
    }
    // Needs every cell to exist, as it measures and resizes them all.
    SetCellSize(40);
    // Keeps the marks right when the row is changed elsewhere, such as by a preset. The destructor
    // gives the token back, so the model has to outlive the palette.
    FToken = FModel.OnViewChange(FRow, [this](TSettingId) { Show(); });
    Show();
}

TTintPalette::~TTintPalette() {
    FModel.Unsubscribe(FToken);
}

void TTintPalette::SetCellSize(int Size) {
    // Never under the size the style needs for a cell with its border.
    int least = 0;
    for (QToolButton* b : FCells)
        least = std::max({least, b->minimumSizeHint().width(), b->minimumSizeHint().height()});
    // Size 40 gives 24 pixels and size 60 gives 34, unless the style needs more. The neediest cell
    // sets the size for all, which keeps the grid regular.
    FCell = std::max(Size / 2 + 4, least);
    for (QToolButton* b : FCells)
        b->setFixedSize(FCell, FCell);
    updateGeometry();
    PlaceCells();
}

int TTintPalette::Columns(int Width) const {
    // n cells take n * FCell plus n - 1 gaps, so one extra gap is added to the width before
    // dividing by cell plus gap. A width too small for one cell still gives one column, which also
    // keeps heightForWidth from dividing by zero.
    const int fit = (Width - 2 * kMargin + kSpacing) / (FCell + kSpacing);
    return std::clamp(fit, 1, CellCount);
}

int TTintPalette::heightForWidth(int Width) const {
    // Rounds up, so a part-filled last row counts: 12 cells in 5 columns would give (12 + 4) / 5 =
    // 3 rows.
    const int rows = (CellCount + Columns(Width) - 1) / Columns(Width);
    return 2 * kMargin + rows * FCell + (rows - 1) * kSpacing;
}

QSize TTintPalette::sizeHint() const {
    // The preferred width puts all cells in one row.
    const int w = 2 * kMargin + CellCount * FCell + (CellCount - 1) * kSpacing;
    return {w, heightForWidth(w)};
}

QSize TTintPalette::minimumSizeHint() const {
    // At the narrowest one cell a row: the palette never sets the width of the page.
    const int w = 2 * kMargin + FCell;
    return {w, heightForWidth(w)};
}

void TTintPalette::resizeEvent(QResizeEvent* E) {
    QWidget::resizeEvent(E);
    // The cells are placed by hand, not by a layout, so a new width has to lay them out again.
    PlaceCells();
}

void TTintPalette::PlaceCells() {
    // Fills row by row: with 5 columns, cell 7 lands in column 2 of row 1, both counted from 0.
    const int columns = Columns(width());
    for (int i = 0; i < CellCount; ++i)
        FCells[size_t(i)]->move(kMargin + (i % columns) * (FCell + kSpacing),
                                kMargin + (i / columns) * (FCell + kSpacing));
}

void TTintPalette::Show() {
    // An index of -1 matches no cell and leaves the whole palette unmarked, as for an artwork
    // whose tint is not in it.
    const int sel = FModel.Index(FRow);
    for (int i = 0; i < CellCount; ++i)
        FCells[size_t(i)]->setChecked(i == sel);
}

// ---- page ------------------------------------------------------------------------------------------

TFrPaperMat::TFrPaperMat() : TToolFrame("FrPaperMat", "Paper Material") {
    ScrollBox()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A tick every 50 ms, 20 a second. The timer is started and stopped by the "Animated" switch's
    // handler in WatchModel.
    FTimerStreakAnimation.setInterval(50);
    connect(&FTimerStreakAnimation, &QTimer::timeout, this, [this] { StreakAnimationTick(); });
}

TFrPaperMat::~TFrPaperMat() {
    FTimerStreakAnimation.stop();
    // The handlers capture this and the page does not own the model, so they must be gone before
    // the page is.
    if (FModel)
        for (int t : FTokens)
            FModel->Unsubscribe(t);
    if (FPresets) {
        FPresets->OnBeforeProfileChange = nullptr;
        FPresets->OnAfterProfileChange = nullptr;
    }
    if (FLoader) FLoader->Hooks.AfterLoad = nullptr;
}

TExPanel* TFrPaperMat::AddCategory(const char* Name, const char* Caption, int Tag, bool RolledUp) {
    auto* p = new TExPanel(Tr(Caption), ScrollContent());
    p->setObjectName(Name);
    p->setAccessibleName(Tr(Caption));
    p->SetTag(Tag);
    p->SetRolledUp(RolledUp);
    auto* l = static_cast<QVBoxLayout*>(ScrollContent()->layout());
    // Goes in front of the layout's last item, so categories appear in the order they are added.
    l->insertWidget(l->count() - 1, p);
    FCategories.push_back(p);
    return p;
}

TSettingsPanel* TFrPaperMat::AddRows(QWidget* Parent, std::initializer_list<TSettingId> Rows,
                                     std::initializer_list<TRowView> Views) {
    std::vector<TSettingId> rows(Rows);
    std::vector<TRowView> views(Views);
    auto* panel = new TSettingsPanel(*FModel, rows, views, Parent);
    // A field moves below its label where the two don't fit side by side; the page has no
    // horizontal scroll bar to reach what sticks out.
    if (auto* f = qobject_cast<QFormLayout*>(panel->layout())) f->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Control looks rows up in FPanels, so a panel left out of it could not be found by the later
    // steps that name, hide or caption its rows.
    FPanels.push_back(panel);
    return panel;
}

QTabWidget* TFrPaperMat::AddTabs(TExPanel* Panel) {
    auto* t = new QTabWidget(Panel->Client());
    t->setObjectName(Panel->objectName() + "_Tabs");
    t->setAccessibleName(Panel->Caption());
    t->setDocumentMode(true);
    Panel->ClientLayout()->addWidget(t);
    TTabFit::Attach(t);
    return t;
}

QWidget* TFrPaperMat::AddTab(QTabWidget* Tabs, const char* Caption, std::initializer_list<TSettingId> Rows,
                             std::initializer_list<TRowView> Views) {
    auto* panel = AddRows(Tabs, Rows, Views);
    panel->setAccessibleName(Tr(Caption));
    Tabs->addTab(panel, Tr(Caption));
    return panel;
}

QWidget* TFrPaperMat::Control(TSettingId Id) const {
    // The first panel that has the row wins. Rows without a control on the page give null, which
    // callers have to test.
    for (TSettingsPanel* p : FPanels)
        if (QWidget* w = p->WidgetOf(Id)) return w;
    return nullptr;
}

TExPanel* TFrPaperMat::Category(const char* Name) const {
    for (TExPanel* p : FCategories)
        if (p->objectName() == Name) return p;
    return nullptr;
}

void TFrPaperMat::Bind(TSettingsModel& Model, TPaperMaterialValues& Values, TPaperTextureLoader& Loader,
                       TProfileManager& Presets, TPanelStorage* PageStorage) {
    // Binds once; a second call changes nothing. The objects are borrowed and must outlive their
    // use by the page.
    if (FModel) return;
    FModel = &Model;
    FValues = &Values;
    FLoader = &Loader;
    FPresets = &Presets;
    FPageStorage = PageStorage;
    // The controls come before the handlers, because the handlers reach for FBoundaryTabs, FTint
    // and the rows' widgets.
    BuildControls();
    WatchModel();
    FPresets->OnBeforeProfileChange = [this](bool&, int index) { BeforePresetChange(index); };
    FPresets->OnAfterProfileChange = [this](int index) { AfterPresetChange(index); };
    // Folder and index are asked for at the time of each load, so the loader follows the selected
    // preset without being told of a change.
    FLoader->Hooks.Folder = [this] { return FPresets->GetProfilePath(); };
    FLoader->Hooks.PresetIndex = [this] { return FPresets->SelectedProfileIndex(); };
    FLoader->Hooks.AfterLoad = [this] { ShowLoadedPictures(); };
}

void TFrPaperMat::BuildControls() {
    // Controls: the easy sliders in four groups, and the three switches.
    TExPanel* controls = AddCategory("ExPanel_Controls", N_("Controls"), 0, false);
    // Makes one titled box of image sliders. Its panel joins FPanels as the others do, so Control
    // finds these rows too.
    auto group = [&](const char* caption, std::initializer_list<TSettingId> rows) {
        auto* g = new QGroupBox(Tr(caption), controls->Client());
        g->setAccessibleName(Tr(caption));
        auto* l = new QVBoxLayout(g);
        l->setContentsMargins(2, 2, 2, 2);
        std::vector<TRowView> views;
        for (TSettingId id : rows)
            views.emplace_back(id, TRowWidget::rwImageSlider);
        auto* panel = new TSettingsPanel(*FModel, std::vector<TSettingId>(rows), views, g);
        // The caption above its slider: the page stays narrow.
        if (auto* f = qobject_cast<QFormLayout*>(panel->layout()))
            f->setRowWrapPolicy(QFormLayout::WrapAllRows);
        FPanels.push_back(panel);
        l->addWidget(panel);
        controls->ClientLayout()->addWidget(g);
    };
    group(N_("Texture"), {P::FrameImageSlider_Paper_Texture, P::FrameImageSlider_Granulation,
                          P::FrameImageSlider_GranulationBias});
    group(N_("Boundary"), {P::FrameImageSlider_Boundary_Roughness, P::FrameImageSlider_Boundary_Darkening});
    group(N_("Flow"), {P::FrameImageSlider_Pigment_Hindrance, P::FrameImageSlider_Viscosity});
    group(N_("Reception"),
          {P::FrameImageSlider_Absorbance, P::FrameImageSlider_Color_Deposit_On_Saturated_Paper});
    controls->ClientLayout()->addWidget(
        AddRows(controls->Client(),
                {P::Switch_GranulationPerLayer, P::Switch_DrySampleRemap, P::Switch_BoundaryPigment}));

    // Tint.
    TExPanel* tint = AddCategory("ExPanel_Tint", N_("Tint"), 0, false);
    FTint = new TTintPalette(*FModel, P::mbColorPalette_Paper_Tint, tint->Client());
    // A click gives the paper its tint directly, while the handler in WatchModel stands back as
    // long as SkipApplySavedParams is set. It also marks the cached rendering as dirty and
    // restarts the idle count, which that handler does not do.
    FTint->OnCellClick = [this](int i) {
        if (Paper) Paper->ArtworkInfo.SetPaperTint(FTint->CellColor(i));
        RefreshRendering();
        if (Host.ResetIdle) Host.ResetIdle();
    };
    tint->ClientLayout()->addWidget(FTint);

    BuildTextureCategory();

    // Boundary.
    TExPanel* boundary = AddCategory("ExPanel_Boundary", N_("Boundary"), 3, true);
    FBoundaryTabs = AddTabs(boundary);
    AddTab(FBoundaryTabs, N_("Dry"),
           {P::FrameSlider_Graininess, P::FrameSlider_Imprint_Fill, P::FrameSlider_Softness});
    AddTab(FBoundaryTabs, N_("Wet"),
           {P::CheckBox_boundaryTrimming, P::FrameSlider_Boundary_Softness, P::FrameSlider_Boundary_Threshold,
            P::CheckBox_Fibrous_Edge, P::FrameSlider_Fibrous_Min_Cut});
    // This page and "Drk" are kept in members because ShowTrimmingTabs shows and hides them.
    FTabRgh = AddTab(FBoundaryTabs, N_("Rgh"),
                     {P::CheckBox_Edge_Rougher, P::FrameSlider_Rougher_Bias, P::FrameSlider_Rougher_Degree,
                      P::FrameSlider_Rougher_Scale});
    FTabDrk = AddTab(FBoundaryTabs, N_("Drk"),
                     {P::CheckBox_BoundaryDarkening, P::FrameSlider_BoundaryDarkening,
                      P::FrameSlider_BoundaryDarkeningWidth, P::FrameSlider_Darken_Thres,
                      P::CheckBox_Darken_Gradual, P::FrBarSpinEdit_EdgeDarken_Thres0,
                      P::FrBarSpinEdit_EdgeDarken_Thres1, P::FrameSlider1},
                     {TRowView(P::FrBarSpinEdit_EdgeDarken_Thres0, TRowWidget::rwSpinEdit),
                      TRowView(P::FrBarSpinEdit_EdgeDarken_Thres1, TRowWidget::rwSpinEdit)});

    // Edge (Advanced 2).
    TExPanel* edge = AddCategory("ExPanel_Edge_Advanced2", N_("Edge (Advanced 2)"), 3, true);
    QTabWidget* et = AddTabs(edge);
    AddTab(et, N_("Gen"),
           {P::CheckBox_GSampleDelta_Diagonal, P::FrameSlider_SDF_Gen_sample_delta,
            P::FrameSlider_FeiBai_Dry_Thres, P::CheckBox_SDF_Soak_New});
    AddTab(et, N_("Sampl"), {P::FrameSlider_SDF_Usage_sample_delta});
    AddTab(et, N_("Dry Sampl"),
           {P::CheckBox_FB_SDF_Sample_Delta, P::CheckBox_SDF_Dry_Sample_Vary,
            P::FrameSlider_SDF_Sample_Delta_Dry0, P::FrameSlider_SDF_Sample_Delta_Dry1,
            P::FrameSlider_SDF_Sample_Delta_Dry2, P::FrameSlider_SDF_Sample_Delta_Dry3,
            P::FrameSlider_SDF_Sample_Delta_Dry0x, P::FrameSlider_SDF_Sample_Delta_Dry1x,
            P::FrameSlider_SDF_Sample_Delta_Dry2x, P::FrameSlider_SDF_Sample_Delta_Dry3x,
            P::FrameSlider_Dry_Thin_Focus});
    AddTab(et, N_("Dry Sampl Remap"),
           {P::CheckBox_DrySampleRemap, P::FrBarSpinEdit_DrySampleRemap0, P::FrBarSpinEdit_DrySampleRemap1},
           {TRowView(P::FrBarSpinEdit_DrySampleRemap0, TRowWidget::rwSpinEdit),
            TRowView(P::FrBarSpinEdit_DrySampleRemap1, TRowWidget::rwSpinEdit)});

    // Rendering.
    TExPanel* rendering = AddCategory("ExPanel_Rendering", N_("Rendering"), 3, true);
    QTabWidget* rt = AddTabs(rendering);
    AddTab(rt, N_("Wet-Dry"),
           {P::FrameSlider_FeiBai_Mask_Thres, P::FrameSlider_FeiBai_Wet_Mod_Dry,
            P::FrameSlider_FeiBai_Wet_Dry_Transit});
    AddTab(rt, N_("Debug"), {P::CheckBox_Hide_Dry_Layer, P::CheckBox_Hide_Wet_Layer, P::CheckBox_Trim_Wet});

    // Water Flow.
    TExPanel* flow = AddCategory("ExPanel_Water_Flow", N_("Water Flow"), 3, true);
    QTabWidget* ft = AddTabs(flow);
    AddTab(ft, N_("Pin"), {P::FrameSlider_Pinning_Base, P::FrameSlider_Pinning_Disorder});
    AddTab(ft, N_("Hndrn"),
           {P::FrameSlider_Hindrance_Base, P::FrameSlider_Hindrance_Disorder,
            P::FrameSlider_Hindrance_Upper_Limit, P::FrameSlider_Hindrance_Pigment});
    AddTab(ft, N_("Moist"),
           {P::FrameSlider_Surf_Capacity, P::FrameSlider_evapor_Surf, P::FrameSlider_EvaporBoundary});
    AddTab(ft, N_("Adv"), {P::FrameSlider_AdvectMod, P::FrameSlider_Omega, P::CheckBox_Paper_Wrap_Around});
    AddTab(
        ft, N_("Mask rho"),
        {P::CheckBox_MaskmrhoRemap, P::FrBarSpinEdit_Mask_MaxRho_Remap0, P::FrBarSpinEdit_Mask_MaxRho_Remap1},
        {TRowView(P::FrBarSpinEdit_Mask_MaxRho_Remap0, TRowWidget::rwSpinEdit),
         TRowView(P::FrBarSpinEdit_Mask_MaxRho_Remap1, TRowWidget::rwSpinEdit)});

    // Wet Enhancement.
    TExPanel* wet = AddCategory("ExPanel_Wet_Enhancement", N_("Wet Enhancement"), 3, false);
    QTabWidget* wt = AddTabs(wet);
    AddTab(wt, N_("Feathering"),
           {P::CheckBox_Streak_Enhancement, P::ComboBox_Streak_Mode, P::CheckBox_StreakNew,
            P::BarSpinEdit_Streak_NormalizedDeg, P::BarSpinEdit_Streak_ScaleNew,
            P::FrameSlider_Streak_Perturb_Factor2, P::ComboBox_StreakHQ,
            P::FrameSlider_Enhancement_Streak_Scale},
           {TRowView(P::BarSpinEdit_Streak_NormalizedDeg, TRowWidget::rwSpinEdit),
            TRowView(P::BarSpinEdit_Streak_ScaleNew, TRowWidget::rwSpinEdit)});
    AddTab(wt, N_("Dithering"),
           {P::CheckBox_RenderWithDither, P::FrameSlider_Flow_Dither_Factor2,
            P::FrameSlider_Flow_Dither_Thres_Exp, P::CheckBox_Dithering_Experiment_thres});
    AddTab(wt, N_("Extra"),
           {P::CheckBox_Render_Enhance_Auto_Feather, P::CheckBox_Render_Enhance_Auto_Dither,
            P::CheckBox_Enhancement_ScaleAdjusted, P::CheckBox_Streak_TC_Center,
            P::FrameSlider_Render_Enhance_Master2, P::scSwitch_ManualToggle, P::scGPSwitch_Streaks_animated});
    AddTab(wt, N_("BackTrace"), {P::CheckBox_Render_Enhance_Backtrace, P::FrameSlider_BacktraceDryThres});

    // Rows the page keeps hidden.
    for (TSettingId id : {TSettingId(P::FrameSlider_Surf_Capacity), TSettingId(P::CheckBox_Paper_Wrap_Around),
                          TSettingId(P::CheckBox_PinningMap_Debug)})
        if (QWidget* w = Control(id)) w->hide();
    // Switches without a caption of their own.
    if (auto* c = qobject_cast<QAbstractButton*>(Control(P::scSwitch_ManualToggle))) c->setText(Tr("Manual"));
    if (auto* c = qobject_cast<QAbstractButton*>(Control(P::scGPSwitch_Streaks_animated)))
        c->setText(Tr("Animated"));
    if (auto* c = qobject_cast<QAbstractButton*>(Control(P::scSwitch_PaperTextue_FlipXY)))
        c->setText(Tr("Flip XY"));
    // The three switches: a short caption, their row's text as the hint.
    const std::pair<TSettingId, const char*> switches[] = {
        {P::Switch_GranulationPerLayer, N_("Granulation per layer")},
        {P::Switch_DrySampleRemap, N_("Dry touch remap")},
        {P::Switch_BoundaryPigment, N_("Boundary pigment")}};
    for (const auto& [id, caption] : switches)
        if (auto* c = qobject_cast<QAbstractButton*>(Control(id))) {
            c->setToolTip(Tr(TSettingsModel::Def(id).Caption));
            c->setText(Tr(caption));
            c->setAccessibleDescription(c->toolTip());
        }
    // Rows whose controls carry no caption of their own get a short one.
    const std::pair<TSettingId, const char*> captions[] = {
        {P::FrameSlider_Boundary_Threshold, N_("Threshold")},
        {P::FrameSlider_BoundaryDarkening, N_("Darkening")},
        {P::FrameSlider_Darken_Thres, N_("Thres")},
        {P::FrBarSpinEdit_EdgeDarken_Thres0, N_("Thres 0")},
        {P::FrBarSpinEdit_EdgeDarken_Thres1, N_("Thres 1")},
        {P::FrameSlider_SDF_Sample_Delta_Dry0, N_("Dry 0")},
        {P::FrameSlider_SDF_Sample_Delta_Dry1, N_("Dry 1")},
        {P::FrameSlider_SDF_Sample_Delta_Dry2, N_("Dry 2")},
        {P::FrameSlider_SDF_Sample_Delta_Dry3, N_("Dry 3")},
        {P::FrameSlider_SDF_Sample_Delta_Dry0x, N_("Dry 0x")},
        {P::FrameSlider_SDF_Sample_Delta_Dry1x, N_("Dry 1x")},
        {P::FrameSlider_SDF_Sample_Delta_Dry2x, N_("Dry 2x")},
        {P::FrameSlider_SDF_Sample_Delta_Dry3x, N_("Dry 3x")},
        {P::FrBarSpinEdit_DrySampleRemap0, N_("Low")},
        {P::FrBarSpinEdit_DrySampleRemap1, N_("High")},
        {P::FrBarSpinEdit_Mask_MaxRho_Remap0, N_("Low")},
        {P::FrBarSpinEdit_Mask_MaxRho_Remap1, N_("High")},
        {P::BarSpinEdit_Streak_NormalizedDeg, N_("Normalized")},
        {P::BarSpinEdit_Streak_ScaleNew, N_("Scale New")},
        {P::FrameSlider_Streak_Perturb_Factor2, N_("Perturb")},
        {P::FrameSlider_Flow_Dither_Factor2, N_("Dither")},
        {P::FrameSlider_Flow_Dither_Thres_Exp, N_("Thres")},
    };
    // Has to run before the naming loop further down, which reads the sliders' captions back as
    // their accessible names.
    for (const auto& [id, caption] : captions) {
        QWidget* w = Control(id);
        if (!w) continue;
        w->setAccessibleName(Tr(caption));
        if (auto* slider = qobject_cast<TFrameSlider*>(w)) slider->SetCaption(Tr(caption));
        // The row's hint would read its internal name.
        if (auto* spin = qobject_cast<TFrBarSpinEdit*>(w)) spin->SetHint(Tr(caption));
        if (auto* spin = qobject_cast<TFrBarSpinEdit2*>(w)) spin->SetHint(Tr(caption));
        // The row's panel is not known here, so all are asked; labelForField returns null where
        // the widget is not a field of that form.
        for (TSettingsPanel* panel : FPanels)
            if (auto* f = qobject_cast<QFormLayout*>(panel->layout()))
                if (auto* label = qobject_cast<QLabel*>(f->labelForField(w))) label->setText(Tr(caption));
    }
    // Every row's control and its parts carry the row's caption for screen readers.
    const auto all = AllSettingDefs();
    for (const TSettingDef& d : SettingDefsOf(TSettingOwner::soPaperMat)) {
        // An ID is the row's position in the full table, found by pointer distance. This holds
        // only while SettingDefsOf gives references into the same array as AllSettingDefs, not
        // copies.
        const TSettingId id(static_cast<uint16_t>(&d - all.data()));
        QWidget* w = Control(id);
        if (!w) continue;
        // The name comes from the first source that has one. A slider's caption or an image
        // slider's hint replaces the name already set. If it is still empty, a button whose row
        // has no caption lends its text without the "&". Last come the row's caption and, failing
        // that, its internal name.
        QString name = w->accessibleName();
        if (auto* slider = qobject_cast<TFrameSlider*>(w)) name = slider->Caption();
        if (auto* e = qobject_cast<TFrameImageSlider*>(w)) name = e->Hint();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty() && !*d.Caption)
            name = b->text().remove('&');
        if (name.isEmpty()) name = *d.Caption ? Tr(d.Caption) : QString::fromUtf8(d.Name);
        w->setAccessibleName(name);
        // The drop-down list of a combo box is a widget of its own and needs the name as well.
        if (auto* combo = qobject_cast<QComboBox*>(w)) combo->view()->setAccessibleName(name);
        for (QWidget* part : w->findChildren<QWidget*>())
            if (part->accessibleName().isEmpty()) part->setAccessibleName(name);
    }
    // Rolling a category up or down changes the height of the content, so the scroll area has to
    // be measured again.
    for (TExPanel* p : FCategories)
        p->OnRollUp = [this](TExPanel*) { RerfeshScrollBox(); };
    // The "Details" and "HiLt" tabs are for the developer level, as the "Boundary" section is.
    new TShowWatcher(boundary, [this](bool shown) {
        // Tab indexes in the order BuildTextureCategory adds them: 0 "Texture Map", 1 "Details", 2
        // "Mark Tex", 3 "HiLt". Adding or moving a tab there means changing these numbers.
        for (int i : {1, 3})
            FTexTabs->setTabVisible(i, shown);
    });
    // The change handlers run on later changes only, so the rows' present values are applied once
    // here.
    ShowVaryRows();
    ShowTrimmingTabs();
}

void TFrPaperMat::BuildTextureCategory() {
    TExPanel* tex = AddCategory("ExPanel_Texture_Advanced", N_("Texture (Advanced)"), 1, false);
    FTexTabs = AddTabs(tex);

    // Texture Map: the two loaders, the paper texture's "Default", then shift, flip and scale.
    auto* map = new QWidget(FTexTabs);
    map->setObjectName("TabSheet_TextureMap");
    map->setAccessibleName(Tr("Texture Map"));
    auto* ml = new QVBoxLayout(map);
    ml->setContentsMargins(2, 2, 2, 2);
    auto* loaders = new QHBoxLayout;
    FLoaderPaper = new TFrameImageLoader(map);
    FLoaderPaper->setObjectName("FrameImageLoaderPaperTexture");
    FLoaderPaper->setAccessibleName(Tr("Paper Texture"));
    FLoaderPaper->SetCaption(Tr("Paper Texture"));
    FLoaderDisorder = new TFrameImageLoader(map);
    FLoaderDisorder->setObjectName("FrameImageLoader_DisorderMap");
    FLoaderDisorder->setAccessibleName(Tr("Disorder Map"));
    FLoaderDisorder->SetCaption(Tr("Disorder Map"));
    for (TFrameImageLoader* l : {FLoaderPaper, FLoaderDisorder}) {
        l->setMinimumSize(96, 110);
        l->Image32_->ScaleMode = TImageLoaderView::smResize;
        loaders->addWidget(l);
    }
    ml->addLayout(loaders);
    FButtonPaperDefault = new QPushButton(Tr("Default"), map);
    FButtonPaperDefault->setObjectName("Button_Paper_Texture_Default");
    FButtonPaperDefault->setAccessibleName(Tr("Use the built-in paper texture"));
    // Stays hidden until UpdateDefaultButtons finds a texture of the user's.
    FButtonPaperDefault->hide();
    connect(FButtonPaperDefault, &QPushButton::clicked, this, [this] { UseDefaultPaperTextureClick(); });
    ml->addWidget(FButtonPaperDefault, 0, Qt::AlignLeft);
    FPopupPaper = new QMenu(this);
    FPopupPaper->setObjectName("PM_Paper_Texture");
    FPopupPaper->addAction(Tr("Use Default"), this, [this] { UseDefaultPaperTextureClick(); });
    // Qt emits this signal only under the CustomContextMenu policy, which UpdateDefaultButtons
    // sets while a user texture is in use. The point is relative to the loader and has to be
    // mapped to the screen for the menu.
    connect(FLoaderPaper, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FPopupPaper->popup(FLoaderPaper->mapToGlobal(p)); });
    ml->addWidget(AddRows(map,
                          {P::FrameSlider_PaperTexShiftX, P::FrameSlider_PaperTexShiftY,
                           P::scSwitch_PaperTextue_FlipXY, P::FrameSlider_Paper_Texture_Scale},
                          {TRowView(P::FrameSlider_Paper_Texture_Scale).WithSlots(64000)}));
    FTexTabs->addTab(map, Tr("Texture Map"));
    // A file dropped on the tab page itself goes to the paper texture, not to the disorder map.
    new TDropForwarder(map, FLoaderPaper);

    // Details: the "Alum" loader with its "Default", and the two scales.
    auto* details = new QWidget(FTexTabs);
    details->setAccessibleName(Tr("Details"));
    auto* dl = new QVBoxLayout(details);
    dl->setContentsMargins(2, 2, 2, 2);
    FLoaderAlum = new TFrameImageLoader(details);
    FLoaderAlum->setObjectName("FrameImageLoaderPaper_Alum_Texture");
    FLoaderAlum->setAccessibleName(Tr("Alum"));
    FLoaderAlum->SetCaption(Tr("Alum"));
    FLoaderAlum->setMinimumSize(96, 110);
    dl->addWidget(FLoaderAlum, 0, Qt::AlignLeft);
    FButtonAlumDefault = new QPushButton(Tr("Default"), details);
    FButtonAlumDefault->setObjectName("Button_AlumMap_Default");
    FButtonAlumDefault->setAccessibleName(Tr("Use the built-in alum map"));
    // The same handler as the paper texture's button: there is one way back, and it resets both
    // pictures together.
    connect(FButtonAlumDefault, &QPushButton::clicked, this, [this] { UseDefaultPaperTextureClick(); });
    dl->addWidget(FButtonAlumDefault, 0, Qt::AlignLeft);
    dl->addWidget(AddRows(details, {P::FrameSlider_DisorderMap_Scale, P::FrameSlider_PinningTextureScale,
                                    P::CheckBox_PinningMap_Debug}));
    FTexTabs->addTab(details, Tr("Details"));
    AddTab(FTexTabs, N_("Mark Tex"), {P::FrameSlider_MarkTex_Blank_Mod, P::FrameSlider_MarkTex_Pale_Mod});
    AddTab(FTexTabs, N_("HiLt"), {P::FrameSlider_HighLight_Alpha, P::FrameSlider_Hightlight_Threshold});
}

void TFrPaperMat::WatchModel() {
    // Registers a handler that takes no ID and keeps its token for the destructor. The handlers
    // read the model again when they run, so they see its current value.
    auto watch = [this](TSettingId id, std::function<void()> fn) {
        FTokens.push_back(FModel->OnChange(id, [fn = std::move(fn)](TSettingId) { fn(); }));
    };
    watch(P::CheckBox_SDF_Dry_Sample_Vary, [this] { ShowVaryRows(); });
    for (TSettingId id :
         {TSettingId(P::CheckBox_boundaryTrimming), TSettingId(P::CheckBox_GSampleDelta_Diagonal),
          TSettingId(P::CheckBox_SDF_Soak_New), TSettingId(P::CheckBox_MaskmrhoRemap)})
        watch(id, [this] { ShowTrimmingTabs(); });
    watch(P::scGPSwitch_Streaks_animated, [this] {
        if (FModel->Bool(P::scGPSwitch_Streaks_animated))
            FTimerStreakAnimation.start();
        else
            FTimerStreakAnimation.stop();
    });
    watch(P::CheckBox_Enhancement_ScaleAdjusted, [this] { UpdateScaleAdjCaption(); });
    // The palette's selection gives the paper its tint (unless a restore passes nothing on); the
    // selected preset's thumbnail shows it.
    watch(P::mbColorPalette_Paper_Tint, [this] {
        if (FValues->SkipApplySavedParams) return;
        const int i = FModel->Index(P::mbColorPalette_Paper_Tint);
        // Index -1 means a tint outside the palette; the paper then keeps the tint it has.
        if (Paper && i >= 0 && i < TTintPalette::CellCount)
            Paper->ArtworkInfo.SetPaperTint(FTint->CellColor(i));
        // Drawn after the tint is set, because DrawThumbnail takes its colour from the paper.
        if (FPresets) DrawThumbnail(FPresets->SelectedProfileIndex());
    });
}

bool TFrPaperMat::Init(int aBetaFeature, float Scale) {
    Count("Init");
    if (!FModel) return true; // not bound: an empty page (the window's own tests)
    SetBetaFeature(aBetaFeature);
    FValues->SetInitialized(true);
    UpdateStreakFactors();
    // FInitialized is still false, so the scale is applied even if it equals the current one. The
    // thumbnails wait for RefreshThumbnails further down.
    SetDPIScale(Scale);
    FLoaderPaper->SetJPEGOnly(true);
    FLoaderPaper->CustomImageFileFilter = ";*.QIM";
    FLoaderPaper->SetCustomExt("qim");
    FLoaderPaper->OnAfterLoading = [this](QObject*) {
        // ShowLoadedPictures also assigns images to this loader. Without the flag, a picture that
        // came from the preset would be processed as a new one from the user.
        if (!FShowingPictures && FLoaderPaper->ImageLoaded()) AfterUserPaperTexture();
    };
    FLoaderDisorder->OnAfterLoading = [this](QObject*) {
        if (!FShowingPictures && FLoaderDisorder->ImageLoaded()) {
            // A user's disorder map needs no further processing here; it only ends the default
            // state, which brings up the "Default" button on the "Details" tab.
            FDefaultPaperTexture_Alum = false;
            UpdateDefaultButtons();
        }
    };
    if (OnSimSplashStatus) OnSimSplashStatus(_("texture"));
    if (ModPaintSim) {
        // The loaders are given the addresses of the simulation's own textures, so the simulation
        // must outlive their use.
        FLoaderPaper->SetGLTexture(&ModPaintSim->Tex("MLInput", "PaperHeightField"));
        FLoaderDisorder->SetGLTexture(&ModPaintSim->Tex("MLInput", "DisorderMap"));
    }
    FLoaderPaper->SetFrameProfileManager(FPresets);
    FLoaderPaper->SetImageFileCopyFilename(FLoader->CurrentTextureName());
    FLoaderDisorder->SetFrameProfileManager(FPresets);
    FLoaderDisorder->SetImageFileCopyFilename("DisorderMap");
    RestorePageState();
    // The presets were restored with the other kinds at start; the selected one's pictures now.
    const int sel = FPresets->SelectedProfileIndex();
    // No cell selected, so the first one is taken before the textures and thumbnails follow.
    if (FModel->Index(P::mbColorPalette_Paper_Tint) < 0) FModel->SetIndex(P::mbColorPalette_Paper_Tint, 0);
    // The index is -1 when no preset is selected; the loader gets 0 instead.
    LoadPaperTextures(FPresets->GetProfilePath(), std::max(0, sel));
    if (Paper) Paper->ArtworkInfo.PaperProfileName = FPresets->GetProfileName(sel);
    RefreshThumbnails();
    // Set last: SetDPIScale redraws thumbnails only from here on, when the presets and pictures
    // are in place.
    FInitialized = true;
    return true;
}

void TFrPaperMat::SetDPIScale(float Scale) {
    // Before Init has finished, even an unchanged scale goes through, so that the palette gets its
    // first size.
    if (Scale == DPIScale() && FInitialized) return;
    TToolFrame::SetDPIScale(Scale);
    // A scale of 1.5 asks for 60, which SetCellSize turns into cells of 34 pixels or more.
    if (FTint) FTint->SetCellSize(static_cast<int>(std::lround(Scale * 40)));
    if (FInitialized) RefreshThumbnails();
}

void TFrPaperMat::SetBetaFeature(int Level) {
    FBetaFeature = Level;
    if (FValues) FValues->SetBetaFeature(Level);
}

void TFrPaperMat::MyOnAfterShow() {
    Count("MyOnAfterShow");
    // FSavedScrollPos is read from storage in RestorePageState and not updated while scrolling, so
    // each showing goes back to the stored position.
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
    // The first showing: the quick-access rows as stored (six on a first run).
    if (!FMyOnAfterShowCalled)
        if (TFrameProfileManager* f = ProfileManager())
            f->RestoreQuickAccessRow(6, Host.FirstRun && Host.FirstRun());
    // The scroll position is set on each showing, but the quick-access rows only on the first, so
    // rows the user has changed since then stay.
    FMyOnAfterShowCalled = true;
    RerfeshScrollBox();
}

void TFrPaperMat::MyOnRollUp() {
    Count("MyOnRollUp");
    ScrollBox()->verticalScrollBar()->setValue(FSavedScrollPos);
}

void TFrPaperMat::RerfeshScrollBox() {
    ScrollContent()->adjustSize();
    ScrollBox()->updateGeometry();
}

// ---- presets ---------------------------------------------------------------------------------------

void TFrPaperMat::BeforePresetChange(int NewIndex) {
    if (Paper)
        Paper->ArtworkInfo.PaperProfileName = FPresets->GetProfileName(FPresets->SelectedProfileIndex());
    // A negative index means no preset is coming, so the simulation is not paused.
    if (NewIndex < 0) return;
    // The user's own pause state is noted before the pause below; read afterwards, it would be
    // true each time and the simulation would stay paused.
    FSaveSimPaused = Host.SimPausedByUser && Host.SimPausedByUser();
    if (Host.SetSimPausedByUser) Host.SetSimPausedByUser(true);
    // Copied to the values object, where the tint handler in WatchModel looks for it.
    FValues->SkipApplySavedParams = FPresets->SkipApplySavedParams();
}

void TFrPaperMat::AfterPresetChange(int Index) {
    // Clears the skip flag on every way out, an exception included. It is declared first so that
    // the loading and the handlers below still run under the flag.
    struct TEnd {
        TFrPaperMat* F;
        ~TEnd() { F->FValues->SkipApplySavedParams = false; }
    } end{this};
    // Loads while the simulation is still paused from BeforePresetChange; the user's pause state
    // comes back right after.
    LoadPaperTextures(FPresets->GetProfilePath(Index), FPresets->RestoringProfileIndex());
    if (Host.SetSimPausedByUser) Host.SetSimPausedByUser(FSaveSimPaused);
    if (FModel->Index(P::mbColorPalette_Paper_Tint) < 0) FModel->SetIndex(P::mbColorPalette_Paper_Tint, 0);
    if (!FPresets->MockUp()) {
        // Two presets can hold the same number, so these rows' handlers are run outright instead
        // of waiting for a change.
        for (TSettingId id :
             {TSettingId(P::FrameImageSlider_Absorbance), TSettingId(P::FrameImageSlider_Pigment_Hindrance),
              TSettingId(P::FrameImageSlider_Viscosity), TSettingId(P::FrameSlider_Paper_Texture_Scale)})
            FModel->RunChangeHandlers(id);
        FLoaderPaper->UpdateHintAndCaption(false);
        // These six are the rows that ApplyArtworkInfo sets from the artwork. When the preset is
        // chosen for an artwork with the skip flag on, its own values for them must not be passed
        // on.
        if (!FPresets->SkipApplySavedParams())
            for (TSettingId id :
                 {TSettingId(P::FrameImageSlider_Paper_Texture), TSettingId(P::FrameImageSlider_Granulation),
                  TSettingId(P::FrameImageSlider_GranulationBias), TSettingId(P::mbColorPalette_Paper_Tint),
                  TSettingId(P::FrameImageSlider_Boundary_Roughness),
                  TSettingId(P::FrameImageSlider_Boundary_Darkening)})
                FModel->RunChangeHandlers(id);
    }
    if (Paper) Paper->ArtworkInfo.PaperProfileName = FPresets->GetProfileName(Index);
    DrawThumbnail(Index);
}

void TFrPaperMat::UseCustomPaperProfile(bool aSkipApplySavedParams) {
    // Falls back to preset 0. Nothing happens if it is already selected or if there are no
    // presets.
    if (FPresets && FPresets->ProfileCount() > 0 && FPresets->SelectedProfileIndex() != 0)
        FPresets->SetCurrentProfile(0, aSkipApplySavedParams);
}

// ---- textures --------------------------------------------------------------------------------------

void TFrPaperMat::LoadPaperTextures(const fs::path& Folder, int PresetIndex) {
    if (FLoader) FLoader->LoadPaperTextures(Folder, PresetIndex);
}

void TFrPaperMat::ReloadPaperTexture(int Level) {
    // SetLevel returning false ends the call with nothing reloaded. Otherwise the level goes
    // first, because CurrentTextureName and the load below are asked for after it.
    if (!FLoader || !FLoader->SetLevel(Level)) return;
    if (FLoaderPaper) FLoaderPaper->SetImageFileCopyFilename(FLoader->CurrentTextureName());
    LoadPaperTextures(FPresets->GetProfilePath(), FPresets->SelectedProfileIndex());
}

void TFrPaperMat::ShowLoadedPictures() {
    if (!ModPaintSim || !FLoaderPaper) return;
    // Raised while code assigns pictures, so the loaders' OnAfterLoading handlers stand back. The
    // guard lowers it however the function ends.
    FShowingPictures = true;
    struct TEnd {
        bool& B;
        ~TEnd() { B = false; }
    } end{FShowingPictures};
    // A texture without a picture leaves the loader's image as it was.
    if (const TPixels32* p = ModPaintSim->Tex("MLInput", "PaperHeightField").Picture())
        FLoaderPaper->AssignImage(ToQImage(*p));
    if (const TPixels32* p = ModPaintSim->Tex("MLInput", "DisorderMap").Picture())
        FLoaderDisorder->AssignImage(ToQImage(*p));
    // Taken from the loader, since the disorder map's own handler was held off above.
    FDefaultPaperTexture_Alum = FLoader->DefaultDisorderMap();
    UpdateDefaultButtons();
}

void TFrPaperMat::AfterUserPaperTexture() {
    // The hourglass lasts as long as this local object, so it has to be kept in a variable until
    // the work is done.
    auto wait = CreateAutoHourGlass();
    FLoader->AfterUserPaperTexture();
    UpdateDefaultButtons();
}

void TFrPaperMat::UpdateDefaultButtons() {
    const bool user = !DefaultPaperTexture();
    FButtonPaperDefault->setVisible(user);
    FLoaderPaper->setContextMenuPolicy(user ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // With a user paper texture both "Default" buttons show; with only the disorder map changed,
    // just this one; with both at default, neither.
    FButtonAlumDefault->setVisible(!FDefaultPaperTexture_Alum || user);
}

void TFrPaperMat::UseDefaultPaperTextureClick() {
    if (!FPresets || !FLoader) return;
    FLoaderPaper->setContextMenuPolicy(Qt::NoContextMenu);
    FButtonPaperDefault->hide();
    // The preset's whole data folder goes, but only a folder inside the presets' data root.
    const fs::path folder = FPresets->GetProfilePath();
    std::error_code ec;
    // Both paths are made canonical first, so links and ".." parts cannot hide where the folder
    // really lies when the two are compared.
    const fs::path root = fs::weakly_canonical(FPresets->ProfileRootPath(), ec);
    const fs::path dir = fs::weakly_canonical(folder, ec);
    const auto rel = dir.lexically_relative(root);
    // With root /data/paper, the folder /data/paper/3 gives "3" and is removed. /data/other gives
    // "../other", the root itself gives ".", and a path with no relation to the root gives an
    // empty result; those three are left alone.
    if (!folder.empty() && !rel.empty() && *rel.begin() != ".." && rel != ".") {
        fs::remove_all(dir, ec);
        // A failed removal is reported and the reset goes on.
        if (ec && Console) Console->Display("Cannot remove " + dir.string() + ": " + ec.message(), 1);
    }
    // Clearing the loaders is no choice of the user's, so their handlers are held off here as
    // well.
    FShowingPictures = true;
    FLoaderPaper->Clear();
    FLoaderDisorder->Clear();
    FShowingPictures = false;
    // Comes after the removal, or the user's pictures would still be there to load. The folder
    // path is passed on although the folder may be gone.
    LoadPaperTextures(folder, FPresets->SelectedProfileIndex());
    // Eight rows go back to fixed values. They are set through the model, so their handlers run as
    // for any other edit.
    FModel->SetFloat(P::FrameSlider_Paper_Texture_Scale, 8.0f);
    FModel->SetFloat(P::FrameSlider_DisorderMap_Scale, 2.0f);
    FModel->SetFloat(P::FrameSlider_PinningTextureScale, 2.0f);
    FModel->SetFloat(P::FrameImageSlider_GranulationBias, 0.5f);
    FModel->SetFloat(P::FrameSlider_Hightlight_Threshold, 0.7f);
    FModel->SetFloat(P::FrameSlider_HighLight_Alpha, 0.7f);
    FModel->SetFloat(P::FrameSlider_PaperTexShiftX, 0.0f);
    FModel->SetFloat(P::FrameSlider_PaperTexShiftY, 0.0f);
}

// ---- artwork ---------------------------------------------------------------------------------------

void TFrPaperMat::ApplyArtworkInfo(const TArtworkInfo& Info) {
    if (!FModel || !FPresets) return;
    const int version = Info.ArtworkFileVersion;
    // Artworks below version 9 are not looked up by preset name at all. They get preset 0, as does
    // a newer artwork whose preset is not found.
    if (version < 9 || !FPresets->ApplyIfFound(Info.PaperProfileName, false, true))
        UseCustomPaperProfile(false);
    // Runs after the preset is chosen, so the artwork's own values replace the preset's. Versions
    // up to 5 keep those of the preset.
    if (version > 5) {
        FModel->SetFloat(P::FrameImageSlider_Granulation, Info.GranulationParam().FUserGranulation);
        FModel->SetFloat(P::FrameImageSlider_Boundary_Darkening, Info.EdgeDarkening);
        FModel->SetFloat(P::FrameImageSlider_Boundary_Roughness, Info.EdgeRoughness);
        FModel->SetFloat(P::FrameImageSlider_Paper_Texture, Info.RawTextureDegree());
        // The tint is compared as text with the palette's items, so only an exact match selects a
        // cell.
        const std::string tint = IntToHexText(Info.PaperTint());
        int cell = -1;
        for (int i = 0; i < TTintPalette::CellCount; ++i)
            if (SettingItem(TSettingsModel::Def(P::mbColorPalette_Paper_Tint), i) == tint) cell = i;
        // With no match the index is -1: the palette shows no mark, and the tint handler leaves
        // the paper's colour alone.
        FModel->SetIndex(P::mbColorPalette_Paper_Tint, cell);
    }
    FModel->SetFloat(P::FrameImageSlider_GranulationBias, Info.GranulationParam().FTexBias);
    // Below version 16 this passes false, which switches the remap off instead of leaving it as
    // the last artwork had it.
    SetDrySamplingRemap(version >= 16 && Info.PaperDryTouchRemap() > 0);
}

// ---- small operations ------------------------------------------------------------------------------

void TFrPaperMat::SetDrySamplingRemap(bool V) {
    if (FValues) FValues->SetDrySamplingRemap(V);
}

void TFrPaperMat::SetGranulationPerLayer(bool V) {
    if (FModel) FModel->SetBool(P::Switch_GranulationPerLayer, V);
}

void TFrPaperMat::SetPaperTextureShift(float Dx, float Dy) {
    if (!FModel) return;
    FModel->SetFloat(P::FrameSlider_PaperTexShiftX, Dx);
    FModel->SetFloat(P::FrameSlider_PaperTexShiftY, Dy);
}

void TFrPaperMat::UpdateStreakFactors() {
    if (!FValues) return;
    FValues->UpdateStreakFactors();
    // The caption shows a size factor from the paper, so it is refreshed together with the streak
    // factors.
    UpdateScaleAdjCaption();
}

void TFrPaperMat::UpdatePaperTextureSelector(float Degree) {
    if (FModel) FModel->SetFloat(P::FrameImageSlider_Paper_Texture, Degree);
}

void TFrPaperMat::RefreshRendering() {
    if (CacheManager) CacheManager->SetDirtyByContent(true);
}

void TFrPaperMat::UpdateScaleAdjCaption() {
    auto* c = qobject_cast<QAbstractButton*>(Control(P::CheckBox_Enhancement_ScaleAdjusted));
    if (!c) return;
    // The translated text serves as the format, so a translation must keep exactly one %.2f.
    // Without a paper the number is 0.
    c->setText(ShownNumbersIn(QString::asprintf(_("Scale Adj (%.2f)"), Paper ? Paper->SizeFactorForDither() : 0.0f)));
}

void TFrPaperMat::ShowVaryRows() {
    // The "Dry 0" and "Dry 0x" rows are not in the list and stay visible; the other six show only
    // while the sample varies.
    const bool vary = FModel->Bool(P::CheckBox_SDF_Dry_Sample_Vary);
    for (TSettingId id :
         {TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry1), TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry2),
          TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry3), TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry1x),
          TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry2x),
          TSettingId(P::FrameSlider_SDF_Sample_Delta_Dry3x)})
        if (QWidget* w = Control(id)) w->setVisible(vary);
}

void TFrPaperMat::ShowTrimmingTabs() {
    // Tabs are hidden and not removed, so the pages keep their indexes and controls. indexOf gives
    // -1 for a page that is not in the tab widget, which is skipped.
    const bool trim = FModel->Bool(P::CheckBox_boundaryTrimming);
    for (QWidget* t : {FTabRgh, FTabDrk})
        if (int i = FBoundaryTabs->indexOf(t); i >= 0) FBoundaryTabs->setTabVisible(i, trim);
}

void TFrPaperMat::StreakAnimationTick() {
    ++FStreakCounter;
    // Swings between 1 and 3: count 1 gives 2 * sin(0.4) + 1, about 1.78, and count 4 gives about
    // 3.0. One pulse takes 2.5 * pi ticks, nearly 8, or about 0.4 s at 50 ms a tick. The value
    // goes through the model, so the slider moves along.
    FModel->SetFloat(P::FrameSlider_Render_Enhance_Master2,
                     static_cast<float>(2.0 * std::fabs(std::sin(FStreakCounter / 2.5)) + 1.0));
}

// ---- thumbnails ------------------------------------------------------------------------------------

QIcon TFrPaperMat::Thumbnail(int Index) const {
    // An index outside the list gives an empty icon, so callers need not check it.
    return Index >= 0 && Index < static_cast<int>(FThumbs.size()) ? FThumbs[size_t(Index)] : QIcon();
}

void TFrPaperMat::DrawThumbnail(int Index) {
    if (!FPresets || Index < 0) return;
    SplashStatus(Tr("Loading paper #").toStdString() + std::to_string(Index)); // only while the splash shows
    // 64 x 16 pixels at scale 1, 96 x 24 at 1.5.
    const int w = static_cast<int>(std::lround(64 * DPIScale())),
              h = static_cast<int>(std::lround(16 * DPIScale()));
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The block ends the painter before the image is turned into a pixmap below.
        QPainter p(&img);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(ToQColor(Paper ? Paper->ArtworkInfo.GetPaperTint() : clWhite));
        // The one-pixel outline reaches one pixel beyond the given width and height, so both are
        // reduced by one to keep it inside the image.
        p.drawRect(0, 0, w - 1, h - 1);
    }
    // The list index is the preset index, so gaps are filled with blanks: with one icon present,
    // asking for index 3 adds three, and the last of them is replaced below.
    while (static_cast<int>(FThumbs.size()) <= Index) {
        QImage blank(w, h, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        FThumbs.emplace_back(QPixmap::fromImage(blank));
    }
    FThumbs[size_t(Index)] = QIcon(QPixmap::fromImage(img));
    // The whole list is handed over after each drawing, so the profile manager frame never waits
    // for a full refresh.
    if (TFrameProfileManager* f = ProfileManager()) f->SetThumbnailImageList(FThumbs);
}

void TFrPaperMat::RefreshThumbnails() {
    if (!FPresets) return;
    // Starts from an empty list, so icons of an old size or of presets that are gone do not stay
    // behind.
    FThumbs.clear();
    for (int i = 0; i < FPresets->ProfileCount(); ++i)
        DrawThumbnail(i);
}

// ---- page state ------------------------------------------------------------------------------------

void TFrPaperMat::RestorePageState() {
    // Without storage the page keeps the state it was built with, and the two handler runs at the
    // end are skipped too.
    if (!FPageStorage) return;
    auto read = [this](const std::string& key) -> std::optional<std::string> {
        if (!FPageStorage->ValueExists(kPageSection, key)) return std::nullopt;
        return FPageStorage->ReadString(kPageSection, key, "");
    };
    // Four rows that the page stores itself. Text that ParseValue cannot read gives no value, and
    // the row stays as it is.
    for (TSettingId id :
         {TSettingId(P::FrameSlider_BacktraceDryThres), TSettingId(P::FrameSlider_Dry_Thin_Focus),
          TSettingId(P::BarSpinEdit_Streak_NormalizedDeg), TSettingId(P::BarSpinEdit_Streak_ScaleNew)})
        if (auto t = read(TSettingsModel::Def(id).Name))
            if (auto v = FModel->ParseValue(id, *t)) FModel->SetValue(id, *v);
    // Keys look like "RolledUp_ExPanel_Tint". A missing key leaves the panel as built; a value
    // other than "TRUE" opens it.
    for (TExPanel* p : FCategories)
        if (auto t = read("RolledUp_" + p->objectName().toStdString())) p->SetRolledUp(*t == "TRUE");
    if (auto t = read("ScrollPos")) FSavedScrollPos = std::atoi(t->c_str());
    // Text that is no number reads as 0 and is raised to 1, so the profile manager is never asked
    // for fewer than one row.
    if (auto t = read("ProfileManagerHeight"))
        if (TFrameProfileManager* f = ProfileManager())
            f->QuickAccessRowCountLastValue = std::max(1, std::atoi(t->c_str()));
    // What the stored state passes on: the wrap-around to the paper, the seep degree.
    FModel->RunChangeHandlers(P::CheckBox_Paper_Wrap_Around);
    FModel->RunChangeHandlers(P::FrameImageSlider_Color_Deposit_On_Saturated_Paper);
}

void TFrPaperMat::SavePageState() {
    // Writes the same keys that RestorePageState reads; a key changed in one has to be changed in
    // the other.
    if (!FPageStorage || !FModel) return;
    for (TSettingId id :
         {TSettingId(P::FrameSlider_BacktraceDryThres), TSettingId(P::FrameSlider_Dry_Thin_Focus),
          TSettingId(P::BarSpinEdit_Streak_NormalizedDeg), TSettingId(P::BarSpinEdit_Streak_ScaleNew)})
        FPageStorage->WriteString(kPageSection, TSettingsModel::Def(id).Name, FModel->FormatValue(id));
    for (TExPanel* p : FCategories)
        FPageStorage->WriteString(kPageSection, "RolledUp_" + p->objectName().toStdString(),
                                  p->RolledUp() ? "TRUE" : "FALSE");
    FPageStorage->WriteString(kPageSection, "ScrollPos",
                              std::to_string(ScrollBox()->verticalScrollBar()->value()));
    if (TFrameProfileManager* f = ProfileManager())
        FPageStorage->WriteString(kPageSection, "ProfileManagerHeight",
                                  std::to_string(f->QuickAccessRowCount()));
}

void TFrPaperMat::Finalize() {
    SavePageState();
    // The presets are written only if flushing is not paused; the page's own state above is saved
    // either way.
    if (FPresets && !FPresets->PauseFlush()) FPresets->Flush();
}

// ---- properties ------------------------------------------------------------------------------------

bool TFrPaperMat::DefaultPaperTexture() const {
    // Without a loader the built-in texture counts as in use.
    return !FLoader || FLoader->DefaultPaperTexture();
}
// This getter and those below can be called before Bind; they then return neutral values: zero
// factors, false, and a ratio of 1.
TVector2f TFrPaperMat::Streak_Perturb_Factors() const {
    return FValues ? FValues->Streak_Perturb_Factors() : TVector2f(0.0f);
}
bool TFrPaperMat::Enhancement_ScaleAdjusted() const {
    return FModel && FModel->Bool(P::CheckBox_Enhancement_ScaleAdjusted);
}
float TFrPaperMat::PaperTextureAspectRatio() const {
    return FLoader ? FLoader->PaperTextureAspectRatio() : 1.0f;
}
bool TFrPaperMat::PaperTextureSwapXY() const {
    return FValues && FValues->PaperTextureSwapXY();
}
bool TFrPaperMat::DrySamplingRemap() const {
    return FValues && FValues->GetDrySamplingRemap();
}
bool TFrPaperMat::GranulationPerLayer() const {
    return FValues && FValues->GranulationPerLayer();
}

} // namespace lw
