// The modes choose the component that shows the paint in the view caches: smLite always the simple
// one, the other system modes the render mode's.
#include <gtest/gtest.h>

#include <string>

#include "uSimModes.h"

namespace lw {
namespace {

TEST(SimModes, PaintDisplayComponentFollowsSystemAndRenderMode) {
    struct Case {
        TSystemMode System;
        TRenderCacheMode Render;
        const char* Component;
    };
    const Case cases[] = {
        {smFull, rmCache, "ShPaintVisCacheSP"}, {smFull, rmOil, "ShPaintVisOil"},
        {smFull, rmNagashi, "ShSuminagashi"},   {smFull, rmRaw, "ShPaintVis"},
        {smFull, rmNone, "ShPaintVis"},         {smLitePlus, rmCache, "ShPaintVisCacheSP"},
        {smFullExtra, rmOil, "ShPaintVisOil"},  {smLite, rmCache, "ShPaintVisS"},
        {smLite, rmOil, "ShPaintVisS"},         {smLite, rmRaw, "ShPaintVisS"},
    };
    for (const Case& c : cases) {
        TSimModes m;
        m.System = c.System;
        m.Render = c.Render;
        EXPECT_EQ(std::string(m.PaintVisCacheShaderName()), c.Component)
            << SystemModeName(c.System) << " render mode " << c.Render;
    }
}

} // namespace
} // namespace lw
