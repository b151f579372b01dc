// The special-effects and oil-paint panels in the running program: an SFX map whose green channel
// holds a band, "GO" pressed on the page with the source input on, and 200 frames later paint has
// come in along the band and nowhere else (screenshot build/artifacts/sfx-panel*.png, the page beside
// the canvas); the oil mode switched on over a painted stroke, which the canvas then shows through
// the oil program, and a stroke drawn in it shows its colour (build/artifacts/oil-panel*.png), under
// the oil panel's "Preset" bar; both windows opened
// from the control panel's "Separate Windows" menu, in English and German.
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "GLMatLibPingPong.h"
#include "PanelFit.h"
#include "uBrushVisuals.h"
#include "uCacheCompositing.h"
#include "uDialogSnapshot.h"
#include "uExtraImage.h"
#include "uFormSettings.h"
#include "uFrFrameNavigator.h"
#include "uFrGradientEditSet.h"
#include "uFrLEDButton.h"
#include "uFrOilPaint.h"
#include "uExPanel.h"
#include "uFrameProfileManager.h"
#include "uGradientEditor.h"
#include "uPaintSim.h"
#include "uSLColorPicker.h"
#include "uSimStepper.h"
#include "uTrackBarPicker.h"
#include "WidgetInput.h"
#include "uFrSFX.h"
#include "uFrameProfileManager.h"
#include "uGLScene.h"
#include "uMainScene.h"
#include "uPaper.h"
#include "uPrompter.h"
#include "uSimLayers.h"
#include "uSimMisc.h"
#include "uUIRefImage.h"
#include "uUndoManager.h"

namespace lw {
namespace {

class EffectsApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        BindEveryPage = true;
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Dir = test::TempHome() / "sfx-app";
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Opens a tool window through the caption menu's "Separate Windows" item.
    QWidget* OpenSeparate(const char* item) {
        QAction* a = Panel->findChild<QAction*>(item);
        EXPECT_NE(a, nullptr) << item;
        if (!a) return nullptr;
        a->trigger();
        Events();
        return a->isChecked() ? Panel->MainTabInfo(item == std::string("SFX1") ? mtSFX : mtOilPaint)
                              : nullptr;
    }
    // The page's window beside the canvas, saved as one picture.
    void ShotWith(QWidget* window, const std::string& name) {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage canvas = Form->ViewerImage();
        const QPixmap page = window->grab();
        QImage out(canvas.width() + page.width(), std::max(canvas.height(), page.height()),
                   QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, canvas);
        p.drawPixmap(canvas.width(), 0, page);
        p.end();
        const std::string scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "-scale2" : "";
        out.save(QString::fromStdString((Artifacts() / (name + scale + ".png")).string()));
    }
    // The active layer's maps with its wet mask (where the source wets the paper).
    TLayerTexels ReadWithMask() {
        TLayerTexels r = ReadLayer();
        TGLMatLibPingPong* mask = Paper->LayerManager->ActiveMLPPSet().WetMask;
        if (mask) r.Maps.push_back(test::ReadTexels(*mask->PingTex(mask->IndexOf("MaskMap"))));
        return r;
    }
    // The page beside the canvas in English and in German.
    void ShotsInBothLanguages(QWidget* window, const std::string& name) {
        ShotWith(window, name);
        test::UseInterfaceLanguage("de");
        Events();
        ShotWith(window, name + "-de");
        test::UseInterfaceLanguage("en_US");
    }
    // How much the active layer's maps changed between two read-backs in the left and the right half.
    static std::pair<double, double> ChangeByHalf(const TLayerTexels& a, const TLayerTexels& b) {
        double left = 0.0, right = 0.0;
        for (size_t m = 0; m < a.Maps.size(); ++m) {
            const int w = static_cast<int>(std::sqrt(double(a.Maps[m].size()) * a.Width / a.Height) + 0.5);
            if (w <= 0) continue;
            for (size_t i = 0; i < a.Maps[m].size(); ++i) {
                const glm::vec4 d = glm::abs(a.Maps[m][i] - b.Maps[m][i]);
                (static_cast<int>(i) % w < w / 2 ? left : right) += d.r + d.g + d.b + d.a;
            }
        }
        return {left, right};
    }

