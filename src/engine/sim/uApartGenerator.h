// The apart generator: numbered passes of GenApart.fp that rebuild the apart value (DryAttribMap r)
// of the active layer from its settled paint. The apart value tells how far settled pigment stands
// apart from the paper's fibres: 0 where it lies flat in the wash, rising towards 1 where it has
// gathered at the edges of a settled wash (docs/simulation.md, "The apart value").
// One program-wide record, ApartGenerator; the module binds its apply handler. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace lw {

class TModPaintSim;
class TGLSLShader;

struct TApartGenerator {
    // The pass being rendered (read by the apply handler) and the option of pass 4.
    int32_t PassNumber = 0;
    int32_t Pass4Option = 0;

    // Shows or hides the wait cursor around a pass; empty: nothing.
    std::function<void(bool show)> WaitCursor;
    // Told every pass rendered, with its number; empty: nothing.
    std::function<void(int32_t pass)> OnPassRendered;

    // Binds ShGenApartApply (for ShGenApart and ShPaintHR2) to the module's components.
    void Bind(TModPaintSim& sim);
    // One pass into the active layer's DryAttribMap pong, then copied back to ping (aCopyBack) or
    // flipped.
    void GeneratePass(int32_t aPass, bool aCopyBack);
    // Pass 1 flipped, then pass 2 copied back.
    void GenerateBase();
    // Pass 5, or with the two-step flag passes 6 and 7; then pass 3 when asked. All copied back.
    void GenerateDefault(bool aTwoStep, bool aWithPass3);
    // The option stored (0: keep the apart value; else remap it), then pass 4 copied back.
    void RunPass4(int32_t aOption);

private:
    void ShGenApartApply(TGLSLShader& s);
    TModPaintSim* FSim = nullptr;
};

extern TApartGenerator ApartGenerator;

} // namespace lw
