// The apart generator (see uApartGenerator.h).
#include "uApartGenerator.h"

#include <string>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uErrors.h"
#include "uGLShader.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uSettingsModel.h"
#include "uSimBase.h"

namespace lw {

TApartGenerator ApartGenerator;

namespace {

using S = TSettingsCtl;

// Gets the active layer's maps afresh at each call, since the active layer can change between
// passes. Throws when the paper is not initialised or the layer has no dry set, so callers may use
// DryPaint without a check.
TActiveLayerMLPPSet ActiveDrySet() {
    if (!Paper || !Paper->LayerManager->Initialized()) throw ELumiwash("The paper is not initialised");
    TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.DryPaint) throw ELumiwash("The active layer has no settled maps");
    return set;
}

} // namespace

// Keeps a plain pointer to the module, which must outlive every later pass. A wait cursor hook set
// before binding is kept; otherwise the module's own is taken.
void TApartGenerator::Bind(TModPaintSim& sim) {
    FSim = &sim;
    sim.SetApplyHandler("ShGenApartApply", [this](TGLSLShader& s) { ShGenApartApply(s); });
    if (!WaitCursor) WaitCursor = sim.LayerOps.WaitCursor;
}

void TApartGenerator::GeneratePass(int32_t aPass, bool aCopyBack) {
    if (!FSim || !TexOp) throw ELumiwash("The apart generator is not bound");
    // The destructor hides the wait cursor on every way out, including a throw from ActiveDrySet.
    // Copying is deleted so that one pass hides it just once.
    struct TCursor {
        const std::function<void(bool)>& Hook;
        explicit TCursor(const std::function<void(bool)>& h) : Hook(h) {
            if (Hook) Hook(true);
        }
        ~TCursor() {
            if (Hook) Hook(false);
        }
        TCursor(const TCursor&) = delete;
        TCursor& operator=(const TCursor&) = delete;
    } cursor(WaitCursor);
    if (Console) Console->Display("GenerateApart #" + std::to_string(aPass));
    // Must be set before the render, because the apply handler sends it to the shader as uPass.x
    // and picks the mask range by it.
    PassNumber = aPass;
    TActiveLayerMLPPSet set = ActiveDrySet();
    TGLMatLibPingPong& dry = *set.DryPaint;
    // The shader samples ping and draws into pong, so it never reads the texture it is writing.
    TexOp->ProcessTexture(*dry.PongTex(dry.IndexOf("DryAttribMap")), FSim->Sh("ShGenApart"), false);
    if (aCopyBack)
        dry.CopyPongToPing("DryAttribMap");
    else
        dry.Flip("DryAttribMap");
    if (OnPassRendered) OnPassRendered(aPass);
}

// The flip makes pass 1's result the ping that pass 2 reads. Pass 2 then copies back, which leaves
// both sides equal.
void TApartGenerator::GenerateBase() {
    GeneratePass(1, false);
    GeneratePass(2, true);
}

void TApartGenerator::GenerateDefault(bool aTwoStep, bool aWithPass3) {
    if (aTwoStep) {
        GeneratePass(6, true);
        GeneratePass(7, true);
    } else {
        GeneratePass(5, true);
    }
    // Pass 3 works on the result of pass 5 or 7, so it has to come last.
    if (aWithPass3) GeneratePass(3, true);
}

void TApartGenerator::RunPass4(int32_t aOption) {
    // Stored first because the apply handler reads it during the pass. The value stays set
    // afterwards and goes out with later passes too.
    Pass4Option = aOption;
    GeneratePass(4, true);
}

void TApartGenerator::ShGenApartApply(TGLSLShader& s) {
    TActiveLayerMLPPSet set = ActiveDrySet();
    TGLMatLibPingPong& dry = *set.DryPaint;
    const TSettingsModel& m = FSim->Settings;
    s.SetTexture("uDryAttribMap", *dry.PingTex(dry.IndexOf("DryAttribMap")));
    s.SetTexture("uDryPaintMap", *dry.PingTex(dry.IndexOf("DryPaintMap")));
    s.SetUniform("uThres", glm::vec4(m.Float(S::FrBarSpinEdit_GenApart_Thres0),
                                     m.Float(S::FrBarSpinEdit_GenApart_Thres1),
                                     m.Float(S::FrBarSpinEdit_GenApart_laplace_mul),
                                     static_cast<float>(m.Index(S::ComboBox_GenApart_Edge_Mode))));
    // Pass 1 alone takes its mask range from the settings ending in _p2; every other pass uses the
    // plain pair.
    const bool first = PassNumber == 1;
    s.SetUniform("uMask", glm::vec4(m.Float(first ? S::FrBarSpinEdit_GenApart_Mask_Range0_p2
                                                  : S::FrBarSpinEdit_GenApart_Mask_Range0),
                                    m.Float(first ? S::FrBarSpinEdit_GenApart_Mask_Range1_p2
                                                  : S::FrBarSpinEdit_GenApart_Mask_Range1),
                                    m.Float(S::FrBarSpinEdit_GenApart_BlurSize),
                                    static_cast<float>(m.Int(S::FrBarSpinEdit_GenApart_BlurQual))));
    // With the remap box off, the last component is sent as 0 whatever the Remap1 setting holds.
    s.SetUniform(
        "uBlur",
        glm::vec4(static_cast<float>(m.Int(S::FrBarSpinEdit_GenApart_BlurDirCount)),
                  m.Float(S::FrBarSpinEdit_GenApart_BlurClamp), m.Float(S::FrBarSpinEdit_GenApart_Remap0),
                  m.Bool(S::CheckBox_GenApart_Remap) ? m.Float(S::FrBarSpinEdit_GenApart_Remap1) : 0.0f));
    s.SetUniform("uPass", glm::vec2(static_cast<float>(PassNumber), static_cast<float>(Pass4Option)));
    const TDim2D d = dry.GetDim();
    // The size of one texel in texture coordinates: a width of 1000 gives 0.001. An empty
    // dimension gives 0 instead of a division by zero.
    const float pw = d.Width > 0 ? 1.0f / static_cast<float>(d.Width) : 0.0f;
    const float ph = d.Height > 0 ? 1.0f / static_cast<float>(d.Height) : 0.0f;
    s.SetUniform("uPitch", glm::vec4(pw, ph, pw, ph));
}

} // namespace lw
