// The simulation's handlers of the file-IO manager's artwork events: in blender or pigment-adjuster
// mode the active dry-paint texture is 8-bit while an artwork is saved or loaded.
#include <gtest/gtest.h>

#include "GLMatLibPingPong.h"
#include "SimModuleTest.h"
#include "uFileIO.h"
#include "uPaper.h"

namespace lw {
namespace {

class ArtworkEventsTest : public test::SimModuleTest {
protected:
    void TearDown() override {
        FileIOManager.OnBeforeLoadArtwork = FileIOManager.OnAfterLoadArtwork = nullptr;
        FileIOManager.OnBeforeSaveArtwork = FileIOManager.OnAfterSaveArtwork = nullptr;
        SimModuleTest::TearDown();
    }
    TGLTextureFormat DryPaintFormat() {
        TGLMatLibPingPong* set = Paper->LayerManager->ActiveMLPPSet().DryPaint;
        return set->PingTex(set->IndexOf("DryPaintMap"))->Format();
    }
};

TEST_F(ArtworkEventsTest, DryPaintIsEightBitAroundSavesAndLoadsInBlenderMode) {
    ASSERT_TRUE(StartModule());
    BindArtworkEvents(FileIOManager, *sim);
    const TGLTextureFormat start = DryPaintFormat();
    FileIOManager.OnBeforeSaveArtwork();
    EXPECT_EQ(DryPaintFormat(), start); // not in blender mode: untouched
    BrushHead->SetBlenderMode(true);
    for (auto* events : {&FileIOManager.OnBeforeSaveArtwork, &FileIOManager.OnBeforeLoadArtwork}) {
        (*events)();
        EXPECT_EQ(DryPaintFormat(), tfRGBA);
        (events == &FileIOManager.OnBeforeSaveArtwork ? FileIOManager.OnAfterSaveArtwork
                                                      : FileIOManager.OnAfterLoadArtwork)();
        EXPECT_EQ(DryPaintFormat(), sim->FPigmentAdjustmentTempTexFormat);
    }
    BrushHead->SetBlenderMode(false);
}

} // namespace
} // namespace lw
