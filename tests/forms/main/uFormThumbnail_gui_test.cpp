// The whole-view window under Xvfb over the real engine: it shows the painting's whole-view
// thumbnail, turns it, switches refresh modes, refreshes by mode and saves the thumbnail as JPEG.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <filesystem>

#include "GLMatLibPingPong.h"
#include "QtTestApp.h"
#include "SimModuleTest.h"
#include "uImageCodecs.h"
#include "uCacheCompositing.h"
#include "uCacheManager.h"
#include "uFormThumbnail.h"
#include "uPaper.h"
#include "uSimLayers.h"
#include "uSimStartup.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// A 4:3 size, which the aspect checks on the sprite count on: 160 / 120 = 1.333.
constexpr TDim2D kPaint{160, 120};

// Follows the link to the running executable and goes up two levels, so a binary in build/bin
// writes to build/artifacts. Errors land in ec instead of being thrown, and a folder that could
// not be made shows up later as a failed save.
fs::path ArtifactFolder() {
    std::error_code ec;
    auto dir = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
    fs::create_directories(dir, ec);
    return dir;
}

// Searches depth first and returns the first action whose text matches exactly, so menu order
// decides between equal texts. A submenu's own action is compared before its entries.
QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (a->menu())
            if (QAction* f = FindAction(a->menu(), text)) return f;
    }
    return nullptr;
}

// Starts the engine on a small painting, binds the whole view to it and counts cache renders by
// wrapping the render hook.
class WholeViewTest : public test::SimModuleTest {
protected:
    void SetUp() override {
        test::QtApp();
        GLTest::SetUp();
        ASSERT_TRUE(StartThroughStartup(kPaint));
        TScreenCacheSetup setup;
        setup.PaperPlane = &startup->Display().Root;
        setup.ViewerSize = kPaint;
        setup.LayerCount = Paper->LayerManager->Count();
        InitScreenCaching(*sim, *ScreenCaching, 20, false, false, setup);
        InitThumbnailCache(*sim, *Thumbnailing, true, setup);
        InitThumbnailCache(*sim, *Thumbnailing2, false, setup);
        // No main window runs its start-up here, so both caches are enabled and marked ready by
        // hand.
        for (TThumbnailViewCache* t : {Thumbnailing, Thumbnailing2}) {
            t->SetEnabled(true);
            t->Ready = true;
        }
        // A flat paper with a blue wash over the left half of the active layer.
        TGLTexture& hf = sim->Tex("MLInput", "PaperHeightField");
        test::FillTexture(hf, hf.Width(), hf.Height(), hf.Format(),
                          [](int, int) { return glm::vec4(0.5f, 0, 0, 0); });
        TGLMatLibPingPong* dry = Paper->LayerManager->ActiveMLPPSet().DryPaint;
        TGLTexture& t = *dry->PingTex(dry->IndexOf("DryPaintMap"));
        // In a map 160 texels wide, columns 0 to 79 get the wash and the rest stay empty. Blue
        // exceeds red by 0.7 in the wash, far more than the 60 levels of 255 that the test asks
        // for.
        test::FillTexture(t, t.Width(), t.Height(), t.Format(), [&](int x, int) {
            return x < t.Width() / 2 ? glm::vec4(0.1f, 0.2f, 0.8f, 1.0f) : glm::vec4(0.0f);
        });
        // WholeView outlives each test, so its hooks and interval are put back to a known state
        // before binding.
        WholeView.Host = {};
        WholeView.RealTimeInterval = 5;
        WholeView.BindEngine(*sim);
        // Taken after BindEngine, which fills the hook. The copy lets the wrapper count a call and
        // still do the engine's render.
        auto render = WholeView.Host.RenderThumbnailCaches;
        WholeView.Host.RenderThumbnailCaches = [this, render] {
            ++renders;
            render();
        };
    }
    void TearDown() override {
        // The window goes before the engine it draws from. Clearing Host then drops the wrapper,
        // which holds a pointer to this fixture.
        WholeView.Release();
        WholeView.Host = {};
        SimModuleTest::TearDown();
    }
    int renders = 0;
};

