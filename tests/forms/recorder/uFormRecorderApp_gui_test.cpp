// The stroke recorder window in the running program under Xvfb, with a scripted prompter: File >
// Stroke Recorder opens it, Record, two strokes painted with the mouse on the canvas, Stop and save;
// the caption names the file and the frame count shows; in advanced mode the second stroke is
// selected (screenshot build/artifacts/recorder.png, recorder-x2.png at QT_SCALE_FACTOR=2); the paper
// cleared, Play brings the strokes back. The App Menu's button opens the same window, and the window's
// values and the last stroke file come back at the next start.
#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "MRUfiles.h"
#include "StrokeReplayer.h"
#include "TestSupport.h"
#include "VideoReadBack.h"
#include "uArtworkOps.h"
#include "uDialogSnapshotReady.h"
#include "uDialogVideoCompression.h"
#include "uFormRecorder.h"
#include "uFormRecorderBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsAppMenu.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFrColorsBinding.h"
#include "uFrColorsPresets.h"
#include "uGLAVIRecorder.h"
#include "uImageCodecs.h"
#include "uIniFile.h"
#include "uMainWindowKeys.h"
#include "uPaintOps.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uSimLayers.h"
#include "uSnapshotter.h"
#include "uStrokeRecorder.h"
#include "uStrokeRecorderBinding.h"
#include "uBrushLoading.h"
#include "uBrushSkeleton.h"
#include "uSimStepper.h"
#include "uTuft.h"

