// The colour blur: its schedule, its passes and ShColorBlur's apply handler.
#include "uBlurPassMan.h"

#include <algorithm>

#include "GLMatLibPingPong.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"

namespace lw {

TBlurPassMan BlurPassMan;

int32_t TBlurPassMan::IntervalOfLevel(int32_t level) {
    // Levels outside 1 to 6 are clamped first, so the index stays inside the table: level 0 gives
    // 3 frames and level 9 gives 25.
    static constexpr int32_t intervals[] = {3, 5, 7, 11, 15, 25};
    return intervals[std::clamp(level, 1, 6) - 1];
}

void TBlurPassMan::SetLevel(int32_t level) {
    if (Mode != 2) return;
    Level = std::clamp(level, 1, 6);
    FrameInterval = IntervalOfLevel(Level);
}

void TBlurPassMan::SetComboItem(int32_t item) {
    if (item <= 0) {
        Mode = 0;
    } else if (item == 1) {
        Mode = 1;
    } else {
        // Mode has to be set before the call, because SetLevel returns at once in any other mode.
        // Item 4 becomes level 3, which is a pass every 7 frames.
        Mode = 2;
        SetLevel(item - 1);
    }
}

void TBlurPassMan::AdjustLevel(int32_t delta) {
    if (Mode == 2) SetLevel(Level + delta);
}

// With an interval of 7, frames 0, 7 and 14 are due. The interval is tested before the modulo so
// that a zero never divides.
bool TBlurPassMan::IsDue(int32_t frame) const {
    return Mode == 2 && FrameInterval > 0 && frame % FrameInterval == 0;
}

// ---------------------------------------------------------------------------------------------------

namespace {
TGLTexture& Ping(TGLMatLibPingPong& set, const char* name) { return *set.PingTex(set.IndexOf(name)); }
TGLTexture& Pong(TGLMatLibPingPong& set, const char* name) { return *set.PongTex(set.IndexOf(name)); }
} // namespace

TColorBlurPasses::TColorBlurPasses(TModPaintSim& sim) : FSim(sim) {
    // The handler captures this, so the destructor has to take it off the module again before the
    // object is gone.
    FSim.SetApplyHandler("ShColorBlurApply", [this](TGLSLShader& s) { ShColorBlurApply(s); });
}

TColorBlurPasses::~TColorBlurPasses() {
    FSim.SetApplyHandler("ShColorBlurApply", nullptr);
}

void TColorBlurPasses::BlurPassAsNeeded(int32_t frame, bool force) {
    if (force || (BlurPassMan.RemainingPasses > 0 && BlurPassMan.IsDue(frame))) {
        BlurPaint(1, true, force);
        // A forced pass also counts down and can take the count below zero, which the test above
        // reads as none left.
        BlurPassMan.RemainingPasses -= 1;
    }
}

void TColorBlurPasses::BlurPaint(int32_t count, bool scissored, bool force) {
    if (!TexOp || !Paper || !Paper->LayerManager->Initialized() || count <= 0) return;
    if (!force) {
        // Hooks that are not set count as unlocked and dry, so the pass goes ahead.
        const int32_t lock = Host.WetAreaLock ? Host.WetAreaLock() : 0;
        const float wetness = Host.BrushSimWetness ? Host.BrushSimWetness() : 0.0f;
        if (lock == 0 && wetness > FSim.Settings.Float(TSettingsCtl::FrameSlider_Blur_Wetness_Thres)) return;
    }
    const TDim2D paint = Paper->PaintSimDimensons.GetPaintMapDim();
    TMyRect box{0, 0, paint.Width, paint.Height};
    if (scissored && Host.StrokeRect) {
        const TMyRect r = Host.StrokeRect(paint);
        // Clips the stroke's box to the map: on a 1000 by 800 map, edges -20, 10, 300, 900 become
        // 0, 10, 300, 800. A box left empty draws nothing.
        box = {std::max(0, r.Left), std::max(0, r.Top), std::min(paint.Width, r.Right), std::min(paint.Height, r.Bottom)};
        if (box.Right <= box.Left || box.Bottom <= box.Top) return;
    }
    const bool whole = box.Left == 0 && box.Top == 0 && box.Right == paint.Width && box.Bottom == paint.Height;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    for (int32_t i = 0; i < count; ++i) {
        // The scissor takes a corner and a size, while box holds four edges.
        if (!whole) TexOp->SetScissorBox({box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top});
        // One draw writes both pongs while ShColorBlurApply binds the pings as inputs, so no
        // texture is read and written at once.
        TexOp->ProcessTexture(TGLTextureArray{&Pong(*set.PaintMap, "PaintMap"), &Pong(*set.WetMask, "MaskMap")},
                              FSim.Sh("ShColorBlur"));
        TexOp->DisableScissor();
        if (whole) {
            // After a full pass the flip makes the fresh pong the ping, which the next round
            // reads.
            set.PaintMap->Flip("PaintMap");
            set.WetMask->Flip("MaskMap");
        } else {
            // Only the box was written: a flip would bring back the pong's older texels around it.
            TexOp->CopyTexture(Ping(*set.PaintMap, "PaintMap"), Pong(*set.PaintMap, "PaintMap"), box);
            TexOp->CopyTexture(Ping(*set.WetMask, "MaskMap"), Pong(*set.WetMask, "MaskMap"), box);
        }
        ++FRendered;
    }
}

void TColorBlurPasses::ShColorBlurApply(TGLSLShader& s) {
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    s.SetTexture("uPaintMap", Ping(*set.PaintMap, "PaintMap"));
    s.SetTexture("uMaskMap", Ping(*set.WetMask, "MaskMap"));
    // The pitch is the size of one texel in texture coordinates: a lattice 500 wide gives 0.002.
    const TDim2D l = Paper->PaintSimDimensons.GetLBMDim(), d = Paper->PaintSimDimensons.GetDryMaskDim();
    s.SetUniform("uLatticePitch", glm::vec4(1.0f / float(l.Width), 1.0f / float(l.Height), 1.0f / float(d.Width),
                                            1.0f / float(d.Height)));
}

} // namespace lw