TEST_F(WholeViewTest, ShowsThePaintingAndTurnsIt) {
    EXPECT_EQ(WholeView.GetUpdateMode(), umAfterStroke); // no window yet
    WholeView.Show();
    TFormThumbnail& w = *WholeView.Window;
    w.move(100, 100);
    // Renders the caches once before the window appears, so that there is a painting to show.
    WholeView.Host.RenderThumbnailCaches();
    w.show();
    QApplication::processEvents();
    w.RefreshThumbnail();
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString((ArtifactFolder() / "whole_view.png").string())));

    // The sprite keeps the painting's 4:3 inside the frame; its left half is the blue wash, its
    // right half white paper.
    const QRect s = w.SpriteRect();
    EXPECT_NEAR(double(s.width()) / s.height(), 4.0 / 3.0, 0.05);
    // SpriteRect is in the viewer's coordinates while the shot covers the whole window, hence the
    // offset.
    const QPoint off = w.Viewer()->mapTo(&w, QPoint(0, 0));
    // Samples a quarter in from each side, clear of the colour edge in the middle: for a sprite
    // 100 wide, columns 25 and 74.
    const QColor left = shot.pixelColor(off + QPoint(s.left() + s.width() / 4, s.center().y()));
    const QColor right = shot.pixelColor(off + QPoint(s.right() - s.width() / 4, s.center().y()));
    EXPECT_GT(left.blue(), left.red() + 60);
    EXPECT_GT(right.red(), 200);
    EXPECT_GT(right.blue(), 200);

    // "Rotate CW 90": the frame follows the viewer's height and width.
    FindAction(w.ContextMenu(), "Rotate CW 90")->trigger();
    EXPECT_EQ(w.Rotation(), roCW90);
    // With a viewer of 200 by 150 the turned frame is 144 wide and 194 high: the sides swap, and
    // each loses 6.
    EXPECT_EQ(w.ThumbnailFrameWidth(), w.Viewer()->height() - 6);
    EXPECT_EQ(w.ThumbnailFrameHeight(), w.Viewer()->width() - 6);
    EXPECT_NEAR(double(w.SpriteRect().height()) / w.SpriteRect().width(), 4.0 / 3.0, 0.05);
    QApplication::processEvents();
    ASSERT_TRUE(
        w.grab().toImage().save(QString::fromStdString((ArtifactFolder() / "whole_view_cw90.png").string())));
    FindAction(w.ContextMenu(), "None")->trigger();
    EXPECT_EQ(w.ThumbnailFrameWidth(), w.Viewer()->width() - 6);
}

TEST_F(WholeViewTest, RefreshModes) {
    // Without a window the settings timer's refresh only renders the caches when asked.
    WholeView.Refresh(false, true);
    EXPECT_EQ(renders, 1);

    WholeView.Show();
    TFormThumbnail& w = *WholeView.Window;
    w.show();
    QApplication::processEvents();
    QMenu* pm = w.ContextMenu();
    FindAction(pm, "Fast")->trigger();
    // "Fast" and "Real-time" share one mode and differ in the interval, 15 against 5. "Slow"
    // changes the mode and leaves the interval alone.
    EXPECT_EQ(WholeView.RealTimeInterval, 15);
    EXPECT_EQ(WholeView.GetUpdateMode(), umRealTime);
    FindAction(pm, "Slow")->trigger();
    EXPECT_EQ(WholeView.GetUpdateMode(), umInteractive);
    EXPECT_EQ(WholeView.RealTimeInterval, 15);
    FindAction(pm, "Real-time")->trigger();
    EXPECT_EQ(WholeView.RealTimeInterval, 5);

    // After-stroke mode: nothing while stroking, a render once the stroke is done.
    FindAction(pm, "Not while stroking")->trigger();
    // Starts the count afresh, so renders from the steps above do not matter.
    renders = 0;
    WholeView.Refresh(true, true);
    EXPECT_EQ(renders, 0);
    WholeView.Refresh(false, true);
    EXPECT_EQ(renders, 1);
    FindAction(pm, "Slow")->trigger();
    // Unlike the after-stroke mode, this one renders during a stroke, taking the count from 1 to
    // 2.
    WholeView.Refresh(true, true);
    EXPECT_EQ(renders, 2);
}

TEST_F(WholeViewTest, SavesTheThumbnailAsJPEGOfItsSize) {
    const fs::path file = ArtifactFolder() / "whole_view_thumb.jpg";
    // Removes the picture of an earlier run, which could otherwise pass for a new one.
    fs::remove(file);
    ASSERT_TRUE(WholeView.SaveThumbnailToFile(file.string(), 90));
    // No Show came before, so saving must have created the window itself.
    ASSERT_NE(WholeView.Window, nullptr);
    const TPixels32 saved = LoadImageFile(file);
    TGLTexture& thumb = sim->Tex("MLThumbnails", "MainThumb");
    EXPECT_EQ(saved.Width, thumb.Width());
    EXPECT_EQ(saved.Height, thumb.Height());
    // Unwritable place: false, nothing raised.
    EXPECT_FALSE(WholeView.SaveThumbnailToFile("/nonexistent-dir/x.jpg", 90));
}

} // namespace
} // namespace lw
