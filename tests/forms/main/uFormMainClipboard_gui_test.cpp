// Copy and paste from the main window as a user does it, in process under Xvfb: Ctrl+C answered
// "Artwork" puts the rendered painting on the system clipboard at the export size; with the question
// off nothing is asked; Esc copies nothing. The settled paint copied and pasted back lands in the
// overlay, which the canvas shows over a cleared layer (build/artifacts/clipboard_paste_overlay.png).
// Pasted texts: a colour of six upper-case hexadecimal digits, a picture's path, anything else
// nothing. Clipboard pictures that are unreadable, empty or too large change nothing. The overlay
// plane keeps the picture's aspect within the paper and its flips come back exactly. Away from the
// canvas the copy and paste keys are left to the other windows and come back on the return.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "MainWindowFixture.h"
#include "uArtworkOps.h"
#include "uCacheManager.h"
#include "uClipboardOps.h"
#include "uDialogSnapshot.h"
#include "uDialogSnapshotBinding.h"
#include "uExtraImage.h"
#include "uGLScene.h"
#include "uImageImporter.h"
#include "uIniFile.h"
#include "uOverlayPlanes.h"
#include "uPaintOps.h"
#include "uPointerToStroke.h"
#include "uUndoManager.h"
#include "uPrompter.h"
#include "uSettingDefs.h"
#include "uSnapshotter.h"

namespace lw {
namespace {

class TFakeClipboard : public TClipboard {
public:
    bool ImageThere = false, ImageReadable = true;
    TPixels32 Picture;
    std::string TextThere;
    bool HasImage() const override { return ImageThere; }
    bool Image(TPixels32& p, std::string& error) const override {
        if (!ImageReadable) {
            error = "unreadable";
            return false;
        }
        p = Picture;
        return true;
    }
    bool HasText() const override { return !TextThere.empty(); }
    std::string Text() const override { return TextThere; }
};

class FormMainClipboard : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Snapshotter.Init(Sim.get());
        Dir = fs::temp_directory_path() / ("lw_clipboard_gui_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Ini = std::make_unique<TIniFile>(Dir / "L_extra.cfg");
        BindSnapshotExport(*Form, nullptr, Ini.get());
        for (int i = 0; i < 5; ++i)
            Frame();
    }
    void TearDown() override {
        DialogSnapshotHost = {};
        Snapshotter.OnSetClipboard = nullptr;
        Snapshotter.OnBeforeCopyPNG = nullptr;
        Snapshotter.Init(nullptr);
        if (!Dir.empty()) fs::remove_all(Dir);
        TMainWindowFixture::TearDown();
    }
    void PaintStroke() {
        const QPoint c(Canvas->width() / 2, Canvas->height() / 2);
        Drag(c - QPoint(150, 40), c + QPoint(150, 40), 20);
        GL->MakeCurrent();
        Form->Action_DryCompletely->trigger();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    void MarkClipboard() { QGuiApplication::clipboard()->setText("marker"); }
    QImage ClipboardImage() {
        const QMimeData* d = QGuiApplication::clipboard()->mimeData();
        return d && d->hasImage() ? qvariant_cast<QImage>(d->imageData()).convertToFormat(QImage::Format_ARGB32)
                                  : QImage();
    }
    // Bluish pixels of the canvas where the stroke runs (from the centre - (150, 40) to the centre +
    // (150, 40)), away from where the brush rests at its end.
    int StrokePixels() {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage();
        const int cx = img.width() / 2, cy = img.height() / 2;
        int n = 0;
        for (int y = cy - 70; y < cy + 70; y += 2)
            for (int x = cx - 140; x < cx + 100; x += 2) {
                const QRgb p = img.pixel(x, y);
                if (qBlue(p) > qRed(p) + 40) ++n;
            }
        return n;
    }
    static int Diff(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
    fs::path Dir;
    std::unique_ptr<TIniFile> Ini;
};

TEST_F(FormMainClipboard, CtrlCAnsweredArtworkCopiesThePaintingAtTheExportSize) {
    ASSERT_NE(Form->Action_Copy, nullptr);
    EXPECT_EQ(Form->Action_Copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(Form->Action_Paste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    PaintStroke();
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    MarkClipboard();
    prompter.PushResult(crArtwork);
    Form->Action_Copy->trigger();
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Kind, TPromptKind::pkTask);
    EXPECT_TRUE(ConsoleHas("LResult 101"));
    EXPECT_FALSE(Form->ClipboardOps().IsCopyingToClipBoard);
    EXPECT_TRUE(Form->Action_Copy->isEnabled());
    const QImage img = ClipboardImage();
    ASSERT_FALSE(img.isNull());
    const TDim2D d = Snapshotter.SnapshotParams.OutputDim;
    EXPECT_EQ(img.width(), d.Width);
    EXPECT_EQ(img.height(), d.Height);
    // The stroke runs through the centre; the corner is bare paper.
    EXPECT_GT(Diff(img.pixel(img.width() / 2, img.height() / 2), img.pixel(2, 2)), 30);

    // With the question off the same copy runs without asking.
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Copy_Dialog, false);
    prompter.Clear();
    MarkClipboard();
    Form->Action_Copy->trigger();
    EXPECT_TRUE(prompter.Records().empty());
    EXPECT_EQ(ClipboardImage().size(), img.size());
    EXPECT_TRUE(ConsoleHas("LResult 0"));

    // Esc on the question copies nothing.
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Copy_Dialog, true);
    MarkClipboard();
    prompter.PushResult(mrCancel);
    Form->Action_Copy->trigger();
    EXPECT_TRUE(ClipboardImage().isNull());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "marker");