    // The canvas without the brush and its dot cursor over it: the pixels clearly darker than the
    // paper in the band the oil stroke crosses, and their mean colour.
    std::pair<int, glm::vec3> CanvasPaint() {
        GL->MakeCurrent();
        TBrushVisuals& visuals = *Form->Logic().BrushVisuals;
        const bool brush = visuals.DCBrushVisible->Visible, dot = visuals.HUDDotCursor->Visible;
        visuals.DCBrushVisible->Visible = false;
        visuals.HUDDotCursor->Visible = false;
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
        visuals.DCBrushVisible->Visible = brush;
        visuals.HUDDotCursor->Visible = dot;
        const int cx = img.width() / 2, cy = img.height() / 2;
        const int rx = 130 * img.width() / std::max(1, Canvas->width());
        const int ry = 50 * img.height() / std::max(1, Canvas->height());
        int n = 0;
        glm::vec3 sum(0.0f);
        for (int y = std::max(cy - ry, 0); y < std::min(cy + ry, img.height()); ++y)
            for (int x = std::max(cx - rx, 0); x < std::min(cx + rx, img.width()); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) + qGreen(c) + qBlue(c) >= 540) continue;
                ++n;
                sum += glm::vec3(qRed(c), qGreen(c), qBlue(c)) / 255.0f;
            }
        return {n, n > 0 ? sum / float(n) : sum};
    }

    fs::path Dir;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
};

TEST_F(EffectsApp, GoFeedsPaintAlongTheMapsGreenBand) {
    Panel->SetUserLevel(3);
    QWidget* window = OpenSeparate("SFX1");
    ASSERT_NE(window, nullptr);
    auto* page = qobject_cast<TFrSFX*>(Panel->Frame(mtSFX));
    ASSERT_NE(page, nullptr);
    // The band: green in the left half of the map, nothing in the right.
    QImage map(128, 128, QImage::Format_ARGB32);
    map.fill(qRgba(0, 0, 0, 255));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x)
            map.setPixel(x, y, qRgba(0, 255, 0, 255));
    const fs::path file = Dir / "band.png";
    ASSERT_TRUE(map.save(QString::fromStdString(file.string()), "PNG"));
    GL->MakeCurrent();
    ASSERT_TRUE(page->UIRefImageSFXSrcCtrlMap->LoadImageFile(file, -1, false));
    Events();
    EXPECT_TRUE(SFXMan.SFXMapTextureLoaded);

    // The colour fed in: a colour map, with "Src Color" on.
    QImage colours(128, 128, QImage::Format_ARGB32);
    colours.fill(qRgba(30, 60, 200, 255));
    const fs::path colourFile = Dir / "colour.png";
    ASSERT_TRUE(colours.save(QString::fromStdString(colourFile.string()), "PNG"));
    ASSERT_TRUE(page->UIRefImageSFXSrcColMap->LoadImageFile(colourFile, -1, false));
    page->UIRefImageSFXSrcColMap->AssignToGLTexture();
    Events();
    EXPECT_TRUE(SFXMan.SrcColMapTextureLoaded);
    Settings.SetBool(TSFXCtl::FrLEDButton_SFX_SrcColorMap, true);
    Settings.SetBool(TSFXCtl::FrLEDButton_SFX_Src, true);
    Settings.SetFloat(TSFXCtl::BMDSpinEdit_SFX, 0.5f);
    Settings.SetFloat(TSFXCtl::BMDSpinEdit_SFX_MaxFrameCount, 400);
    const TLayerTexels before = ReadWithMask();
    const int undo = UndoManager->UndoStack.Count();
    auto* go = qobject_cast<TFrLEDButton*>(page->Control(TSFXCtl::FrLEDButton_SFX_GO1));
    ASSERT_NE(go, nullptr);
    go->Button()->click();
    EXPECT_TRUE(Settings.Bool(TSFXCtl::FrLEDButton_SFX_GO1));
    EXPECT_TRUE(SFXMan.IsActive());
    EXPECT_EQ(UndoManager->UndoStack.Count(), undo + 1);
    for (int i = 0; i < 200; ++i)
        Frame();
    Events();
    EXPECT_GE(SFXMan.FCurrentFrameCount, 200);
    EXPECT_TRUE(SFXMan.FFrameCounterEnabled);
    const TLayerTexels after = ReadWithMask();
    const auto [left, right] = ChangeByHalf(before, after);
    EXPECT_GT(left, 1.0);
    EXPECT_GT(left, 10.0 * right) << "left " << left << " right " << right;
    ShotsInBothLanguages(window, "sfx-panel");
    // Releasing "GO" stops the count.
    go->Button()->click();
    EXPECT_FALSE(SFXMan.FFrameCounterEnabled);
    EXPECT_EQ(UndoManager->UndoStack.Count(), undo + 1);
}

