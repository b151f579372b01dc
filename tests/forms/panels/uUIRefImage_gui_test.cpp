// The reference-image panel on a real GL context (EGL, llvmpipe) with an extra image of its own:
// the size rule of loaded pictures, a load with the eye closed, the paper-format re-render, the
// lightbox levels (also after a paste), the file-name row's watch and reload, its options kept in
// the "_extra" storage, drops, and pictures that cannot be read.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>

#include "GLTestContext.h"
#include "TestImages.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "uExPanel.h"
#include "uExtraImage.h"
#include "uFormUtils.h"
#include "uFrFrameNavigator.h"
#include "uFrameImageLoader.h"
#include "uFrameVisibilityIcon.h"
#include "uImageCodecs.h"
#include "uIniFile.h"
#include "uPrompter.h"
#include "uUIRefImage.h"

using namespace lw;
using namespace lw::test;
namespace fs = std::filesystem;

namespace {

// The using-declaration in a struct makes the panel's drop handler public, so a test can hand it
// an event directly without a real drag.
struct TDropPanel : TUIRefImage {
    using TUIRefImage::dropEvent;
};

// Gives each test a panel wired to its own image, texture and option storage. TAppFirst is a base
// because bases are constructed before members: P is a widget, and Qt needs its application object
// before the first widget.
class RefImage : public GLTest, public TAppFirst {
protected:
    void SetUp() override {
        GLTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = TempHome() / "refimage" / info->name();
        // Leftovers of an earlier run would be seen by the folder watch and the sequence scan, so
        // the folder starts empty.
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Image.Name = "Overlay";
        // The image gets its texture before the panel gets the image.
        Image.Init(&Tex, nullptr);
        // The host hooks are shared by all panels of the process, so each test starts with none
        // set.
        UIRefImageHost = {};
        P.Init("Overlay", &Image, &Ini);
    }
    void TearDown() override {
        // The hooks capture locals of the test body by reference, and those are gone by the time
        // this runs.
        UIRefImageHost = {};
        GLTest::TearDown();
    }
    fs::path Picture(const std::string& name, int w, int h) {
        const fs::path p = Dir / name;
        // EXPECT, as ASSERT cannot be used in a function that returns a value; after a failed save
        // the path is still returned and the load that follows fails too.
        EXPECT_TRUE(SaveBitmap32AsPNG(Gradient(w, h, false), p));
        return p;
    }

    // The order of the members matters: P holds pointers to Image and Ini and is declared last, so
    // it is destroyed first. Likewise Scope refers to Prompts and Image to Tex.
    fs::path Dir;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    TGLTexture Tex;
    TExtraImage Image{itOverlay};
    TIniFile Ini;
    TDropPanel P;
};

} // namespace

TEST_F(RefImage, PicturesAreLimitedInSizeAndSmallOnesEnlarged) {
    struct TCase {
        TDim2D In;
        int32_t Limit;
        TDim2D Out;
    };
    // The longer side is brought down to the limit and the other follows: 4000 * 2048 / 6000 =
    // 1365.3, so 1365. A longer side under 128 is raised to 128, also with -1, which sets no upper
    // limit. What lies between stays as it is.
    const TCase cases[] = {{{6000, 4000}, 2048, {2048, 1365}},
                           {{100, 50}, 2048, {128, 64}},
                           {{6000, 4000}, -1, {6000, 4000}},
                           {{50, 100}, -1, {64, 128}},
                           {{1000, 800}, 1024, {1000, 800}}};
    for (const TCase& c : cases) {
        const TDim2D d = TUIRefImage::LimitedDim(c.In, c.Limit);
        EXPECT_EQ(d.Width, c.Out.Width) << c.In.Width << " x " << c.In.Height << " limit " << c.Limit;
        EXPECT_EQ(d.Height, c.Out.Height) << c.In.Width << " x " << c.In.Height << " limit " << c.Limit;
    }
    // A load applies the owner's limit, whatever the caller passes.
    P.OnGetDimLimit = [](TUIRefImage&) { return 256; };
    // The caller's 4096 would leave 300 x 200 alone; the owner's 256 gives 200 * 256 / 300 =
    // 170.7, rounded to 171.
    ASSERT_TRUE(P.LoadImageFile(Picture("big.png", 300, 200), 4096, false));
    EXPECT_EQ(Image.Dim().Width, 256);
    EXPECT_EQ(Image.Dim().Height, 171);
    EXPECT_EQ(P.ImageWidth(), 256);
    // Far below the limit, yet enlarged: the lower bound of 128 holds for loads as well.
    ASSERT_TRUE(P.LoadImageFile(Picture("small.png", 100, 50), 4096, false));
    EXPECT_EQ(Image.Dim().Width, 128);
    EXPECT_EQ(Image.Dim().Height, 64);
    EXPECT_TRUE(P.Enabled());
    EXPECT_EQ(P.ImageFilename(), (Dir / "small.png").string());
}