    // A clipboard that refuses the picture: the copy's error box with the reason (no size hint at
    // the export's size), the caption's copy message gone, Copy enabled again.
    const auto bound = Snapshotter.OnSetClipboard;
    Snapshotter.OnSetClipboard = [](const TPixels32&, bool, bool) {
        throw std::runtime_error("clipboard refused");
    };
    prompter.Clear();
    prompter.PushResult(crArtwork);
    Form->Action_Copy->trigger();
    Snapshotter.OnSetClipboard = bound;
    // The question, then one error box: the snapshotter's own error chain stays in the log.
    ASSERT_EQ(prompter.Records().size(), 2u);
    EXPECT_EQ(prompter.Records().back().Kind, TPromptKind::pkMessage);
    EXPECT_EQ(prompter.Records().back().Text, "Unable to Copy to clipboard: clipboard refused");
    EXPECT_EQ(Form->Logic().CaptionMsg(), "");
    EXPECT_TRUE(Form->Action_Copy->isEnabled());
    EXPECT_FALSE(Form->ClipboardOps().IsCopyingToClipBoard);
}

TEST_F(FormMainClipboard, SettledPaintCopiedAndPastedShowsAsTheOverlay) {
    PaintStroke();
    // The stroke becomes settled paint.
    GL->MakeCurrent();
    Form->Action_SettlePaint->trigger();
    for (int i = 0; i < 30; ++i)
        Frame();
    const int painted = StrokePixels();
    ASSERT_GT(painted, 100);
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    prompter.PushResult(crSettledPaint);
    Form->Action_Copy->trigger();
    EXPECT_TRUE(ConsoleHas("CopyTexToClipboard()"));
    const QImage copied = ClipboardImage();
    ASSERT_FALSE(copied.isNull());
    copied.save(QString::fromStdString((Artifacts() / "clipboard_settled_copy.png").string()));
    // Offered as PNG too, encoded when asked for: the same picture, texel for texel.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered->formats().contains("image/png"));
    const QImage png = QImage::fromData(offered->data("image/png"), "PNG").convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(png == copied);
    const TDim2D dry = Paper->PaintSimDimensons.GetDryMaskDim();
    EXPECT_EQ(copied.width(), dry.Width);
    EXPECT_EQ(copied.height(), dry.Height);
    // The stroke is in it, upright: drawn from the upper left to the lower right of the canvas.
    double yLeft = 0, yRight = 0;
    int nLeft = 0, nRight = 0;
    for (int y = 0; y < copied.height(); y += 2)
        for (int x = 0; x < copied.width(); x += 2) {
            const QRgb p = copied.pixel(x, y);
            if (qAlpha(p) < 128 || qBlue(p) < qRed(p) + 40) continue;
            if (x < copied.width() / 2) {
                yLeft += y;
                ++nLeft;
            } else {
                yRight += y;
                ++nRight;
            }
        }
    ASSERT_GT(nLeft, 20);
    ASSERT_GT(nRight, 20);
    EXPECT_LT(yLeft / nLeft, yRight / nRight);

    // The layer cleared: only the overlay can show the stroke now.
    GL->MakeCurrent();
    prompter.Clear();
    Form->PaintOps().ActionClearActiveLayerSettledPaintOnly();
    Form->PaintOps().ActionClearActiveLayerWetPaintOnly();
    CacheManager->UpdateAllCache();
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_LT(StrokePixels(), painted / 10);
    ASSERT_FALSE(Overlay->Loaded);
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, false);
    Form->Logic().ClearNeedPromptSave();
    UndoManager->Clear();
    Form->Action_Paste->trigger();
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(Overlay->Loaded);
    EXPECT_GT(Overlay->Alpha(), 0.0f);
    EXPECT_TRUE(UndoManager->CanUndo());
    EXPECT_TRUE(Form->Logic().NeedPromptSave());
    // The overlay plane has the picture's aspect inside the paper plane.
    const TVector2f plane = Form->OverlayPlanes().OverlayPlaneDim;
    ASSERT_GT(plane.y, 0.0f);
    EXPECT_NEAR(plane.x / plane.y, float(Overlay->Texture->Width()) / Overlay->Texture->Height(), 1e-3f);
    Shot("clipboard_paste_overlay.png");
    // Where the stroke was painted, the overlay shows it.
    EXPECT_GT(StrokePixels(), painted / 2);
    // Undo takes the pasted overlay away again.
    UndoManager->EndBusyTail();
    Form->Logic().PerformUserUndo();
    EXPECT_FALSE(Overlay->Loaded);
}

