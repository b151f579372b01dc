// The layers page's picture sections with the real main window and painting: an overlay dropped on
// its loader at alpha 0.5 and an underlay loaded (screenshot build/artifacts/ref-images*.png, in
// English and German), the overlay's light-box levels on the re-rendered picture, the overlay key, the underlay and the big reference travelling with the
// artwork (and the user level raised by the reference), and a reference whose file is gone.
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QLineEdit>

#include <filesystem>

#include "PanelFit.h"
#include "TestImages.h"
#include "uArtworkFiles.h"
#include "uArtworkOps.h"
#include "uExPanel.h"
#include "uExtraImage.h"
#include "uFormSettings.h"
#include "uFrLayers.h"
#include "uFrameImageLoader.h"
#include "uGLMaterial.h"
#include "uImageCodecs.h"
#include "uPanelCommands.h"
#include "uPrompter.h"
#include "uUIRefImage.h"
#include "uUndoManager.h"
#include "uZipManager.h"

namespace lw {
namespace {

class RefImagesApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = test::TempHome() / "refimages" / info->name();
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Panel->HotkeyToggleForm(mtLayers);
        Events();
        Layers = qobject_cast<TFrLayers*>(Panel->Frame(mtLayers));
        ASSERT_NE(Layers, nullptr);
    }
    void TearDown() override {
        Panel.reset();
        TSettingsWindowFixture::TearDown();
    }
    void Events() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    fs::path Picture(const std::string& name, int w, int h) {
        const fs::path p = Dir / name;
        EXPECT_TRUE(SaveBitmap32AsPNG(test::Gradient(w, h, false), p));
        return p;
    }
    float MaterialAlpha(const char* name) {
        TExtraImage* i = std::string(name) == "PaperOverlay" ? Overlay : BigRef;
        TGLLibMaterial* m = i ? i->Material() : nullptr;
        return m ? m->FrontDiffuse.a : -1.0f;
    }
    // Both pictures in place, the sections open.
    void LoadBoth() {
        Layers->scExPanel_Overlay->SetRolledUp(false);
        Layers->scExPanel_Underlay->SetRolledUp(false);
        Layers->UIRefImageOverlay->FrameImageLoader->DropFiles({Picture("over.png", 320, 240)});
        Layers->UIRefImageOverlay->SetAlpha(0.5f);
        GL->MakeCurrent();
        Layers->UIRefImageUnderlay->LoadImageFile(Picture("under.png", 256, 192), 0, false);
        for (int i = 0; i < 5; ++i)
            Frame();
        Events();
    }
    fs::path Dir;
    TFrLayers* Layers = nullptr;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
};

TEST_F(RefImagesApp, AnOverlayAndAnUnderlayLoadFromThePageAndShow) {
    const int undoBefore = UndoManager->UndoStack.Count();
    LoadBoth();
    EXPECT_TRUE(Overlay->Loaded);
    EXPECT_TRUE(Underlay->Loaded);
    EXPECT_FLOAT_EQ(MaterialAlpha("PaperOverlay"), 0.5f);
    EXPECT_FLOAT_EQ(Overlay->Alpha(), 0.5f);
    EXPECT_TRUE(Layers->UIRefImageOverlay->Enabled());
    EXPECT_TRUE(Layers->UIRefImageUnderlay->Enabled());
    // The underlay's load is one undo step.
    EXPECT_EQ(UndoManager->UndoStack.Count(), undoBefore + 1);
    EXPECT_TRUE(Prompts.Records().empty());
    const std::string scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? "-scale2" : "";
    // The whole page (the picture sections lie below the layer list).
    Layers->ScrollContent()->grab().save(
        QString::fromStdString((Artifacts() / ("ref-images" + scale + ".png")).string()));
    Shot(("ref-images-canvas" + scale + ".png").c_str());
    test::UseInterfaceLanguage("de");
    Events();
    Layers->ScrollContent()->grab().save(
        QString::fromStdString((Artifacts() / ("ref-images-de" + scale + ".png")).string()));
    test::UseInterfaceLanguage("en_US");
    // Clearing the underlay from its menu takes it away (and off the artwork).
    Layers->UIRefImageUnderlay->Clear1->trigger();
    EXPECT_FALSE(Underlay->Loaded);
    EXPECT_FALSE(Layers->UIRefImageUnderlay->Enabled());
}