TEST_F(EffectsApp, OutputOpensTheExportDialogInSequenceMode) {
    Panel->SetUserLevel(3);
    ASSERT_NE(OpenSeparate("SFX1"), nullptr);
    auto* page = qobject_cast<TFrSFX*>(Panel->Frame(mtSFX));
    ASSERT_NE(page, nullptr);
    fs::create_directories(Dir / "maps");
    page->UIRefImageSFXSrcCtrlMap->FrFolderEdit_MapSeq->SetFolderName((Dir / "maps").string());
    ASSERT_TRUE(page->Button_OutputSequenceToFiles->isEnabled());
    int shown = 0;
    bool sequence = false;
    DialogSnapshotHost.RunModal = [&](TDialogSnapshot& d) {
        ++shown;
        sequence = d.OutputSequenceMode();
        return 0;
    };
    page->Button_OutputSequenceToFiles->click();
    DialogSnapshotHost.RunModal = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(sequence);
    // The batch window finds the page's sequence interface behind the tool frame.
    EXPECT_NE(dynamic_cast<TBatchSequenceSource*>(Panel->Frame(mtSFX)), nullptr);
}

// Marbling on, a stroke on the paper, the palette one colour: the marbled paint shows it. A drag on
// the palette editor's colour square recolours the node, and the next frame shows the new colour.
TEST_F(EffectsApp, MarbledPaintTakesThePalettesColoursAtOnce) {
    Panel->SetUserLevel(3);
    QWidget* window = OpenSeparate("SFX1");
    ASSERT_NE(window, nullptr);
    auto* page = qobject_cast<TFrSFX*>(Panel->Frame(mtSFX));
    ASSERT_NE(page, nullptr);
    TFrGradientEditSet* editor = page->Suminagashi()->Editor();
    ASSERT_NE(editor->Presets(), nullptr);
    // The factory palettes came with the start.
    EXPECT_GE(editor->Presets()->ProfileCount(), 3);
    EXPECT_EQ(editor->ILLoadingThumbs.size(), size_t(editor->Presets()->ProfileCount()));
    for (TExPanel* p : {page->scExPanel_SFX_CtrlMap, page->scExPanel_SrcColorMap})
        p->SetRolledUp(true);
    Events();

    const QPoint c = Canvas->rect().center();
    Drag(c - QPoint(120, 40), c + QPoint(120, 40), 24);
    EXPECT_FALSE(editor->isEnabled());
    Settings.SetBool(TSFXCtl::scGPSwitch_Suminagashi, true);
    EXPECT_TRUE(editor->isEnabled());
    GL->MakeCurrent();
    EXPECT_EQ(Sim->Tex("MLInput", "SuminagashiLUT").Width(), 32);
    // One green node: every paint alpha looks it up.
    editor->Gradient().SetGradient({0xFF00A000u}, {0.0f});
    editor->Gradient().SetSelectedIndex(0);
    // One frame of the running program: the tick, then the canvas repainting from the event loop.
    Frame();
    Events();
    const auto [greenPainted, green] = CanvasPaint();
    ASSERT_GT(greenPainted, 2000) << "no marbled paint shows";
    EXPECT_GT(green.g, green.r + 0.1f) << green.r << " " << green.g << " " << green.b;
    page->ScrollBox()->ensureWidgetVisible(editor);
    Events();

    // The user drags on the square to a full red (hue 0 at the top right corner).
    TSLColorPicker* square = editor->SLColorPicker;
    editor->HColorPicker->SetHue(0);
    const QPoint from(square->width() / 2, square->height() / 2), to(square->width() - 1, 0);
    test::Press(square, from);
    test::Move(square, (from + to) / 2);
    test::Move(square, to);
    test::Release(square, to);
    EXPECT_EQ(editor->Gradient().GetColor(0), 0xFFFF0000u);
    Frame();
    Events();
    const auto [redPainted, red] = CanvasPaint();
    EXPECT_GT(redPainted, greenPainted / 2);
    EXPECT_GT(red.r, red.g + 0.1f) << red.r << " " << red.g << " " << red.b;

    // A factory palette of warm colours, repeated three times over the paint's range.
    TProfileManager& palettes = *editor->Presets();
    const int autumn = palettes.FindProfile("Autumn Leaves");
    ASSERT_GE(autumn, 0);
    palettes.SetCurrentProfile(autumn, false);
    Settings.SetFloat(TSFXCtl::FrameSlider_SuminagashiLUTScale, 3.0f);
    EXPECT_EQ(editor->Gradient().StopCount(), 5);
    Frame();
    Events();
    const auto [warmPainted, warm] = CanvasPaint();
    EXPECT_GT(warmPainted, greenPainted / 2);
    EXPECT_GT(warm.r, warm.b + 0.1f) << warm.r << " " << warm.g << " " << warm.b;
    EXPECT_GT(glm::length(warm - red), 0.1f);
    ShotsInBothLanguages(window, "colour-marbling-palette");
    // Nothing of the page is cut off in German either: it fits its window without scrolling sideways.
    test::UseInterfaceLanguage("de");
    Events();
    EXPECT_LE(page->ScrollContent()->minimumSizeHint().width(), page->ScrollBox()->viewport()->width());
    test::UseInterfaceLanguage("en_US");
    Settings.SetBool(TSFXCtl::scGPSwitch_Suminagashi, false);
}

