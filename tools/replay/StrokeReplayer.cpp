#include "StrokeReplayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uCacheManager.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLUtils.h"
#include "uGradientRamp.h"
#include "uImageCodecs.h"
#include "uPaper.h"
#include "uSimStepper.h"
#include "uTuft.h"
#include "uTypes.h"
#include "uUndoManager.h"

namespace lw {

namespace {

int R(float v) {
    return RoundHalfEven(v);
}

} // namespace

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
    if (!FStartup->Start()) throw ELumiwash("The GPU does not meet the simulation's requirement");
    SimStepper.FixedTimeStep = options.FixedTimeStep;
    FBinding = std::make_unique<TStrokeRecorderBinding>(FRecorder, *FSim);

    FRecorder.OnApplyBrushPost = [this](const TBrushPost& p, bool physics) { ApplyBrushPost(p, physics); };
    FRecorder.OnApplyBrushConfig = [](const TSpineConfig& c) {
        if (!BrushHead || BrushHead->Tufts->Count() == 0) throw std::out_of_range("The brush has no tufts");
        BrushHead->MainTuft().Skeleton->Spine->SetConfiguration(c);
    };
    FRecorder.OnBrushDown = [this](TStrokeRecorder&) { FSim->DoStrokeDown(true); };
    FRecorder.OnBrushUp = [this](TStrokeRecorder&) { FSim->DoStrokeUp(); };
    FRecorder.OnPerformCommand = [this](char c, const std::vector<float>& p) { PerformCommand(c, p); };
}

TStrokeReplayer::~TStrokeReplayer() {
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
    auto at = [&p](size_t i) { return i < p.size() ? p[i] : 0.0f; };
    TBrushHead& h = *BrushHead;
    switch (c) {
    case 'B':
        h.SetSize(R(at(0)));
        return;
    case 'e':
        h.Eraser.SetControl(static_cast<TEraserControl>(std::clamp(R(at(0)), 0, 2)));
        return;
    case 'w':
        h.BrushLoading->MasterWetness().SetWetness(std::clamp(at(0), 0.01f, 1.0f));
        if (FRecorder.IsPlaying()) h.BrushLoading->ApplyMasterWetnessToEasyLevel();
        return;
    case 'l': {
        TGradientRamp* base = h.BrushLoading->GradientEditorColorBase();
        TGradientRamp* work = h.BrushLoading->GradientEditorColor();
        const int stop = R(at(0));
        if (!base || stop < 0 || stop >= base->StopCount()) return;
        auto byte = [&](size_t i) { return static_cast<uint32_t>(R(at(i))) & 0xFFu; };
        base->SetColor((byte(4) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3), stop);
        if (stop == base->StopCount() - 1 && work) {
            work->Assign(*base);
            h.BrushLoading->UpdateAdjustment(false);
        }
        return;
    }
    case 'S':
        h.Straighten(true);
        return;
    case 'u':
        if (UndoManager) UndoManager->UserUndo();
        return;
    case 'r':
        if (UndoManager) UndoManager->UserRedo();
        return;
    case 'c':
        if (!h.IsStroking() && !Paper->IsBusy() && !Paper->IsTranslating())
            Paper->ClearContent(false, pcWetPaint | pcSettledPaint);
        return;
    case 'P':
    case 'p':
        if (at(0) == 100.0f && at(1) == 0.0f) {
            Paper->TranslateBegin(c == 'P');
        } else if (at(0) == 0.0f && at(1) == 100.0f) {
            Paper->TranslateEnd();
        } else {
            const TVector2f size = FSim->GLPaperSize();
            Paper->Translate({at(0), at(1)}, size.x, size.y);
        }
        return;
    case 'L': {
        TLayerManager& lm = *Paper->LayerManager;
        const int n = lm.Count();
        auto valid = [n](int i) { return i >= 0 && i < n; };
        if (R(at(0)) == 1 && p.size() < 3) {
            // A cycle of the top three layers: forward turns A, B, C into C, A, B.
            if (n < 2) return;
            if (n == 2) {
                Paper->SwapLayers(0, 1);
            } else if (R(at(1)) != 0) {
                Paper->SwapLayers(1, 2);
                Paper->SwapLayers(0, 1);
            } else {
                Paper->SwapLayers(0, 1);
                Paper->SwapLayers(1, 2);
            }
        } else if (p.size() >= 3 && R(at(0)) == 0) {
            if (valid(R(at(1))) && valid(R(at(2))) && R(at(1)) != R(at(2)))
                Paper->MoveLayer(R(at(1)), R(at(2)));
        } else if (valid(R(at(0))) && valid(R(at(1))) && R(at(0)) != R(at(1))) {
            Paper->SwapLayers(R(at(0)), R(at(1)));
        }
        return;
    }
    default:
        if (std::find(FNotPerformed.begin(), FNotPerformed.end(), c) == FNotPerformed.end()) {
            FNotPerformed.push_back(c);
            if (Console) Console->Display(std::string("Stroke command \"") + c + "\" not performed");
        }
        return;
    }
}

void TStrokeReplayer::Frame() {
    if (FRecorder.IsPlaying()) FRecorder.ProgressPlaying();
    SimStepper.Step(0.0, true);
}

int TStrokeReplayer::PlayAll(int settle) {
    FRecorder.SelectAll();
    FRecorder.StrokeFrameIndex = 0;
    FRecorder.PlayLoadedStrokes();
    int frames = 0;
    while (FRecorder.IsPlaying()) {
        Frame();
        ++frames;
    }
    for (int i = 0; i < settle; ++i)
        SimStepper.Step(0.0, true);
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