TEST_F(RefImagesApp, TheOverlaysLightBoxLevelsComeFromThePictureAsLoaded) {
    Layers->scExPanel_Overlay->SetRolledUp(false);
    TUIRefImage& o = *Layers->UIRefImageOverlay;
    // A picture of another shape than the paper: it is re-rendered into the paper's format.
    const fs::path file = Picture("over.png", 320, 200);
    QAction* levels[] = {o.Disabled1, o.Level01, o.Level11, o.Level21, o.Level31, o.Level41, o.Level51};
    auto level = [&](int l) {
        levels[l + 1]->trigger();
        Events();
    };
    auto texels = [&] {
        GL->MakeCurrent();
        return Overlay->Texture->ToPixels32();
    };
    auto fresh = [&](int l) {
        o.Clear1->trigger();
        level(l);
        o.FrameImageLoader->DropFiles({file});
        Events();
        EXPECT_TRUE(Overlay->Loaded);
        return texels();
    };
    const TPixels32 asLoaded = fresh(-1), at1 = fresh(1), at5 = fresh(5);
    ASSERT_GT(asLoaded.Width, 0);
    EXPECT_NE(at1.Pixels, asLoaded.Pixels);
    EXPECT_NE(at5.Pixels, at1.Pixels);
    EXPECT_EQ(fresh(0).Pixels, asLoaded.Pixels);

    // From the menu, down and up again: each level as a fresh load shows it, 0 the picture itself.
    fresh(-1);
    level(5);
    EXPECT_EQ(texels().Pixels, at5.Pixels);
    level(1);
    EXPECT_EQ(texels().Pixels, at1.Pixels);
    level(0);
    EXPECT_EQ(texels().Pixels, asLoaded.Pixels);
    level(5);
    level(-1);
    EXPECT_EQ(texels().Pixels, asLoaded.Pixels);
    // A flip, then a level; a reload of the file at a level.
    level(5);
    o.Horizontally1->trigger();
    Events();
    EXPECT_TRUE(Overlay->FlipH);
    level(1);
    EXPECT_EQ(texels().Pixels, at1.Pixels);
    o.Horizontally1->trigger();
    o.Reload1->trigger();
    Events();
    EXPECT_EQ(texels().Pixels, at1.Pixels);
    level(0);
    EXPECT_EQ(texels().Pixels, asLoaded.Pixels);
    EXPECT_TRUE(Prompts.Records().empty());
}

// The panel's thumbnail shows the overlay as the painting does: flipped, the same picture mirrored
// (it once stayed empty: the thumbnail's render left the overlay out).
TEST_F(RefImagesApp, TheOverlaysThumbnailShowsThePictureFlipped) {
    Layers->scExPanel_Overlay->SetRolledUp(false);
    TUIRefImage& o = *Layers->UIRefImageOverlay;
    o.FrameImageLoader->DropFiles({Picture("over.png", 320, 240)});
    Events();
    ASSERT_TRUE(Overlay->Loaded);
    auto flip = [&](QAction* a, const char* name) {
        a->trigger();
        Events();
        const QImage t = o.FrameImageLoader->Bitmap32();
        t.save(QString::fromStdString((Artifacts() / name).string()));
        return t;
    };
    const QImage h = flip(o.Horizontally1, "ref-thumb-flip-h.png"), hv = flip(o.Vertically1, "ref-thumb-flip-hv.png");
    const QImage v = flip(o.Horizontally1, "ref-thumb-flip-v.png"), none = flip(o.Vertically1, "ref-thumb.png");
    ASSERT_FALSE(none.isNull());
    auto far = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return a.width() * a.height() + 1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 24;
        return n;
    };
    const int all = none.width() * none.height();
    EXPECT_LT(far(h, none.mirrored(true, false)) * 50, all) << "horizontally";
    EXPECT_LT(far(hv, none.mirrored(true, true)) * 50, all) << "both ways";
    EXPECT_LT(far(v, none.mirrored(false, true)) * 50, all) << "vertically";
    EXPECT_GT(far(h, none) * 4, all) << "the gradient shows its flip";
}