TEST_F(EffectsApp, OilModeRendersAWetStroke) {
    Panel->SetUserLevel(3);
    QWidget* window = OpenSeparate("OilPaint1");
    ASSERT_NE(window, nullptr);
    auto* page = qobject_cast<TFrOilPaint*>(Panel->Frame(mtOilPaint));
    ASSERT_NE(page, nullptr);
    TFrameProfileManager* bar = page->ProfileManager();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Label_Caption->text().toStdString(), "Preset");
    EXPECT_EQ(bar->toolTip().toStdString(), "Oil Paint");
    // A stroke in the watercolour display, then the oil mode: the same paint shows through the oil
    // program, in the stroke's colour (lit, not replaced by the paper).
    const QPoint c = Canvas->rect().center();
    Drag(c - QPoint(120, 40), c + QPoint(120, 40), 24);
    const auto [waterPainted, waterColour] = CanvasPaint();
    ASSERT_GT(waterPainted, 2000) << "the watercolour stroke shows no paint";
    // The user rests, with power saving on as the program starts: the loop parks once the paint has
    // come to rest. Then the oil mode goes on (the pointer over the panel, not the canvas).
    Sim->FPowerSavingMode = true;
    TGLCadencer& loop = Form->Logic().GLCadencer;
    for (int i = 0; i < 3000 && loop.Mode() != cmManual; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Events();
        Frame();
    }
    ASSERT_EQ(loop.Mode(), cmManual) << "the loop never parked";
    Settings.SetBool(TOilPaintCtl::scGPToggleSwitch_OilPaint, true);
    EXPECT_EQ(Settings.Index(TSettingsCtl::ComboBox_CachedRendering), 2);
    EXPECT_EQ(Sim->RenderMode(), rmOil);
    EXPECT_EQ(ChooseActiveLayerShader(*Sim)->Name(), "ShPaintVisOil");
    for (int i = 0; i < 5; ++i)
        Frame();
    const auto [oilPainted, oilColour] = CanvasPaint();
    EXPECT_GT(oilPainted, waterPainted / 2) << "the oil display shows no paint";
    // The black stroke, lit: neutral as it was, well darker than the paper, and no longer the
    // watercolour picture (the oil program's relief and light).
    const auto tint = [](glm::vec3 v) { return std::max({v.r, v.g, v.b}) - std::min({v.r, v.g, v.b}); };
    const std::string colours = "oil " + std::to_string(oilColour.r) + " " + std::to_string(oilColour.g) +
                                " " + std::to_string(oilColour.b) + ", watercolour " +
                                std::to_string(waterColour.r) + " " + std::to_string(waterColour.g) + " " +
                                std::to_string(waterColour.b);
    EXPECT_GT(glm::length(oilColour - waterColour), 0.05f)
        << "the canvas still shows the watercolour picture; " << colours;
    EXPECT_LT(tint(oilColour), tint(waterColour) + 0.05f) << colours;
    EXPECT_LT(std::max({oilColour.r, oilColour.g, oilColour.b}), 0.6f) << colours;
    Sim->FPowerSavingMode = false;
    // A stroke in the oil mode lays its brush marks (the colour pass is off while the mode is on).
    const TLayerTexels before = ReadLayer();
    Drag(c - QPoint(120, -60), c + QPoint(120, 20), 24);
    int changed = 0;
    ChangedRows(before, ReadLayer(), changed);
    EXPECT_GT(changed, 100) << "the stroke laid no paint";
    for (int i = 0; i < 5; ++i)
        Frame();
    // ... and its colour: the oil footprint lays the body colour itself.
    const int strokePainted = CanvasPaint().first;
    EXPECT_GT(strokePainted, oilPainted + 500) << "the oil stroke shows no colour";
    ShotsInBothLanguages(window, "oil-panel");
    Settings.SetBool(TOilPaintCtl::scGPToggleSwitch_OilPaint, false);
    EXPECT_EQ(Settings.Index(TSettingsCtl::ComboBox_CachedRendering), 0);
    EXPECT_EQ(Sim->RenderMode(), rmCache);
}

} // namespace
} // namespace lw
