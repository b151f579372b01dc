// The brush-mark part of the composition root: what the footprint and dry-mask programs read of the
// brush head (feibai variation, root, spread, side stroke, split), the paper's height field, and the
// tip split the tuft display shows.
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uPaintSim.h"
#include "uSettingsModel.h"
#include "uSimComposition.h"
#include "uSimDeposition.h"
#include "uTuft.h"
#include "uVisShaders.h"

namespace lw {

void TSimComposition::BindBrushMarks() {
    TModPaintSim& sim = FSim;
    const TSettingsModel& m = sim.Settings;
    TBrushHead* head = BrushHead;
    // The split count the tuft display and the deposit share: the manual split when chosen, else the
    // loading's own (1, not split: the loading keeps no split count of its own).
    VisDisplayHost.TipSplit = [&m] {
        const float count = m.Bool(TBrushCtl::CheckBox_Tip_Split_Manual) ? m.Float(TBrushCtl::FrameSlider_Tip_Split_Manual)
                                                                         : 1.0f;
        return TVector2f(m.Float(TBrushCtl::FrameSlider_Tip_Split_Width), count);
    };
    TSimDeposition* d = sim.Deposition();
    if (!d) return;
    d->Host.PaperHeight = [&sim]() -> TGLTexture* {
        TGLTexture& t = sim.Tex("MLInput", "PaperHeightField");
        return t.Width() > 0 && t.Height() > 0 ? &t : nullptr;
    };
    if (!head) return;
    // The feibai modulation of the brush panel's Feibai value (0.4 x Feibai + 0.2).
    d->Host.FeibaiModulation = [head, &m] {
        return head->Feibai.GetFeibaiModulation(0.4f * m.Float(TBrushCtl::FrameSlider_Feibai) + 0.2f);
    };
    d->Host.BrushMarkState = [head] {
        TBrushMarkState s;
        const TFeibai& f = head->Feibai;
        s.Now = {f.BulkVariation, f.SideStreakiness, f.Aparture};
        s.Last = {f.LastBulkVariation, f.LastSideStreakiness, f.LastAparture};
        if (head->Tufts && head->Tufts->Count() > 0) {
            const TTuft& t = head->MainTuft();
            const TVector3f r = t.RootPos();
            s.RootXZ = {r.x, r.z};
            s.TipSpread = t.TipSpread();
        }
        s.SideStrokeDegree = head->GetSideStrokeDegree();
        s.MaxDimScale = head->MaxDimScale();
        s.FineSplitMultiplier = head->BrushLoading->FineSplitTCMultipler();
        return s;
    };
}

} // namespace lw