TEST_F(RefImagesApp, TheOverlayKeyTogglesBetweenHiddenAndTheLastPartialAlpha) {
    LoadBoth();
    TPanelCommands& keys = Form->Logic().Panels;
    ASSERT_TRUE(keys.ToggleOverlayVisible);
    TUIRefImage& o = *Layers->UIRefImageOverlay;
    // Backward from 1 with nothing kept yet: the kept value, 0.
    o.SetAlpha(1.0f);
    keys.ToggleOverlayVisible(true);
    EXPECT_FLOAT_EQ(o.Alpha(), 0.0f);
    o.SetAlpha(0.4f);
    keys.ToggleOverlayVisible(false);
    EXPECT_FLOAT_EQ(o.Alpha(), 0.0f);
    EXPECT_FLOAT_EQ(MaterialAlpha("PaperOverlay"), 0.0f);
    keys.ToggleOverlayVisible(false);
    EXPECT_FLOAT_EQ(o.Alpha(), 0.4f);
    keys.ToggleOverlayVisible(true);
    EXPECT_FLOAT_EQ(o.Alpha(), 1.0f);
    keys.ToggleOverlayVisible(true);
    EXPECT_FLOAT_EQ(o.Alpha(), 0.4f);
}

TEST_F(RefImagesApp, TheUnderlayAndTheBigReferenceComeBackWithTheArtwork) {
    LoadBoth();
    const fs::path ref = Picture("reference.png", 200, 300);
    Layers->scExPanel_BigRef->SetRolledUp(false);
    Layers->UIRefImageBigRef->FilenameEdit->setText(QString::fromStdString(ref.string()));
    Events();
    ASSERT_TRUE(BigRef->Loaded);
    Settings.SetFloat(TLayersCtl::BMDSpinEdit_BigRef_Pos_X, 12.5f);
    Panel->SetUserLevel(0);
    GL->MakeCurrent();
    ASSERT_TRUE(SaveArtwork(Dir / "art", *Paper, false));
    // The file is packed on the zip thread: it is there once the thread has ended.
    ZipManager.WaitForThread();
    ZipManager.DeliverPending();
    ASSERT_TRUE(fs::is_regular_file(Dir / "art.qaw"));
    EXPECT_EQ(Paper->ArtworkInfo.BigReference.Filename, ref.string());

    // Another painting meanwhile: no pictures.
    Layers->UIRefImageUnderlay->Clear();
    Layers->UIRefImageBigRef->Clear();
    Settings.SetFloat(TLayersCtl::BMDSpinEdit_BigRef_Pos_X, 0.0f);
    ASSERT_FALSE(Underlay->Loaded);
    ASSERT_FALSE(BigRef->Loaded);
    ASSERT_TRUE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "art.qaw").string(), false))
        << (Prompts.Records().empty() ? std::string() : Prompts.Records().back().Text);
    Events();
    EXPECT_TRUE(Underlay->Loaded);
    EXPECT_EQ(Underlay->Dim(), (TDim2D{256, 192}));
    EXPECT_TRUE(BigRef->Loaded);
    EXPECT_EQ(Layers->UIRefImageBigRef->ImageFilename(), ref.string());
    EXPECT_FLOAT_EQ(Settings.Float(TLayersCtl::BMDSpinEdit_BigRef_Pos_X), 12.5f);
    EXPECT_GE(Panel->UserLevel(), 1);
    EXPECT_TRUE(Prompts.Records().empty());

    // The reference's file is gone: the box names it, the rest of the artwork opens.
    fs::remove(ref);
    ASSERT_TRUE(Form->ArtworkOps().LoadArtworkWithChecking((Dir / "art.qaw").string(), false));
    bool told = false;
    for (const TPromptRecord& r : Prompts.Records())
        told = told || r.Text == "Error reading reference image " + ref.string() + ". File not found.";
    EXPECT_TRUE(told);
    EXPECT_TRUE(Underlay->Loaded);
}

} // namespace
} // namespace lw
