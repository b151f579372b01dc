#include "StrokeReplayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "uArtworkFiles.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCommon.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLUtils.h"
#include "uGradientRamp.h"
#include "uImageCodecs.h"
#include "uLibLoading.h"
#include "uPaintSettler.h"
#include "uPaper.h"
#include "uSettingDefs.h"
#include "uSimComposition.h"
#include "uSimStepper.h"
#include "uTuft.h"
#include "uTypes.h"
#include "uUndoManager.h"

namespace lw {

TBrushPost PoseForPressure(float x, float z, float pitch, float roll, float turn, float pressure) {
    const TBrushHead& h = *BrushHead;
    TBrushPost p;
    p.Pos = {x, pressure > 0 ? h.GetHeightForPressure(pressure) : h.UpHeight() + 0.05f, z};
    p.Pitch = pitch;
    p.Roll = roll;
    p.Turn = turn;
    p.Pressure = pressure;
    return p;
}

TStrokeReplayer::TStrokeReplayer(TStrokeReplayerOptions options) : FOptions(options) {
    FSim = std::make_unique<TModPaintSim>(FSettings);
    TSimStartupOptions o;
    o.ViewerSize = options.ViewerSize;
    o.PaperSize = options.PaperSize;
    FStartup = std::make_unique<TSimStartup>(*FSim, o);
    // The main window's part in a change of the paper's size: the brush keeps its size relative to the
    // paper (512 paint texels of height make scale 1).
    auto scaleBrush = [] {
        if (!BrushHead || !Paper) return;
        const int h = Paper->PaintSimDimensons.GetPaintMapDim().Height;
        if (h > 0) BrushHead->SetPaperRelativeScaleFactor(512.0f / static_cast<float>(h));
    };
    FSim->Host.OnPaperDimBeforeChange = scaleBrush;
    FSim->TexOpHost.MainCameraSceneScale = [s = options.ViewScale] { return s; };
    if (!FStartup->Start()) throw ELumiwash("The GPU does not meet the simulation's requirement");
    scaleBrush();
    // The paper's grain: the flow and the wet fronts read its height field and disorder map.
    FStartup->Composition().PaperTextures.LoadPaperTextures(options.PaperFolder, 0);
    // Started as the main window is once shown: a brush setting a recording changes (its size, a
    // preset) reshapes the head at once, as in the program's playback.
    FSim->Host.MainWindowInitialized = [this] { return FSim->Initialized(); };
    SimStepper.FixedTimeStep = options.FixedTimeStep;
    FBinding = std::make_unique<TStrokeRecorderBinding>(FRecorder, *FSim, &FStartup->Composition());
    // Artwork files: the conversions and the version event reach this module.
    BindArtworkFiles(*FSim);

    FPlayback = std::make_unique<TRecorderPlayback>(*FSim);
    // The main window's playback: a pose places the brush (its pressure at once), the frame's posture
    // step moves the head; a stroke's end is the main window's.
    FPlayback->Host.SetBrush6DOF = [](const TBrushPost& p, bool) {
        if (BrushHead) BrushHead->SetPressure(p.Pressure);
    };
    FPlayback->Host.EndStroke = [this] { EndStroke(); };
    FPlayback->Host.SetDepositionParam = [this](int kind, float v) {
        FStartup->Composition().Colors.SetDepositionParam(kind, v);
    };
    // The presets a recording names, from the user's preset files as the program reads them.
    std::vector<std::filesystem::path> folders = options.PresetFolders;
    if (folders.empty()) {
        folders.emplace_back(!GlobalPaths.INIFileCustomPath.empty() ? GlobalPaths.INIFileCustomPath
                                                                    : GetUserDataFolderPath() + "Config/");
        folders.emplace_back(!GlobalPaths.DefaultPath.empty() ? GlobalPaths.DefaultPath
                                                              : ProgramFolder() + "Default/");
    }
    FPresets = std::make_unique<TPlaybackPresets>(FSettings, folders);
    FPresets->Bind(*FPlayback);
    FPlayback->Bind(FRecorder);
    // The recorder window's end of playback: a stroke still open ends.
    FRecorder.OnPlaybackEnd = [](TStrokeRecorder& r) {
        if (r.OnBrushUp) r.OnBrushUp(r);
    };
    // After each frame read, the recorder window's step.
    FRecorder.OnAfterReadStrokeFrame = [](int) { TRecorderPlayback::AfterFrameRead(); };
    // Letters the engine cannot perform yet are reported once (below).
    FRecorder.OnPerformCommand = [this](char c, const std::vector<float>& p) { PerformCommand(c, p); };
}

TStrokeReplayer::~TStrokeReplayer() {
    FPresets.reset();
    FPlayback.reset();
    FBinding.reset();
    FStartup.reset();
    FSim.reset();
}

void TStrokeReplayer::ApplyBrushPost(const TBrushPost& p, bool UpdatePhysics) {
    TBrushHead& h = *BrushHead;
    h.SetPressure(p.Pressure);
    const T3DFrame f = BrushFrameFromAngles(p.Pitch, p.Roll, p.Turn);
    const TVector3f tip = p.Pos;
    h.Update(f, tip, tip - f.e1 * h.AbsoluteLength(), 0, !UpdatePhysics, 1, false);
}

void TStrokeReplayer::PerformCommand(char c, const std::vector<float>& p) {
    // The letters the playback handlers perform on the engine; the panels' letters wait for them.
    static const std::string performed = "BPpSceLlruwdak";
    // The presets' letters, when their preset files were found.
    const bool preset = (c == 'T' && FPresets->Brush()) || (c == 'C' && FPresets->Colors());
    if (performed.find(c) != std::string::npos || preset) {
        FPlayback->OnRecorderCommand(c, p);
        return;
    }
    if (std::find(FNotPerformed.begin(), FNotPerformed.end(), c) == FNotPerformed.end()) {
        FNotPerformed.push_back(c);
        if (Console) Console->Display(std::string("Stroke command \"") + c + "\" not performed");
    }
}

void TStrokeReplayer::UpdateBrushPosture() {
    // The main window's posture step while a recording plays: only when the brush's base moved.
    FPlayback->UpdatePlayedPosture(true, false);
}

void TStrokeReplayer::EndStroke() {
    FSim->DoStrokeUp();
    if (PaintSettler) PaintSettler->DoOnStrokeUp();
    FSoftenPassesOwed = 8;
    FFramesSinceStrokeEnd = 0;
}

void TStrokeReplayer::Frame() {
    if (FRecorder.IsPlaying()) FRecorder.ProgressPlaying();
    if (FRecorder.IsInControl()) UpdateBrushPosture();
    SimStepper.Step(0.0, true);
    const bool stroking = BrushHead && BrushHead->IsStroking();
    if (FSettings.Bool(TSettingsCtl::CheckBox_SoftenAggreAfterStroke) && !stroking && FSoftenPassesOwed > 0 &&
        FFramesSinceStrokeEnd % 5 == 0) {
        FSim->SmoothenAggreMap(1);
        --FSoftenPassesOwed;
    }
    ++FFramesSinceStrokeEnd;
    FSim->ConsumeFixLastDabRequest();
}

int TStrokeReplayer::PlayAll(int settle, const std::function<void()>& afterFrame) {
    FRecorder.SelectAll();
    FRecorder.StrokeFrameIndex = 0;
    FRecorder.PlayLoadedStrokes();
    int frames = 0;
    while (FRecorder.IsPlaying()) {
        Frame();
        ++frames;
        if (afterFrame) afterFrame();
    }
    for (int i = 0; i < settle; ++i) {
        Frame();
        if (afterFrame) afterFrame();
    }
    return frames;
}

TPixels32 TStrokeReplayer::RenderScreen() {
    TPixels32 picture;
    if (!ScreenCaching ||
        !ScreenCaching->RenderToBitmap(FOptions.ViewerSize.Width, FOptions.ViewerSize.Height, picture, false,
                                       false, false))
        throw ELumiwash("The screen cache did not render: " +
                        (ScreenCaching ? ScreenCaching->LastRenderError : std::string("no screen cache")));
    return picture;
}

bool TStrokeReplayer::WriteScreenPNG(const std::filesystem::path& file) {
    return SaveBitmap32AsPNG(RenderScreen(), file);
}

} // namespace lw
