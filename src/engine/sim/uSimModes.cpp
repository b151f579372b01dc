#include "uSimModes.h"

namespace lw {

const char* SystemModeName(TSystemMode m) {
    switch (m) {
    case smLite:
        return "smLite";
    case smLitePlus:
        return "smLitePlus";
    case smFull:
        return "smFull";
    case smFullExtra:
        return "smFullExtra";
    }
    return "?";
}

const char* TSimModes::PaintVisCacheShaderName() const {
    if (System == smLite) return "ShPaintVisS";
    switch (Render) {
    case rmCache:
        return "ShPaintVisCacheSP";
    case rmOil:
        return "ShPaintVisOil";
    case rmNagashi:
        return "ShSuminagashi";
    case rmRaw:
    case rmNone:
        break;
    }
    return "ShPaintVis";
}

} // namespace lw