TEST_F(RefImage, ALoadWithTheEyeClosedSetsTheSliderFullAndKeepsTheImageHidden) {
    // A slider away from full, so that the 1.0 after the load can only come from the load.
    P.SetAlpha(0.5f);
    P.SetEyeVisible(false);
    // Alpha() is the effective value, 0 while the eye is closed; SliderAlpha() is where the slider
    // stands.
    EXPECT_EQ(P.Alpha(), 0.0f);
    int alphaChanges = 0;
    P.OnAlphaChange = [&](TUIRefImage&) { ++alphaChanges; };
    ASSERT_TRUE(P.LoadImageFile(Picture("p.png", 128, 128), 0, false));
    EXPECT_EQ(P.SliderAlpha(), 1.0f);
    EXPECT_EQ(P.Alpha(), 0.0f);
    EXPECT_EQ(Image.Alpha(), 0.0f);
    // The slider's move is reported once, although the effective alpha stays 0.
    EXPECT_EQ(alphaChanges, 1);
    P.SetEyeVisible(true);
    // Opening the eye hands the slider's value to the image: the load's 1.0, not the earlier 0.5.
    EXPECT_EQ(Image.Alpha(), 1.0f);
    EXPECT_EQ(P.GaugeBar_Alpha->toolTip(), "Alpha = 1.00");
}

TEST_F(RefImage, PicturesOfAnotherShapeAreReRenderedIntoThePapersFormat) {
    // Each row is picture, paint map, expected scale, expected re-render. 3000 x 2000 on 1000 x
    // 1000 gives 3, from the width, not 2 from the height. In these rows a re-render is due just
    // where the picture is not the map times the scale: 500 x 400 has the map's shape but is
    // smaller than 1000 x 800 * 1.
    for (const auto& [p, m, scale, again] : {std::tuple{TDim2D{3000, 3000}, TDim2D{1000, 1000}, 3, false},
                                             std::tuple{TDim2D{3000, 2000}, TDim2D{1000, 1000}, 3, true},
                                             std::tuple{TDim2D{500, 400}, TDim2D{1000, 800}, 1, true},
                                             std::tuple{TDim2D{2000, 1600}, TDim2D{1000, 800}, 2, false}}) {
        EXPECT_EQ(TUIRefImage::SnapDownScaleFor(p, m), scale) << p.Width << " x " << p.Height;
        EXPECT_EQ(TUIRefImage::NeedsReRender(p, m), again) << p.Width << " x " << p.Width;
    }
    // The panel: a 100 x 100 paint map; the render makes the texture the size it is given.
    std::vector<TDim2D> renders;
    std::vector<bool> pauses;
    // No valid alpha, so a render that never ran cannot pass for one at full opacity.
    float alphaDuringRender = -1;
    UIRefImageHost.PaintMapDim = [] { return TDim2D{100, 100}; };
    UIRefImageHost.SetCadencerPaused = [&](bool v) { pauses.push_back(v); };
    // Takes the renderer's place: it notes the requested size and the slider during the call, then
    // gives the texture that size, which is what Image.Dim() reports afterwards.
    UIRefImageHost.RenderExtraImagesInto = [&](TExtraImage& i, TDim2D d) {
        renders.push_back(d);
        alphaDuringRender = P.SliderAlpha();
        i.Texture->SetBlankSize(d);
        return true;
    };
    P.SetConverttoPaperFormat(true);
    // Neither 0 nor 1, so both the full opacity during the render and the return to the old value
    // can be seen.
    P.SetAlpha(0.25f);
    ASSERT_TRUE(P.LoadImageFile(Picture("square.png", 300, 300), 0, false));
    // 300 x 300 is the 100 x 100 map times 3, so the picture is used as loaded.
    EXPECT_TRUE(renders.empty());
    EXPECT_EQ(P.SnapDownScale(), 3);
    ASSERT_TRUE(P.LoadImageFile(Picture("wide.png", 300, 200), 0, false));
    ASSERT_EQ(renders.size(), 1u);
    // 300 x 200 also has scale 3, and the target is the map times 3, not the picture's own size.
    EXPECT_EQ(renders[0], (TDim2D{300, 300}));
    EXPECT_EQ(Image.Dim(), (TDim2D{300, 300}));
    EXPECT_EQ(P.SnapDownScale(), 3);
    // Rendered at 0.25 and then shown at 0.25, the picture would be faded twice.
    EXPECT_EQ(alphaDuringRender, 1.0f);
    EXPECT_EQ(P.SliderAlpha(), 0.25f);
    EXPECT_FALSE(P.IsReplacingWithSnapShot());
    EXPECT_TRUE(Image.Loaded);
    // Every pause is followed by a resume, so the cadencer is left running.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(RefImage, LightboxLevelsClampAndTheCurrentLevelRaisesNothing) {
    int changes = 0;
    P.OnLightBoxedChange = [&](TUIRefImage&) { ++changes; };
    EXPECT_EQ(P.LightboxLevel(), -1);
    EXPECT_TRUE(P.Disabled1->isChecked());
    // Levels run from -1, disabled, to 5; 9 is clamped to the top.
    P.SetLightboxLevel(9);
    EXPECT_EQ(P.LightboxLevel(), 5);
    EXPECT_EQ(P.LightboxDegree(), 1.0f);
    EXPECT_TRUE(P.Level51->isChecked());
    EXPECT_EQ(changes, 1);
    // The menu entry fires even when it is already checked, so the panel itself has to ignore an
    // unchanged level.
    P.Level51->trigger(); // the current level again
    EXPECT_EQ(changes, 1);
    P.Level21->trigger();
    EXPECT_EQ(P.LightboxDegree(), 0.25f);
    EXPECT_EQ(changes, 2);
    P.SetLightboxLevel(-5);
    EXPECT_EQ(P.LightboxLevel(), -1);
    // The disabled state has a degree of its own, -1, distinct from the 0 of level 0.
    EXPECT_EQ(P.LightboxDegree(), -1.0f);
    EXPECT_TRUE(P.Disabled1->isChecked());
    EXPECT_EQ(changes, 3);
    // The steps are uneven, so the degree cannot be computed from the level by one factor.
    const float degrees[] = {0.0f, 0.15f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TUIRefImage::LightboxDegreeOf(i), degrees[i]);
}

