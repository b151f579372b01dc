// The brush panel with the real main window: docked in the control panel's brush tab, every group
// shown at the developer level, the size dragged up on its label, a stroke, the eraser switched on
// with E from the Paint menu's action and, once the paint has settled (V), a stroke with the eraser
// that takes the settled paint away where it touches. Screenshot:
// build/artifacts/brush-panel.png.
#include "MainWindowFixture.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "SettingsWindowFixture.h"
#include "uBrushVisuals.h"
#include "uExPanel.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFrBrush.h"
#include "uFrPaperOp.h"
#include "uFormSettingsStorages.h"
#include "uFrameProfileManager.h"
#include "uProfileSets.h"

namespace lw {
namespace {

class BrushPanelApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel->Frame(mtBrush)->MyOnAfterShow();
        Form->activateWindow();
        Pump();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Frames until what the canvas shows stops changing (the settle and the eraser's last dabs).
    void FramesUntilThePaintRests() {
        double last = -1;
        for (int i = 0; i < 30; ++i) {
            for (int f = 0; f < 10; ++f)
                Frame();
            const double now = PaintSum();
            if (now == last) return;
            last = now;
        }
    }
    // Painted pixels the canvas shows (blue over the white paper), without the brush and the dot
    // cursor over it: whether they still show depends on how long the machine took since the last
    // move (the idle brush fades).
    double PaintSum() {
        GL->MakeCurrent();
        TBrushVisuals& visuals = *Form->Logic().BrushVisuals;
        const bool brush = visuals.DCBrushVisible->Visible, dot = visuals.HUDDotCursor->Visible;
        visuals.DCBrushVisible->Visible = false;
        visuals.HUDDotCursor->Visible = false;
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage();
        visuals.DCBrushVisible->Visible = brush;
        visuals.HUDDotCursor->Visible = dot;
        // Paint in the band the strokes cross, whatever the brush's colour: texels clearly darker
        // than the paper. The on-canvas icons and hints lie outside the band.
        double n = 0;
        const int cy = img.height() / 2, cx = img.width() / 2;
        for (int y = std::max(cy - 40, 0); y < std::min(cy + 40, img.height()); ++y)
            for (int x = std::max(cx - 140, 0); x < std::min(cx + 140, img.width()); ++x) {
                const QRgb c = img.pixel(x, y);
                n += qRed(c) + qGreen(c) + qBlue(c) < 540;
            }
        return n;
    }
};

TEST_F(BrushPanelApp, DockedPanelSizesTheBrushAndPaintsAndErases) {
    auto* brush = qobject_cast<TFrBrush*>(Panel->Frame(mtBrush));
    ASSERT_NE(brush, nullptr);
    if (Panel->PageControlMain()->currentIndex() != int(mtBrush)) Panel->HotkeyToggleForm(mtBrush);
    Panel->SetUserLevel(3);
    Pump();
    EXPECT_EQ(Panel->PageControlMain()->currentIndex(), int(mtBrush));
    EXPECT_TRUE(brush->isVisible());

    // Every group is shown at the developer level but those with rules of their own (and the sections
    // of the 2-D dab's image panel, which follow that panel's own rules).
    auto inDab2D = [brush](const QObject* o) {
        for (; o && o != brush; o = o->parent())
            if (o->objectName() == "scExPanel_Dab2D") return true;
        return false;
    };
    for (TExPanel* g : brush->findChildren<TExPanel*>()) {
        const std::string n = g->objectName().toStdString();
        const bool own = n == "scExPanel_Sprayer" || n == "scExPanel_Eraser" || n == "scExPanel_Blender" ||
                         inDab2D(g);
        if (!own) {
            EXPECT_TRUE(g->isVisibleTo(brush)) << n;
        }
    }
    EXPECT_FALSE(brush->Group("scExPanel_Sprayer")->isVisibleTo(brush));
    // Nothing wider than the panel: no group is cut at the right edge.
    for (TExPanel* g : brush->findChildren<TExPanel*>()) {
        if (g->isVisibleTo(brush)) {
            EXPECT_LE(g->minimumSizeHint().width(), brush->ScrollBox()->viewport()->width());
        }
    }

    // The mode buttons show their whole captions, whatever the font's size (QT_SCALE_FACTOR=2 too).
    for (QToolButton* b : brush->findChild<QWidget*>("GridPanel_Brush_Mode")->findChildren<QToolButton*>())
        if (b->isVisible()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        }

    // The size label dragged 15 pixels up: one size step.
    const int before = BrushHead->Size();
    QWidget* label = brush->SizeLabel();
    label->window()->raise();
    const QPoint c = label->rect().center();
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(label, c - QPoint(0, 15));
    QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, c - QPoint(0, 15));
    EXPECT_EQ(BrushHead->Size(), before + 1);
    EXPECT_EQ(brush->SizeLabel()->text(), QString::number(before + 1));

    // A stroke, then the eraser (E, the Paint menu's action) and a stroke over it.
    Form->activateWindow();
    Canvas->setFocus();
    const QPoint a(Canvas->width() / 2 - 120, Canvas->height() / 2), b(Canvas->width() / 2 + 120, Canvas->height() / 2);
    const double blank = PaintSum();
    Drag(a, b, 24);
    const double painted = PaintSum();
    EXPECT_GT(painted, blank);
    // The eraser takes settled paint (on wet paint it takes the water): settle all of it first (V).
    if (auto* op = qobject_cast<TFrPaperOp*>(Panel->Frame(mtPaperOp))) op->SetSettleDegree(1.0f);
    QAction* settle = Form->findChild<QAction*>("Action_SettlePaint");
    ASSERT_NE(settle, nullptr);
    settle->trigger();
    FramesUntilThePaintRests();
    const double settled = PaintSum();