namespace lw {
namespace {

class RecorderApp : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Folder = test::TempHome() / "recorder_app";
        fs::remove_all(Folder);
        fs::create_directories(Folder / "Config");
        StrokeRecorder = &Rec;
        Form->Logic().Playback->Bind(Rec);
        // The engine's recording hooks: spine frames at stroke starts, the starting state.
        EngineHooks = std::make_unique<TStrokeRecorderBinding>(Rec, *Sim, Form->Logic().Composition());
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        Storages = BindSettingsWindowStorages(*Panel, Settings, Folder);
        // The colour panel and the brush and colour-loading presets as start-up binds them: the
        // factory presets copied into the test's configuration folder, the last used ones applied.
        BindColorPanel(*Form, *Panel, *Sim, Settings);
        Sets = std::make_unique<TProfileSets>(Settings);
        ProfileSets = Sets.get();
        BindColorLoadingPresets(*Form, *Panel, *Sets);
        Sets->Init(PresetFolder(), fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default");
        Panel->AttachPresetFrames(*Sets);
        BindColorLoadingPresetFrame(*Form, *Panel);
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        Binding = BindFormRecorder(*Form, Panel.get());
        Pump();
    }
    void TearDown() override {
        Binding.reset();
        Panel.reset();
        if (Sets) {
            ProfileSets = nullptr;
            Sets.reset();
        }
        Storages.reset();
        EngineHooks.reset();
        if (Form) Form->Logic().Playback->Unbind();
        StrokeRecorder = nullptr;
        TMainWindowFixture::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    QAction* FileItem() { return Form->menuBar()->findChild<QAction*>("Action_Show_Recorder"); }
    static int Painted(const TLayerTexels& a) {
        int n = 0;
        // Wet or settled paint.
        for (size_t i = 0; i < a.Maps[0].size(); ++i)
            n += glm::any(glm::greaterThan(glm::abs(a.Maps[0][i]), glm::vec4(1e-3f))) ||
                 (a.Maps.size() > 2 && i < a.Maps[2].size() &&
                  glm::any(glm::greaterThan(glm::abs(a.Maps[2][i]), glm::vec4(1e-3f))));
        return n;
    }

    // Painted texels in the upper and the lower half of the layer.
    static std::pair<int, int> Halves(const TLayerTexels& a) {
        int top = 0, bottom = 0;
        for (size_t i = 0; i < a.Maps[0].size(); ++i) {
            const bool paint = glm::any(glm::greaterThan(glm::abs(a.Maps[0][i]), glm::vec4(1e-3f))) ||
                               (a.Maps.size() > 2 && i < a.Maps[2].size() &&
                                glm::any(glm::greaterThan(glm::abs(a.Maps[2][i]), glm::vec4(1e-3f))));
            if (!paint) continue;
            (static_cast<int>(i) / a.Width < a.Height / 2 ? top : bottom) += 1;
        }
        return {top, bottom};
    }

    fs::path PresetFolder() const { return Folder / "Config"; }

    TStrokeRecorder Rec;
    std::unique_ptr<TStrokeRecorderBinding> EngineHooks;
    std::unique_ptr<TProfileSets> Sets;
    TScriptedPrompter Prompts;
    TScopedPrompter Scope{Prompts};
    fs::path Folder;
    std::unique_ptr<TFormSettings> Panel;
    std::shared_ptr<void> Storages, Binding;
};

TVector3f MainTip() {
    return BrushHead->MainTuft().Skeleton->Spine->Tip().Pos;
}

// After every frame of a playback: where the recorder and the brush head stand, and where the main
// tuft's bent tip ended, so that two playbacks can be compared frame by frame.
struct TPlaybackFrame {
    int Index = 0;
    bool Stroking = false;
    float Pressure = 0;
    TVector3f Base{};
    TVector3f Tip{}; // measured, not compared
    bool operator==(const TPlaybackFrame& o) const {
        return Index == o.Index && Stroking == o.Stroking && Pressure == o.Pressure && Base == o.Base;
    }
};

TPlaybackFrame PlaybackFrameNow(const TStrokeRecorder& r) {
    return {r.StrokeFrameIndex, BrushHead->IsStroking(), BrushHead->Pressure(), BrushHead->BaseOrigin(),
            MainTip()};
}

TEST_F(RecorderApp, RecordPaintStopSaveSelectClearAndPlayBack) {
    // The strokes are painted across the canvas wherever its edges are: a small window draws each of
    // the recording's and the playbacks' frames faster.
    Form->resize(480, 360);
    // File > Stroke Recorder.
    QAction* item = FileItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Stroke Recorder");
    item->trigger();
    Pump();
    TFormRecorder* f = FormRecorder();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "painting would bury it";

    // Record two strokes painted with the mouse.
    f->Btn_RecordStop->click();
    EXPECT_TRUE(Rec.IsRecording());
    const int w = Canvas->width(), h = Canvas->height();
    Drag(QPoint(w / 3, h / 3), QPoint(w * 2 / 3, h / 3), 12);
    Drag(QPoint(w / 3, h * 2 / 3), QPoint(w * 2 / 3, h * 2 / 3 + 20), 12);
    const TLayerTexels painted = ReadLayer();
    ASSERT_GT(Painted(painted), 100);

    // Stop: the save dialog; the window reloads the file.
    const fs::path file = Folder / "two strokes.QST";
    Prompts.PushFiles({file});
    f->Btn_RecordStop->click();
    Pump();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(f->Caption(), "Stroke Recorder - two strokes.QST");
    EXPECT_EQ(f->Label_FrameCount->text(), QString(" / %1").arg(Rec.GetFrameCount() - 1));
    EXPECT_EQ(Form->ArtworkOps().LastUsed.LastStrokeFile, file.string());

    // Advanced mode: select the second stroke.
    SetFormRecorderAdvancedMode(true);
    f->SetCurrentFrameIndex(Rec.FindNextStrokeStart(0));
    f->Action("ActSelectNextStroke")->trigger();
    // From the first stroke's start: the next stroke, up to the frame before the one after it (the
    // brush may touch again for a frame as it springs back after the release).
    const int begin = f->SelectBeginIndex(), end = f->SelectEndIndex();
    EXPECT_EQ(begin, Rec.FindNextStrokeStart(Rec.FindNextStrokeStart(0)));
    EXPECT_TRUE(Rec.IsStrokeStartAt(begin));
    const int following = Rec.FindNextStrokeStart(begin);
    EXPECT_EQ(end, Rec.IsStrokeStartAt(following) ? following - 1 : Rec.GetFrameCount() - 1);
    EXPECT_GT(end - begin, 12);
    f->resize(f->width(), f->maximumHeight());
    f->raise();
    Pump();
    QTest::qWait(50);
    const bool doubled = f->devicePixelRatioF() > 1.5;
    const QImage shot = f->grab().toImage();
    shot.save(
        QString::fromStdString((Artifacts() / (doubled ? "recorder-x2.png" : "recorder.png")).string()));
    // The section is drawn in its own colour on the slider.
    const QRect section = f->Slider_Frame->SectionRect();
    ASSERT_FALSE(section.isEmpty());
    const QImage slider = f->Slider_Frame->grab().toImage();
    const QPoint inside = section.center() - QPoint(section.width() / 4, 0);
    EXPECT_EQ(slider.pixelColor(inside * slider.devicePixelRatio()).rgb(),
              TRecorderSlider::SectionColor().rgb());

    // Closing the window: the File menu's check goes off; the App Menu's button opens it again.
    f->close();
    Pump();
    EXPECT_FALSE(item->isChecked());
    QToolButton* button = Panel->AppMenu->Button("SpeedButton_Show_Recorder");
    ASSERT_NE(button, nullptr);
    Panel->SetUserLevel(3);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    Pump();
    EXPECT_TRUE(FormRecorder()->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(FormRecorder()->Advanced());

    // Clear the paper, back to the first frame (play goes on from where the slider stands), play all:
    // the strokes come back.
    f->Btn_ClearSel->click();
    f->SetCurrentFrameIndex(0);
    GL->MakeCurrent();
    Form->PaintOps().UserClearPaper(false, false, pcWetPaint | pcSettledPaint);
    for (int i = 0; i < 5; ++i)
        Frame();
    ASSERT_LT(Painted(ReadLayer()), 10);
    f->Btn_PlayPause->click();
    EXPECT_TRUE(Rec.IsPlaying());
    constexpr int kSettle = 40;
    std::vector<TPlaybackFrame> window, tool;
    for (int i = 0; i < 5000 && Rec.IsInControl(); ++i) {
        Frame();
        window.push_back(PlaybackFrameNow(Rec));
    }
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_EQ(f->CaptionInfo(), "- Stopped");
    for (int i = 0; i < kSettle; ++i) {
        Frame();
        window.push_back(PlaybackFrameNow(Rec));
    }
    // Both strokes are back: paint in either half of the layer, as after painting them.
    const TLayerTexels played = ReadLayer();
    for (const TLayerTexels* t : {&painted, &played}) {
        const auto [top, bottom] = Halves(*t);
        EXPECT_GT(top, 100) << (t == &painted ? "painted" : "played");
        EXPECT_GT(bottom, 100) << (t == &painted ? "painted" : "played");
    }
    std::cout << "painted texels " << Painted(painted) << ", after playback " << Painted(played) << "\n";

    // The same file through the replay tool's player, with the program's window gone: the layer it
    // paints against the one the window's playback painted.
    const TPaintSimDimensons dims = Paper->PaintSimDimensons;
    // The paper's pictures the window's paper preset holds.
    const fs::path paperFolder = Form->Logic().Composition()->PaperTextures.PaperTextureFile().parent_path();
    ASSERT_FALSE(paperFolder.empty());
    // The paper's fibre mask as the window's view prepared it.
    const float viewScale = Sim->PaperPreparedViewScale();
    TearDown();
    // A headless context of the case's own, current from here and gone with the case after the tool
    // that uses it: the next case's window context must become the process's main one, and while an
    // EGL context stays current libglvnd refuses to make the window's (GLX) current.
    const std::unique_ptr<TGLContext> headless = TGLContext::CreateHeadless();
    TStrokeReplayerOptions o;
    o.ViewerSize = {900, 700};
    // The presets the recording names come from the files the window read; the paper is the window's.
    o.PresetFolders = {PresetFolder()};
    o.PaperFolder = paperFolder;
    o.ViewScale = viewScale;
    TStrokeReplayer replay(o);
    ASSERT_TRUE(replay.Sim().SetPaintSimDimensons(dims.TargetPaintMapDim.Width, dims.TargetPaintMapDim.Height,
                                                  dims.LBMRatio, dims.DryMaskRatio, dims.DryMaskSRRatio,
                                                  dims.OutputScale));
    ASSERT_TRUE(replay.Recorder().LoadRecordingFromFile(file));
    TStrokeRecorder& r = replay.Recorder();
    ASSERT_NE(replay.Presets().Brush(), nullptr);
    ASSERT_NE(replay.Presets().Colors(), nullptr);
    replay.PlayAll(kSettle, [&] { tool.push_back(PlaybackFrameNow(r)); });
    const std::string notPerformed(replay.NotPerformed().begin(), replay.NotPerformed().end());
    EXPECT_EQ(notPerformed.find_first_of("TC"), std::string::npos) << "the presets were applied: " << notPerformed;
    // Frame by frame from the first pose to the frame before the end of playback (before it the brush rests
    // where each left it; after it the window hands the brush back to the pointer), the brush moves alike
    // to the bit: the same base, pressure, strokes opened and closed. The tufts' bending is measured
    // (printed): the window's head parts from the tool's once the paint falls (the settings a recording
    // does not hold differ).
    ASSERT_EQ(window.size(), tool.size()) << "frames played";
    size_t firstPose = 0;
    while (firstPose < size_t(r.GetFrameCount()) && r.StrokeFrameList[int(firstPose)].Command != 's')
        ++firstPose;
    for (size_t i = firstPose; i + kSettle + 1 < window.size(); ++i)
        if (std::memcmp(&window[i].Tip, &tool[i].Tip, sizeof(TVector3f)) != 0) {
            std::cout << "the main tufts' tips part at frame " << i << " of " << window.size() << "\n";
            break;
        }
    for (size_t i = firstPose; i + kSettle + 1 < window.size(); ++i) {
        const TPlaybackFrame &a = window[i], &b = tool[i];
        if (a == b) continue;
        ADD_FAILURE() << "the playbacks part at frame " << i << " (recorder at " << a.Index << " / "
                      << b.Index << ", stroking " << a.Stroking << " / " << b.Stroking << ", pressure "
                      << a.Pressure << " / " << b.Pressure << ", brush base (" << a.Base.x << ", " << a.Base.y
                      << ", " << a.Base.z << ") / (" << b.Base.x << ", " << b.Base.y << ", " << b.Base.z
                      << "), tip (" << a.Tip.x << ", " << a.Tip.y << ", " << a.Tip.z << ") / (" << b.Tip.x << ", "
                      << b.Tip.y << ", " << b.Tip.z << "))";
        break;
    }
    // The layers themselves still part (measured and printed). Both apply the same brush and colour
    // presets, and the settings rows in which the two differ change none of the tool's texels; what
    // is left lies outside the settings model (the window's brush and paper after live painting and a
    // clear, against the tool's fresh ones).
    TCustomPaintLayer& l = *Paper->LayerManager->ActiveLayer();
    std::vector<std::vector<glm::vec4>> maps;
    for (TGLTexture* t : {l.PaintMap(), l.DryMaskMap(), l.DryPaintMap()})
        if (t) maps.push_back(test::ReadTexels(*t));
    ASSERT_EQ(maps.size(), played.Maps.size());
    TLayerTexels toolLayer;
    toolLayer.Maps = maps;
    toolLayer.Width = played.Width;
    toolLayer.Height = played.Height;
    const auto [toolTop, toolBottom] = Halves(toolLayer);
    EXPECT_GT(toolTop, 100);
    EXPECT_GT(toolBottom, 100);
    for (size_t m = 0; m < maps.size(); ++m) {
        ASSERT_EQ(maps[m].size(), played.Maps[m].size()) << "map " << m;
        int off = 0;
        for (size_t i = 0; i < maps[m].size(); ++i)
            off += std::memcmp(&maps[m][i], &played.Maps[m][i], sizeof(glm::vec4)) != 0;
        std::cout << "map " << m << ": texels differing from the replay " << off << " of " << maps[m].size()
                  << "\n";
    }
}

// Stroke Recorder > Play ▾ > Play & Capture > Artwork...: the save dialog, the codec dialog (FFV1),
// the capture caption, the ready box; the last decoded frame against an export of the same painting at
// the same size. Screenshots build/artifacts/video-compression.png and video-ready.png (-x2 at
// QT_SCALE_FACTOR=2).
TEST_F(RecorderApp, CaptureTheArtworkOfAReplayIntoAnFFV1Movie) {
    // The off-screen renderer of the artwork, bound as the program binds it.
    Snapshotter.Init(Sim.get());
    struct TUnbindSnapshotter {
        ~TUnbindSnapshotter() { Snapshotter.Init(nullptr); }
    } unbind;
    // The movie is drawn off-screen at the artwork's output size; the canvas only draws the playback
    // on the screen. A small window keeps that drawing short in each of the replay's frames (at scale
    // 2 the fixture's window has four times the pixels, more than the screen holds).
    Form->resize(480, 360);
    ShowFormRecorder();
    Pump();
    TFormRecorder* f = FormRecorder();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->LoadStrokeFile(fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST"));
    // A moderate export size keeps the test short; the capture rounds it to 4 x 4 blocks.
    f->Host.ArtworkOutputSize = [] { return std::pair<int, int>(242, 183); };
    // The first capture of this home: no codec stored yet, so the dialog comes.
    fs::remove(f->AVIRecorder().CompressorSettingfilename);
    const bool doubled = f->devicePixelRatioF() > 1.5;
    const std::string suffix = doubled ? "-x2.png" : ".png";
    std::string caption;
    int codecDialogs = 0, readyBoxes = 0;
    TDialogVideoCompression::RunModal = [&](TDialogVideoCompression& d) {
        ++codecDialogs;
        d.show();
        Pump();
        d.grab().save(QString::fromStdString((Artifacts() / ("video-compression" + suffix)).string()));
        d.Combo_Codec->setCurrentIndex(
            d.Combo_Codec->findData(QVariant::fromValue<uint>(StrToFourCC("FFV1"))));
        return int(QDialog::Accepted);
    };
    TDialogSnapshotReady::RunModal = [&](TDialogSnapshotReady& d) {
        ++readyBoxes;
        d.show();
        Pump();
        d.grab().save(QString::fromStdString((Artifacts() / ("video-ready" + suffix)).string()));
        EXPECT_TRUE(d.Button_File->isVisible());
        EXPECT_EQ(d.Label_Message->text(), "Video is now ready. Would you like to open it?");
        return int(QDialog::Rejected);
    };
    const fs::path movie = Folder / "replay.avi";
    Prompts.PushFiles({movie});
    // The menu's way: the Play button's menu, its capture submenu, the artwork entry.
    QAction* artwork = f->Menu_PlayCapture->findChild<QAction*>("ActOutputMovie");
    if (!artwork)
        for (QAction* a : f->Menu_PlayCapture->actions())
            if (a->objectName() == "ActOutputMovie") artwork = a;
    ASSERT_NE(artwork, nullptr);
    ASSERT_TRUE(artwork->isEnabled());
    const TAlphaMode alphaBefore = Paper->ArtworkInfo.AlphaMode();
    artwork->trigger();
    ASSERT_TRUE(Rec.IsPlaying());
    caption = f->CaptionInfo().toStdString();
    EXPECT_EQ(caption, "- Playing - capturing to " + movie.string() + " (codec: FFV1 )");
    EXPECT_EQ(Paper->ArtworkInfo.AlphaMode(), amNoAlpha);
    const int w = f->AVIRecorder().Width(), h = f->AVIRecorder().Height();
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 180);
    // The last captured frame is compared with an export made at once, before the paint moves on.
    TPixels32 exported;
    Rec.OnCloseAVIFile = [&, inner = Rec.OnCloseAVIFile](TStrokeRecorder& r) {
        GL->MakeCurrent();
        const fs::path png = Folder / "export.png";
        TSnapshotParams params;
        params.OutputDim = {w, h};
        params.FormatIndex = ofPNG;
        params.RenderMode = Paper->ArtworkInfo.RenderMode();
        Form->ArtworkOps().LastUsed.SnapshotFormat = 1;
        EXPECT_TRUE(Form->ArtworkOps().UserSaveArtWorkSnapshot(png.string(), params, true, nullptr));
        std::ifstream in(png, std::ios::binary);
        exported = DecodePNG(std::string(std::istreambuf_iterator<char>(in), {}));
        if (inner) inner(r);
    };
    for (int i = 0; i < 5000 && Rec.IsInControl(); ++i)
        Frame();
    Pump();
    for (const TPromptRecord& asked : Prompts.Records())
        if (asked.Kind == TPromptKind::pkMessage) ADD_FAILURE() << "a box: " << asked.Text;
    EXPECT_EQ(codecDialogs, 1);
    EXPECT_EQ(readyBoxes, 1);
    EXPECT_EQ(Paper->ArtworkInfo.AlphaMode(), alphaBefore);
    EXPECT_EQ(f->CaptionInfo(), "- Stopped");
    const test::TReadBack r = test::ReadVideo(movie);
    EXPECT_EQ(r.Frames, Rec.GetFrameCount());
    EXPECT_DOUBLE_EQ(r.FPS, 25.0);
    ASSERT_EQ(r.Width, w);
    ASSERT_EQ(exported.Width, w);
    ASSERT_EQ(exported.Height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 24; c += 8)
                worst = std::max(worst, std::abs(int((r.Last.At(x, y) >> c) & 0xFF) -
                                                 int((exported.At(x, y) >> c) & 0xFF)));
    EXPECT_LE(worst, 2);
    TDialogVideoCompression::RunModal = nullptr;
    TDialogSnapshotReady::RunModal = nullptr;
}

// Where the main tuft's tip stands once the frame that played the first pose has run.
std::optional<TVector3f> TipAtFirstPose(const TStrokeRecorder& r, std::optional<TVector3f> seen) {
    if (seen) return seen;
    int first = 0;
    while (first < r.GetFrameCount() && r.StrokeFrameList[first].Command != 's')
        ++first;
    if (r.StrokeFrameIndex != first + 1) return std::nullopt;
    return BrushHead->MainTuft().Skeleton->Spine->Tip().Pos;
}

// The brush's loading as it stands: the base gradient's nodes and the main tuft's vertex colours.
struct TLoadingSeen {
    std::vector<TColor32> Colors;
    std::vector<float> Stops;
    std::vector<TVector4f> Vertices;
};
TLoadingSeen LoadingNow() {
    TLoadingSeen s;
    BrushHead->BrushLoading->GradientEditorColorBase()->AquireGradient(s.Colors, s.Stops);
    for (const auto& v : BrushHead->MainTuft().Surface->CurrentMesh.Data())
        s.Vertices.push_back(v.Color);
    return s;
}

// A stroke file played in the window, then by the replay tool's player in the same process once the
// window is gone: both paint, and nothing of the window's engine reaches the tool's. The window's
// playback counts the simulation's frame cycle from its start, as the tool's does, however many frames
// the window ran before; the tool paints on the window's paper pictures; the frames are played at a
// fixed step while it plays (the program's own step is the clock's). Both brushes come to rest at the
// first pose, and from there the tips and the layer the playback leaves are the same to the bit.
TEST_F(RecorderApp, AStrokeFilePlayedInTheWindowThenByTheReplayTool) {
    // The playback paints the paper whatever the canvas's size: a small window draws each frame faster.
    Form->resize(480, 360);
    ShowFormRecorder();
    Pump();
    TFormRecorder* f = FormRecorder();
    ASSERT_NE(f, nullptr);
    const fs::path file = fs::path(LW_SOURCE_DIR) / "tests/data/strokes/scripted_painting.QST";
    ASSERT_TRUE(f->LoadStrokeFile(file));
    f->SetCurrentFrameIndex(0);
    for (int i = 0; i < 7; ++i)
        Frame();
    ASSERT_GT(SimStepper.FrameCount, 0);
    // The program's frames take the clock's time.
    SimStepper.FixedTimeStep = 0;
    f->Btn_PlayPause->click();
    ASSERT_TRUE(Rec.IsPlaying());
    EXPECT_DOUBLE_EQ(SimStepper.FixedTimeStep, 1.0 / 60.0) << "playing";
    std::optional<TVector3f> windowTip, toolTip;
    // The loading the recording sets (its 'l' nodes), whatever the colour panel held.
    std::optional<TLoadingSeen> windowLoading, toolLoading;
    // The main tuft's tip after each played frame, by the recorder's frame.
    std::map<int, TVector3f> windowTips, toolTips;
    int frames = 0;
    for (; frames < 5000 && Rec.IsInControl(); ++frames) {
        Frame();
        windowTip = TipAtFirstPose(Rec, windowTip);
        if (windowTip && !windowLoading) windowLoading = LoadingNow();
        if (Rec.IsPlaying()) windowTips[Rec.StrokeFrameIndex] = MainTip();
        if (frames != 20) continue;
        // Paused, the clock's time again; going on, the fixed step.
        f->Btn_PlayPause->click();
        ASSERT_EQ(Rec.State, srPaused);
        EXPECT_EQ(SimStepper.FixedTimeStep, 0.0) << "paused";
        f->Btn_PlayPause->click();
        ASSERT_TRUE(Rec.IsPlaying());
        EXPECT_DOUBLE_EQ(SimStepper.FixedTimeStep, 1.0 / 60.0) << "going on";
    }
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_EQ(SimStepper.FixedTimeStep, 0.0) << "at the end";
    // The layer as the playback left it: what the tool's playback is held to. (The frames after it
    // take the clock's time, and the paint's distance map follows the view's redraws then.)
    const TLayerTexels windowAtEnd = ReadLayer();
    for (int i = 0; i < 30; ++i, ++frames)
        Frame();
    EXPECT_EQ(SimStepper.FrameCount, frames) << "the frame cycle restarts when playback starts";
    const TLayerTexels windowLayer = ReadLayer();
    EXPECT_GT(Painted(windowLayer), 100) << "the window";
    // Played again and stopped by the user: the clock's time again.
    f->Btn_PlayPause->click();
    ASSERT_TRUE(Rec.IsPlaying());
    f->Btn_RecordStop->click();
    EXPECT_FALSE(Rec.IsInControl());
    EXPECT_EQ(SimStepper.FixedTimeStep, 0.0) << "stopped";
    SimStepper.FixedTimeStep = 1.0 / 60.0;
    const TPaintSimDimensons dims = Paper->PaintSimDimensons;
    const fs::path paperFolder = Form->Logic().Composition()->PaperTextures.PaperTextureFile().parent_path();
    ASSERT_FALSE(paperFolder.empty());
    // The paper's fibre mask as the window's view prepared it.
    const float viewScale = Sim->PaperPreparedViewScale();
    TearDown();
    // A headless context of the case's own, current from here and gone with the case after the tool
    // that uses it: the next case's window context must become the process's main one, and while an
    // EGL context stays current libglvnd refuses to make the window's (GLX) current.
    const std::unique_ptr<TGLContext> headless = TGLContext::CreateHeadless();
    TStrokeReplayerOptions o;
    o.ViewerSize = {900, 700};
    o.PresetFolders = {PresetFolder()};
    o.PaperFolder = paperFolder;
    o.ViewScale = viewScale;
    TStrokeReplayer replay(o);
    ASSERT_TRUE(replay.Sim().SetPaintSimDimensons(dims.TargetPaintMapDim.Width, dims.TargetPaintMapDim.Height,
                                                  dims.LBMRatio, dims.DryMaskRatio, dims.DryMaskSRRatio,
                                                  dims.OutputScale));
    ASSERT_TRUE(replay.Recorder().LoadRecordingFromFile(file));
    EXPECT_GT(replay.PlayAll(0,
                             [&] {
                                 toolTip = TipAtFirstPose(replay.Recorder(), toolTip);
                                 if (toolTip && !toolLoading) toolLoading = LoadingNow();
                                 if (replay.Recorder().IsPlaying())
                                     toolTips[replay.Recorder().StrokeFrameIndex] = MainTip();
                             }),
              0);
    // The brush comes to rest at the first pose in the window as in the tool, whatever it did before:
    // there the main tufts' tips are one to the bit, and in every frame after.
    ASSERT_TRUE(windowTip && toolTip);
    EXPECT_EQ(std::memcmp(&*windowTip, &*toolTip, sizeof(TVector3f)), 0)
        << "tip after the first pose (" << windowTip->x << ", " << windowTip->y << ", " << windowTip->z << ") / ("
        << toolTip->x << ", " << toolTip->y << ", " << toolTip->z << ")";
    ASSERT_TRUE(windowLoading && toolLoading);
    EXPECT_EQ(windowLoading->Colors, toolLoading->Colors);
    EXPECT_EQ(windowLoading->Stops, toolLoading->Stops);
    EXPECT_EQ(toolLoading->Colors, (std::vector<TColor32>{0xFF264DBFu, 0xFF264DBFu})) << "the file's two nodes";
    ASSERT_EQ(windowLoading->Vertices.size(), toolLoading->Vertices.size());
    EXPECT_EQ(std::memcmp(windowLoading->Vertices.data(), toolLoading->Vertices.data(),
                          windowLoading->Vertices.size() * sizeof(TVector4f)),
              0)
        << "the main tuft's mesh colours";
    int compared = 0, firstPose = 0;
    const TStrokeRecorder& played = replay.Recorder();
    while (firstPose < played.GetFrameCount() && played.StrokeFrameList[firstPose].Command != 's')
        ++firstPose;
    bool parted = false;
    for (const auto& [frame, tip] : windowTips) {
        const auto other = toolTips.find(frame);
        if (frame <= firstPose || other == toolTips.end()) continue;
        ++compared;
        if (parted || std::memcmp(&tip, &other->second, sizeof(TVector3f)) == 0) continue;
        parted = true;
        ADD_FAILURE() << "the tips part at recorder frame " << frame << ": (" << tip.x << ", " << tip.y << ", "
                      << tip.z << ") / (" << other->second.x << ", " << other->second.y << ", " << other->second.z
                      << ")";
    }
    EXPECT_GT(compared, 60);
    TCustomPaintLayer& l = *Paper->LayerManager->ActiveLayer();
    TLayerTexels t;
    t.Maps = {test::ReadTexels(*l.PaintMap())};
    t.Width = l.PaintMap()->Width();
    t.Height = l.PaintMap()->Height();
    EXPECT_GT(Painted(t), 100) << "the tool";
    // The window's playback and the tool's paint the same layer, to the bit.
    ASSERT_EQ(t.Maps[0].size(), windowAtEnd.Maps[0].size());
    int off = 0;
    for (size_t i = 0; i < t.Maps[0].size(); ++i)
        off += std::memcmp(&t.Maps[0][i], &windowAtEnd.Maps[0][i], sizeof(glm::vec4)) != 0;
    EXPECT_EQ(off, 0) << "paint texels differing from the replay, of " << t.Maps[0].size();
}

TEST_F(RecorderApp, ValuesAndTheLastStrokeFileComeBackAtTheNextStart) {
    // A stroke file opened through the main window opens in the recorder, without a save prompt.
    TStrokeFrameList l;
    TStrokeFrame s;
    s.Command = 's';
    l.Add(s);
    std::vector<std::string> lines;
    WriteStrokeFrames(l, 0, 0, "now", lines);
    const fs::path file = Folder / "last.qst";
    WriteTextFileLines(file, lines);
    Form->ArtworkOps().LoadGeneralFile(file.string());
    Pump();
    ASSERT_NE(FormRecorder(), nullptr);
    EXPECT_TRUE(FormRecorder()->isVisible());
    EXPECT_EQ(Rec.StrokeFileName, "last.qst");
    EXPECT_TRUE(Prompts.Records().empty());
    FormRecorder()->SetSkipUndo(true);
    FormRecorder()->SetDisplayBrush6DOF(true);
    FormRecorder()->move(60, 70);
    Rec.SetLastFileFormatIndex(2);
    TArtworkOps& ops = Form->ArtworkOps();
    EXPECT_EQ(ops.LastUsed.LastStrokeFile, file.string());
    // The end of the run: the settings window writes the window's values; the last files are kept.
    Panel->Storages.Save();
    const std::string cfg = (Folder / "Files.cfg").string();
    ops.LastUsed.SaveToFile(cfg);
    Binding.reset();
    EXPECT_EQ(FormRecorder(), nullptr);

    // The next start.
    ops.LastUsed = {};
    ops.LastUsed.LoadFromFile(cfg);
    TIniFile ini(Folder / "L.cfg");
    ASSERT_TRUE(ini.SectionExists("FormRecorder"));
    Rec.SetLastFileFormatIndex(1);
    Binding = BindFormRecorder(*Form, Panel.get());
    ops.RestoreLastFiles();
    Pump();
    TFormRecorder* f = FormRecorder();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(Rec.StrokeFileName, "last.qst");
    EXPECT_TRUE(f->SkipUndo());
    EXPECT_TRUE(f->DisplayBrush6DOF());
    EXPECT_EQ(Rec.LastFileFormatIndex(), 2);
    EXPECT_EQ(f->pos(), QPoint(60, 70));
    EXPECT_EQ(f->RecentFiles()->Files().front().toStdString(), file.string());

    // "Brush 6DOF": the frame loop shows the live pose in the caption.
    Frame();
    EXPECT_TRUE(f->CaptionInfo().startsWith("- Pos (")) << f->CaptionInfo().toStdString();
    // The main window's record key (debug R) records and stops.
    TMainKeysHost& keys = Form->Logic().Keys->Host;
    ASSERT_TRUE(bool(keys.RecorderHotKey));
    keys.RecorderHotKey();
    EXPECT_TRUE(Rec.IsRecording());
    Prompts.PushCancel();
    keys.RecorderHotKey();
    EXPECT_FALSE(Rec.IsRecording());
}

} // namespace
} // namespace lw