TEST_F(RefImage, DraggingTheLightboxIndicatorStepsTheLevelOnTheLoadedPicture) {
    ASSERT_TRUE(P.LoadImageFile(Picture("p.png", 64, 64), 0, false));
    int changes = 0;
    P.OnLightBoxedChange = [&](TUIRefImage&) { ++changes; };
    QLabel* ind = P.Image32_Lightbox;
    ind->setVisible(true);
    // Kept to show later that the indicator's picture changes with the level.
    const QImage offPicture = ind->pixmap().toImage();
    // 150 pixels a step at scale 1: a level passes every 0.1 step, i.e. every 15 pixels (16 here).
    const QPoint at(8, 200);
    Press(ind, at);
    // 10 / 150 = 0.067 of a step, short of the 0.1 a level takes; 16 / 150 = 0.107 passes it.
    Move(ind, at - QPoint(0, 10)); // not yet a level
    EXPECT_EQ(P.LightboxLevel(), -1);
    Move(ind, at - QPoint(0, 16)); // up: level 0
    EXPECT_EQ(P.LightboxLevel(), 0);
    Move(ind, at - QPoint(0, 32));
    Move(ind, at - QPoint(0, 48));
    EXPECT_EQ(P.LightboxLevel(), 2);
    EXPECT_EQ(P.LightboxDegree(), 0.25f);
    EXPECT_TRUE(P.Level21->isChecked());
    EXPECT_EQ(Image.LightBoxDegree(), 0.25f);
    EXPECT_TRUE(Image.LightBoxed());
    EXPECT_NE(ind->pixmap().toImage(), offPicture);
    // Levels 0, 1 and 2, one report each; the 10-pixel move raised none.
    EXPECT_EQ(changes, 3);
    // Far up clamps at the top level, one step a move; down comes back one step.
    for (int i = 1; i <= 6; ++i)
        Move(ind, at - QPoint(0, 48 + 16 * i));
    // Six moves from level 2: three reach level 5, the other three are held there.
    EXPECT_EQ(P.LightboxLevel(), 5);
    EXPECT_EQ(P.LightboxDegree(), 1.0f);
    // 16 pixels below the last position. The level drops at once, so the travel beyond the top is
    // not saved up to be undone first.
    Move(ind, at - QPoint(0, 48 + 16 * 6 - 16));
    EXPECT_EQ(P.LightboxLevel(), 4);
    EXPECT_EQ(P.LightboxDegree(), 0.75f);
    // Released: moving changes nothing any more.
    Release(ind, at);
    const int changesAtRelease = changes;
    Move(ind, at - QPoint(0, 300));
    EXPECT_EQ(P.LightboxLevel(), 4);
    EXPECT_EQ(changes, changesAtRelease);
    // A new drag starts from where the level is; down to the bottom disables the light box.
    Press(ind, at);
    // Five of the eight moves take level 4 down to -1; the rest are held there.
    for (int i = 1; i <= 8; ++i)
        Move(ind, at + QPoint(0, 16 * i));
    Release(ind, at);
    EXPECT_EQ(P.LightboxLevel(), -1);
    EXPECT_TRUE(P.Disabled1->isChecked());
    // "Disabled" reaches the image: it shows the picture as loaded.
    EXPECT_EQ(Image.LightBoxDegree(), -1.0f);
    EXPECT_FALSE(Image.LightBoxed());
}