TEST_F(FormMainClipboard, CopyAndPasteKeysStayWithTheCanvasAndAKeySetMeanwhileIsKept) {
    ASSERT_TRUE(Form->Action_Copy && Form->Action_Paste && Form->Logic().Stroke);
    QAction& copy = *Form->Action_Copy;
    QAction& paste = *Form->Action_Paste;
    TPointerToStroke& pointer = *Form->Logic().Stroke;
    const QList<QKeySequence> ctrlC{QKeySequence(Qt::CTRL | Qt::Key_C)}, ctrlV{QKeySequence(Qt::CTRL | Qt::Key_V)};
    // Away from the canvas the keys go to the other windows; the actions still know them.
    pointer.GLSceneViewerMouseLeave();
    EXPECT_TRUE(copy.shortcuts().isEmpty());
    EXPECT_TRUE(paste.shortcuts().isEmpty());
    EXPECT_EQ(Form->ActionKeys(copy), ctrlC);
    pointer.GLSceneViewerMouseLeave(); // a second leave keeps what was saved
    EXPECT_EQ(Form->ActionKeys(paste), ctrlV);
    // A key the settings give meanwhile (their dialog is away from the canvas) is the one that returns.
    const QList<QKeySequence> custom{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)};
    Form->SetActionKeys(copy, custom);
    EXPECT_TRUE(copy.shortcuts().isEmpty());
    pointer.GLSceneViewerMouseEnter();
    EXPECT_EQ(copy.shortcuts(), custom);
    EXPECT_EQ(paste.shortcuts(), ctrlV);
    pointer.GLSceneViewerMouseEnter();
    EXPECT_EQ(copy.shortcuts(), custom);
}

TEST_F(FormMainClipboard, PastedTextsTakeAColourOrOpenAFileOrDoNothing) {
    TFakeClipboard fake;
    Form->ClipboardOps().Clipboard = &fake;
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    int calls = 0, r = -1, g = -1, b = -1;
    Form->ArtworkOps().Host.OnColorCapture = [&](int rr, int gg, int bb) {
        ++calls;
        r = rr, g = gg, b = bb;
    };
    fake.TextThere = "FF8000";
    Form->Action_Paste->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 0);
    for (const char* t : {"ff8000", "FF80", "FF", "/no/such/picture.png"}) {
        fake.TextThere = t;
        Form->Action_Paste->trigger();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(prompter.Records().empty());
    // Text over 4096 bytes is ignored, even when it would be a colour after trimming.
    fake.TextThere = std::string(5000, ' ') + "FF8000";
    Form->Action_Paste->trigger();
    EXPECT_EQ(calls, 1);

    // A picture's path opens through the import into the active layer (an undo step).
    QImage pic(64, 48, QImage::Format_ARGB32);
    pic.fill(QColor(20, 60, 200));
    const fs::path file = Dir / "pasted.png";
    ASSERT_TRUE(pic.save(QString::fromStdString(file.string())));
    UndoManager->Clear();
    fake.TextThere = file.string() + "\n";
    GL->MakeCurrent();
    Form->Action_Paste->trigger();
    EXPECT_TRUE(UndoManager->CanUndo());
    EXPECT_EQ(calls, 1);
}