    QMenu* paint = Form->menuBar()->findChild<QMenu*>("MenuPaint");
    ASSERT_NE(paint, nullptr);
    QAction* eraser = Form->findChild<QAction*>("Action_Cycle_Eraser");
    ASSERT_NE(eraser, nullptr);
    EXPECT_TRUE(paint->actions().contains(eraser));
    EXPECT_NE(Form->findChild<QAction*>("Action_Cycle_Brush"), nullptr);
    eraser->trigger();
    Pump();
    EXPECT_TRUE(Settings.Bool(TBrushCtl::SpeedButton_Eraser));
    EXPECT_TRUE(BrushHead->Eraser.IsErasing());
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(a, b, 24);
    EXPECT_TRUE(BrushHead->Eraser.IsErasing());
    FramesUntilThePaintRests();
    Shot("brush-panel-erasing.png");
    eraser->trigger(); // the eraser off again: the canvas shows the paint as it is
    Pump();
    EXPECT_FALSE(BrushHead->Eraser.IsErasing());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_LT(PaintSum(), settled - 0.15 * (settled - blank)) << "the eraser's stroke took settled paint away";

    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    Form->repaint();
    Pump();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen->grabWindow(0).toImage();
    shot.save(QString::fromStdString((Artifacts() / "brush-panel.png").string()));
    Shot("brush-panel-canvas.png");
}

// Two runs over one configuration folder: what the first leaves (size, selected preset, scroll
// position, eraser strength, pressure adjustment) the second finds again.
TEST_F(BrushPanelApp, SizePresetScrollAndStrengthSurviveARestart) {
    Panel.reset(); // this test builds its own, over files
    const fs::path config = Artifacts().parent_path() / "tmp" / "brush-restart";
    fs::remove_all(config);
    fs::create_directories(config);
    const fs::path defaults = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default";
    struct TRun {
        std::unique_ptr<TProfileSets> Owned;
        TProfileSets& Sets;
        std::shared_ptr<void> Storages;
        std::unique_ptr<TFormSettings> Panel;
        TRun(TSettingsModel& m, TFormMain& form, TModPaintSim& sim, const fs::path& config, const fs::path& defaults,
             bool existed)
            : Owned(std::make_unique<TProfileSets>(m)), Sets(*Owned) {
            Sets.Init(config, defaults);
            ProfileSets = &Sets;
            Panel = std::make_unique<TFormSettings>(&m);
            Panel->SettingsFileExistedAtStart = existed;
            Storages = BindSettingsWindowStorages(*Panel, m, config);
            Panel->AttachPresetFrames(Sets);
            BindSettingsWindow(form, *Panel, sim);
            EXPECT_TRUE(Panel->Init());
            Panel->show();
            Panel->Frame(mtBrush)->MyOnAfterShow();
        }
        // The exit's steps, in the program's order: the window writes its storages and goes, then
        // its storages (and the handlers they keep on the model), then the preset managers.
        void Exit() {
            Brush().Finalize();
            Sets.FlushAll();
            Panel->Storages.Save();
            Panel.reset();
            Storages.reset();
            ProfileSets = nullptr;
            Owned.reset();
        }
        TFrBrush& Brush() { return *static_cast<TFrBrush*>(Panel->Frame(mtBrush)); }
    };
    TRun first(Settings, *Form, *Sim, config, defaults, false);
    {
        if (first.Panel->PageControlMain()->currentIndex() != int(mtBrush)) first.Panel->HotkeyToggleForm(mtBrush);
        first.Panel->SetUserLevel(3);
        Pump();
        ASSERT_TRUE(first.Sets.Brush().AddProfile("Mine", true));
        ASSERT_EQ(first.Sets.Brush().CurrentProfile(), 1);
        first.Brush().SetBrushSize(6);
        Settings.SetFloat(TBrushCtl::FrameSlider_Eraser_Strength, 0.3f);
        Settings.SetFloat(TBrushCtl::FrameImageSlider_Pressure_Adj, -0.4f);
        Pump();
        QScrollBar* bar = first.Brush().ScrollBox()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 120);
        bar->setValue(120);
        first.Exit();
    }
    Settings.ResetToDefaults(TSettingOwner::soBrush);
    ASSERT_NE(Settings.Int(TBrushCtl::FrameSlider_Brush_Size), 6);
    TRun second(Settings, *Form, *Sim, config, defaults, true);
    EXPECT_EQ(second.Sets.Brush().CurrentProfile(), 1);
    EXPECT_EQ(second.Sets.Brush().GetProfileName(), "Mine");
    EXPECT_EQ(Settings.Int(TBrushCtl::FrameSlider_Brush_Size), 6);
    EXPECT_EQ(BrushHead->Size(), 6);
    EXPECT_EQ(second.Brush().SavedScrollPos(), 120);
    EXPECT_FLOAT_EQ(Settings.Float(TBrushCtl::FrameSlider_Eraser_Strength), 0.3f);
    EXPECT_FLOAT_EQ(BrushHead->Eraser.Strength, 0.3f);
    EXPECT_FLOAT_EQ(Settings.Float(TBrushCtl::FrameImageSlider_Pressure_Adj), -0.4f);
    second.Exit();
}

} // namespace
} // namespace lw