TEST_F(RefImage, APasteTakesTheClipboardPictureAndItsCheckedLightboxLevel) {
    QGuiApplication::clipboard()->setText("no picture");
    // The panel learns of a clipboard change through the event loop, hence the wait. Starting from
    // a disabled Paste makes its enabling below proof that the picture was noticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !P.Paste1->isEnabled(); }, 5000));
    // Chosen while no picture is loaded; the paste must apply it to the new one.
    P.Level21->trigger();
    int pasted = 0;
    // The host does the pasting; this hook loads the pixels straight into the image and returns
    // whether that worked.
    UIRefImageHost.PasteIntoImage = [&](TExtraImage& i, TPixels32 pic) {
        ++pasted;
        return i.LoadGLTexture(pic, false);
    };
    int before = 0;
    P.OnBeforePasting = [&](TUIRefImage&) { ++before; };
    QGuiApplication::clipboard()->setImage(Bitmap32ToImage(Gradient(64, 32, false)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return P.Paste1->isEnabled(); }, 5000));
    P.Paste1->trigger();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(pasted, 1);
    EXPECT_TRUE(Image.Loaded);
    // Unlike a loaded file, which would become 128 x 64, the pasted picture keeps its size here.
    EXPECT_EQ(Image.Dim(), (TDim2D{64, 32}));
    EXPECT_EQ(Image.TargetDim, (TDim2D{64, 32}));
    EXPECT_EQ(Image.LightBoxDegree(), 0.25f);
    EXPECT_TRUE(P.Enabled());
    // A pasted picture has no file, so no name is shown.
    EXPECT_EQ(P.ImageFilename(), "");
    EXPECT_TRUE(Prompts.Records().empty());
}

TEST_F(RefImage, TheFileNameRowLoadsWatchesAndReloadsItsFile) {
    P.SetFilenameEditEnabled(true);
    P.Autoreload1->setChecked(true);
    const fs::path f = Picture("watched.png", 128, 64);
    int loads = 0;
    P.OnAfterLoading = [&](TUIRefImage&) { ++loads; };
    P.FilenameEdit->setText(QString::fromStdString(f.string()));
    // Setting the text loads at once, with no event loop in between.
    EXPECT_EQ(loads, 1);
    // The folder is watched: a rename puts a different file under the name, which a watch on the
    // old file alone could lose.
    EXPECT_TRUE(P.WatchedPaths().contains(QString::fromStdString(Dir.string())));
    // A new picture under the name reloads it.
    const fs::path tmp = Dir / "next.tmp";
    // Written under another name and renamed within the folder, so the reload cannot meet a
    // half-written PNG.
    ASSERT_TRUE(SaveBitmap32AsPNG(Gradient(200, 100, false), tmp));
    fs::rename(tmp, f);
    // Exactly two: the new picture is loaded once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads == 2; }, 10000));
    EXPECT_EQ(Image.Dim(), (TDim2D{200, 100}));
    // Emptying the row stops the watch; a name that is no file empties the row.
    P.FilenameEdit->clear();
    EXPECT_TRUE(P.WatchedPaths().isEmpty());
    P.FilenameEdit->setText(QString::fromStdString((Dir / "missing.png").string()));
    EXPECT_EQ(P.FilenameEdit->text(), "");
    // Neither the emptied row nor the missing file counts as a load.
    EXPECT_EQ(loads, 2);
}

