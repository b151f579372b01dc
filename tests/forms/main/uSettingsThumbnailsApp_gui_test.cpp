// The thumbnails with the real main window and settings window: every refresh hook is bound, a
// refresh renders the thumbnail caches only while something shows them, and a recursion report
// re-creates the thumbnail cache once, a second later, as a working cache.
#include "SettingsWindowFixture.h"

#include <QElapsedTimer>

#include "uCacheManager.h"
#include "uClock.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormThumbnail.h"
#include "uLayerOps.h"
#include "uPaintOps.h"
#include "uPaintSimLayerOps.h"
#include "uPointerToStroke.h"

namespace lw {
namespace {

class ThumbsApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Panel->DoAfterAppStart();
        Pump(10);
        // The caches take part in refreshes once the window's start-up has finished (a timer after
        // the splash closes): wait for it, as a user does, however loaded the machine is.
        QElapsedTimer t;
        t.start();
        while (!(Thumbnailing && Thumbnailing->Ready) && t.elapsed() < 20000)
            Pump(20);
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Pump(int ms) {
        QElapsedTimer t;
        t.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (t.elapsed() < ms);
    }
    // Passes the "Thumbnailing" cache renders from now on.
    int* CountPasses() {
        auto n = std::make_shared<int>(0);
        Counters.push_back(n);
        Thumbnailing->OnPass = [n](TViewCache&, const TGLFBORenderer&, int) { ++*n; };
        return n.get();
    }
    std::vector<std::shared_ptr<int>> Counters;
};

TEST_F(ThumbsApp, EveryRefreshHookIsBoundAndRendersOnlyForAViewer) {
    for (const std::string& e : Panel->EmptyHostHooks()) {
        if (e.find("TiltThumbnail") != std::string::npos) continue; // the paper-tilt thumbnail's drag
        EXPECT_EQ(e.find("Thumbnail"), std::string::npos) << e;
    }
    EXPECT_TRUE(Sim->LayerOps.RefreshSettingsThumbnails);
    EXPECT_TRUE(WholeView.Host.RefreshSettingsThumbnails);
    EXPECT_TRUE(Form->PaintOps().Host.RefreshThumbnails);
    ASSERT_NE(Form->Logic().Stroke, nullptr);
    EXPECT_TRUE(Form->Logic().Stroke->Host.RefreshThumbnails);
    ASSERT_NE(Thumbnailing, nullptr);
    int* passes = CountPasses();

    // The brush page is up and no whole view: the timer's refresh renders nothing.
    ASSERT_TRUE(Form->Logic().Host.ShouldRenderThumb);
    ASSERT_FALSE(Form->Logic().Host.ShouldRenderThumb());
    GL->MakeCurrent();
    Panel->RefreshThumbnails(false, false);
    Sim->LayerOps.RefreshSettingsThumbnails();
    EXPECT_EQ(*passes, 0);
    // Forced, it renders all the same.
    Panel->RefreshThumbnails(true, true);
    EXPECT_GT(*passes, 0);

    // The layers page up: the engine's refresh renders the caches.
    Panel->HotkeyToggleForm(mtLayers);
    Pump(50);
    if (!Form->Logic().Host.ShouldRenderThumb()) GTEST_SKIP() << "the layers page did not show";
    *passes = 0;
    GL->MakeCurrent();
    Sim->LayerOps.RefreshSettingsThumbnails();
    EXPECT_GT(*passes, 0);
}

TEST_F(ThumbsApp, ARecursionReportReCreatesTheCacheOnceASecondLater) {
    TThumbnailViewCache* old = Thumbnailing;
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(old->OnRecursion);
    // The new cache may take the old one's address: the old one is told by its name.
    old->Name = "old";
    // A pass that renders its own cache again: two reports in one render.
    old->OnPass = [](TViewCache& c, const TGLFBORenderer&, int) { c.RenderNow(false); };
    GL->MakeCurrent();
    QElapsedTimer t;
    t.start();
    old->RenderNow(true);
    old->OnPass = nullptr;
    EXPECT_TRUE(Panel->Timer_RecreateThumbnailRelay()->Enabled());
    EXPECT_EQ(Thumbnailing, old);
    while (Thumbnailing && Thumbnailing->Name == "old" && t.elapsed() < 5000)
        Pump(10);
    ASSERT_TRUE(Thumbnailing);
    ASSERT_NE(Thumbnailing->Name, "old") << "not re-created";
    EXPECT_GE(t.elapsed(), 990); // a second after the report, not at once
    TThumbnailViewCache* fresh = Thumbnailing;
    EXPECT_FALSE(Panel->Timer_RecreateThumbnailRelay()->Enabled());
    EXPECT_TRUE(Panel->Timer1000()->Enabled()); // held only while re-creating
    EXPECT_EQ(fresh->Name, "Thumbnailing");
    EXPECT_TRUE(fresh->Ready);
    EXPECT_TRUE(fresh->Enabled());
    bool listed = false;
    for (int i = 0; i < CacheManager->Count(); ++i)
        listed = listed || (*CacheManager)[i] == fresh;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(fresh->OnRecursion);
    EXPECT_TRUE(fresh->OnDimensionChange);
    // Once: a second later it is still the same cache, and it renders.
    Pump(1300);
    EXPECT_EQ(Thumbnailing, fresh);
    int* passes = CountPasses();
    GL->MakeCurrent();
    Panel->RefreshThumbnails(false, true);
    EXPECT_GT(*passes, 0);
}

// The once-a-second check: a cache list that lost its screen cache (two caches, neither following
// the view) is reported and gets a fresh screen cache, so the list is whole again.
TEST_F(ThumbsApp, AnInvalidCacheListGetsAFreshScreenCacheOnTheNextTick) {
    ASSERT_TRUE(Panel->Host.CachesInvalid);
    ASSERT_TRUE(Panel->Host.ResetScreenCache);
    ASSERT_NE(CacheManager, nullptr);
    ASSERT_NE(ScreenCaching, nullptr);
    EXPECT_FALSE(Panel->Host.CachesInvalid()) << "the program's own list is valid";
    CacheManager->Remove(ScreenCaching);
    ASSERT_EQ(CacheManager->Count(), 2) << "the fixture expects the screen cache and two thumbnail caches";
    ASSERT_TRUE(Panel->Host.CachesInvalid());
    // The tick runs while the user works (an idle window skips it).
    const auto idling = Panel->Host.MainWindowIdling;
    Panel->Host.MainWindowIdling = [] { return false; };
    console.Clear();
    GL->MakeCurrent();
    Panel->Timer1000Timer();
    EXPECT_TRUE(ConsoleHas("CacheManager Invalidate"));
    EXPECT_TRUE(CacheManager->Validate());
    bool listed = false;
    for (int i = 0; i < CacheManager->Count(); ++i)
        listed = listed || (*CacheManager)[i] == ScreenCaching;
    EXPECT_TRUE(listed) << "the fresh screen cache is not in the list";
    console.Clear();
    Panel->Timer1000Timer();
    EXPECT_FALSE(ConsoleHas("CacheManager Invalidate")) << "reset again on a valid list";
    Panel->Host.MainWindowIdling = idling;
}

} // namespace
} // namespace lw