TEST_F(FormMainClipboard, BadClipboardPicturesChangeNothing) {
    TFakeClipboard fake;
    Form->ClipboardOps().Clipboard = &fake;
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, false);
    TScriptedPrompter prompter;
    TScopedPrompter scope(prompter);
    UndoManager->Clear();
    fake.ImageThere = true;

    fake.ImageReadable = false;
    Form->Action_Paste->trigger();
    fake.ImageReadable = true;
    fake.Picture = {};
    Form->Action_Paste->trigger();
    fake.Picture.SetSize(MaxPastePictureSide() + 1, 1, 0xFF808080u);
    Form->Action_Paste->trigger();

    ASSERT_EQ(prompter.Records().size(), 3u);
    for (const TPromptRecord& r : prompter.Records())
        EXPECT_EQ(r.Kind, TPromptKind::pkMessage);
    EXPECT_NE(prompter.Records()[2].Text.find("too large"), std::string::npos);
    EXPECT_FALSE(Overlay->Loaded);
    EXPECT_FALSE(UndoManager->CanUndo());
    EXPECT_FALSE(Form->Logic().NeedPromptSave());
}

TEST_F(FormMainClipboard, PicturesGoWhereTheStoredDestinationSays) {
    TFakeClipboard fake;
    Form->ClipboardOps().Clipboard = &fake;
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, false);
    fake.ImageThere = true;
    fake.Picture.SetSize(300, 200, 0xFF2040C0u);
    Settings.SetInt(TSettingsCtl::DefaultDestination, idBackground);
    GL->MakeCurrent();
    Form->Action_Paste->trigger();
    EXPECT_TRUE(Underlay->Loaded);
    EXPECT_FALSE(Overlay->Loaded);
    const TVector2f u = Form->OverlayPlanes().UnderlayPlaneDim;
    ASSERT_GT(u.y, 0.0f);
    EXPECT_NEAR(u.x / u.y, 1.5f, 1e-3f);
    // Clearing the underlay (what the layers panel and a full clear call).
    Form->OverlayPlanes().ClearUnderlay();
    EXPECT_FALSE(Underlay->Loaded);
}

// A pasted picture stands upright on the canvas in the overlay and in the underlay: its upper-left
// quarter (red, the picture's first rows) shows at the upper left of the paper, the rest (blue)
// below and to the right of it. The overlay's flips mirror it on the canvas.
TEST_F(FormMainClipboard, PastedPicturesStandUprightOnTheCanvas) {
    TFakeClipboard fake;
    Form->ClipboardOps().Clipboard = &fake;
    Settings.SetBool(TSettingsCtl::CheckBox_Show_Image_Import_Dialog, false);
    fake.ImageThere = true;
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    const int w = 200, h = std::max(2, w * paint.Height / paint.Width);
    fake.Picture.SetSize(w, h, 0xFF0000FFu);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
            fake.Picture.Pixels[static_cast<size_t>(y) * w + x] = 0xFFFF0000u;
    // Where the red and the blue lie on the canvas: (mean x, mean y) of each, in canvas pixels.
    struct TPlace {
        double RedX = 0, RedY = 0, BlueX = 0, BlueY = 0;
        int Red = 0, Blue = 0;
    };
    auto place = [&](const char* shot) {
        for (int i = 0; i < 3; ++i)
            Frame();
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        const QImage img = Form->ViewerImage();
        if (shot) img.save(QString::fromStdString((Artifacts() / shot).string()));
        TPlace p;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb c = img.pixel(x, y);
                if (qRed(c) > qBlue(c) + 80 && qRed(c) > qGreen(c) + 80) {
                    p.RedX += x, p.RedY += y, ++p.Red;
                } else if (qBlue(c) > qRed(c) + 80 && qBlue(c) > qGreen(c) + 80) {
                    p.BlueX += x, p.BlueY += y, ++p.Blue;
                }
            }
        if (p.Red) p.RedX /= p.Red, p.RedY /= p.Red;
        if (p.Blue) p.BlueX /= p.Blue, p.BlueY /= p.Blue;
        return p;
    };
    struct TCase {
        TImportDestination Destination;
        const char* Shot;
    };
    for (const TCase& c : {TCase{idOverlay, "clipboard_overlay_upright.png"},
                           TCase{idBackground, "clipboard_underlay_upright.png"}}) {
        SCOPED_TRACE(c.Shot);
        Settings.SetInt(TSettingsCtl::DefaultDestination, c.Destination);
        GL->MakeCurrent();
        Form->Action_Paste->trigger();
        const TPlace p = place(c.Shot);
        ASSERT_GT(p.Red, 50);
        ASSERT_GT(p.Blue, 3 * p.Red / 2);
        EXPECT_LT(p.RedY, p.BlueY) << "upside down";
        EXPECT_LT(p.RedX, p.BlueX) << "mirrored";
        {
            // The artwork copied stands the same way.
            TScriptedPrompter prompter;
            TScopedPrompter scope(prompter);
            prompter.PushResult(crArtwork);
            Form->Action_Copy->trigger();
            const QImage img = ClipboardImage();
            ASSERT_FALSE(img.isNull());
            img.save(QString::fromStdString((Artifacts() / (std::string("copied_") + c.Shot)).string()));
            const QRgb tl = img.pixel(img.width() / 8, img.height() / 8), br = img.pixel(img.width() * 7 / 8, img.height() * 7 / 8);
            EXPECT_GT(qRed(tl), qBlue(tl) + 80);
            EXPECT_GT(qBlue(br), qRed(br) + 80);
            // The bottom edge under the red quarter: blue, the top rows do not bleed round.
            const QRgb edge = img.pixel(img.width() / 8, img.height() - 1);
            EXPECT_GT(qBlue(edge), qRed(edge) + 80);
        }
        if (c.Destination == idOverlay) {
            // Both flips on: the red quarter goes to the lower right; off again: back upright.
            TOverlayPlanes& planes = Form->OverlayPlanes();
            planes.SetOverlayFlipped(true);
            planes.SetOverlayFlippedVertical(true);
            const TPlace f = place(nullptr);
            EXPECT_GT(f.RedY, f.BlueY);
            EXPECT_GT(f.RedX, f.BlueX);
            planes.SetOverlayFlipped(false);
            planes.SetOverlayFlippedVertical(false);
            Overlay->Clear();
            CacheManager->UpdateAllCache();
        }
    }
}