TEST_F(RefImage, OptionsSurviveInTheStorageButNotTheFileName) {
    P.SetFilenameEditEnabled(true);
    P.Autoreload1->setChecked(true);
    P.CopyRaw1->setChecked(true);
    P.Multiply->trigger();
    P.Level31->trigger();
    P.FrFolderEdit_MapSeq->SetFolderName(Dir.string());
    P.SetLastPath(Dir.string());
    P.FilenameEdit->setText(QString::fromStdString(Picture("kept.png", 128, 128).string()));
    P.SaveSettings();
    // The default "?" would show a missing key; the entry exists and is empty although a file was
    // loaded.
    EXPECT_EQ(Ini.ReadString("Overlay", "FilenameEdit.FileName", "?"), "");

    // A second panel with its own image reads the same storage under the same name, as a new run
    // would.
    TGLTexture tex2;
    TExtraImage image2{itOverlay};
    image2.Init(&tex2, nullptr);
    TUIRefImage q;
    q.Init("Overlay", &image2, &Ini);
    q.RestoreSettings();
    EXPECT_TRUE(q.AutoReload());
    EXPECT_TRUE(q.CopyRaw());
    EXPECT_EQ(q.Copy1->text(), "Copy Raw");
    EXPECT_EQ(q.BlendMode(), bmMultiply);
    // Restored options must reach the image too, not just the panel's menu.
    EXPECT_TRUE(image2.BlendMultiply());
    EXPECT_EQ(q.LightboxLevel(), 3);
    EXPECT_EQ(q.FrFolderEdit_MapSeq->FolderName(), Dir.string());
    EXPECT_EQ(q.LastPath(), Dir.string());
    EXPECT_EQ(q.ImageFilename(), "");
}

TEST_F(RefImage, ADroppedPictureLoadsAndAnUnreadableOneLeavesThePanelCleared) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Picture("drop.png", 128, 128).string()))});
    // The event only points to the mime data, so data has to outlive it.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    P.dropEvent(&drop);
    EXPECT_TRUE(Image.Loaded);
    EXPECT_TRUE(P.Enabled());
    // A truncated picture: the loader's box, nothing half-loaded.
    { std::ofstream(Dir / "broken.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0", 10); }
    // The file holds the 8-byte PNG signature and two zero bytes: recognisable as PNG, but ending
    // before its first chunk. The explicit length is needed because a C string would stop at the
    // first zero.
    EXPECT_FALSE(P.LoadImageFile(Dir / "broken.png", 0, false));
    // The picture dropped before is gone as well; a failed load does not fall back to it.
    EXPECT_FALSE(Image.Loaded);
    EXPECT_FALSE(P.Enabled());
    EXPECT_EQ(P.ImageFilename(), "");
    EXPECT_TRUE(P.FilenameEdit->isVisibleTo(&P) || !P.FilenameEditEnabled());
    // One box in the whole test, so the good drop raised none.
    ASSERT_EQ(Prompts.Records().size(), 1u);
    EXPECT_EQ(Prompts.Records()[0].MsgKind, TMsgKind::mkError);
}

TEST_F(RefImage, ASequenceFrameLoadsItsPictureAndNamesItInTheCaption) {
    P.SetSequenceLoaderEnabled(true);
    // The number in brackets orders the sequence; different widths tell which frame is loaded.
    Picture("f[1].png", 128, 128);
    Picture("f[2].png", 256, 128);
    P.FrFolderEdit_MapSeq->SetFolderName(Dir.string());
    P.FrFrameNavigator->SetUIReady(true);
    // The first frame is loaded without any step by the user.
    EXPECT_EQ(Image.Dim(), (TDim2D{128, 128}));
    EXPECT_EQ(P.scExPanel_Sequence->Caption(), "Sequence (1 / 2)");
    P.FrFrameNavigator->LoadNextFrame();
    EXPECT_EQ(Image.Dim(), (TDim2D{256, 128}));
    EXPECT_EQ(P.scExPanel_Sequence->Caption(), "Sequence (2 / 2)");
    // Clearing the folder also unloads the frame's picture and takes the count out of the caption.
    P.FrFolderEdit_MapSeq->ClearClick();
    EXPECT_FALSE(Image.Loaded);
    EXPECT_EQ(P.scExPanel_Sequence->Caption(), "Sequence");
}