TEST_F(FormMainClipboard, OverlayPlaneFitsThePaperAndFlipsComeBackExactly) {
    GL->MakeCurrent();
    TPixels32 wide;
    wide.SetSize(1000, 500, 0xFF000000u);
    ASSERT_TRUE(Overlay->LoadGLTexture(wide, false));
    TOverlayPlanes& planes = Form->OverlayPlanes();
    TGLPlane master("master", 2.0f, 2.0f), target("target", 5.0f, 5.0f);
    planes.AlignOverlayGLPlane("PaperOverlay", master, target);
    EXPECT_FLOAT_EQ(target.Width, 2.0f);
    EXPECT_FLOAT_EQ(target.Height, 1.0f);
    EXPECT_FLOAT_EQ(planes.OverlayPlaneDim.x, 2.0f);
    EXPECT_FLOAT_EQ(planes.OverlayPlaneDim.y, 1.0f);
    // No picture: the plane keeps its size.
    TGLPlane untouched("u", 3.0f, 3.0f);
    planes.AlignOverlayGLPlane("NoSuchMaterial", master, untouched);
    EXPECT_FLOAT_EQ(untouched.Width, 3.0f);

    planes.SetOverlayFlipped(true);
    EXPECT_EQ(planes.OverlayTextureScale.x, -1.0f);
    EXPECT_EQ(planes.OverlayTextureOffset.x, 1.0f);
    EXPECT_TRUE(Overlay->FlipH);
    planes.SetOverlayFlipped(false);
    planes.SetOverlayFlippedVertical(true);
    planes.SetOverlayFlippedVertical(false);
    EXPECT_EQ(planes.OverlayTextureScale, TVector2f(1.0f, 1.0f));
    EXPECT_EQ(planes.OverlayTextureOffset, TVector2f(0.0f, 0.0f));
    EXPECT_FALSE(Overlay->FlipH);
    EXPECT_FALSE(Overlay->FlipV);

    // An import of odd width on an even paper moves half a texel along x only.
    TGLPlane paper("paper", 2.0f, 2.0f), import("import", 1.0f, 1.0f);
    AlignGLPlaneByTexelSize(paper, import, TDim2D{101, 100}, TDim2D{200, 200}, true);
    const glm::vec3 shift = glm::vec3(import.Position - paper.Position);
    const glm::vec3 along = glm::normalize(glm::cross(glm::vec3(paper.Up), glm::vec3(paper.Direction)));
    EXPECT_NEAR(std::abs(glm::dot(shift, along)), 0.005f, 1e-6f);
    EXPECT_NEAR(glm::length(shift), 0.005f, 1e-6f);
    TGLPlane even("even", 1.0f, 1.0f);
    AlignGLPlaneByTexelSize(paper, even, TDim2D{100, 100}, TDim2D{200, 200}, true);
    EXPECT_EQ(even.Position, paper.Position);
}

} // namespace
} // namespace lw
