#pragma once
// The developer's texture view: every texture of the simulation's material libraries laid out as a
// grid of labelled planes in a group beside the paper (DCDebug > DCDebugPlanes), each plane a copy
// of the template plane GLPlaneDebugTemplate showing one library material, with two labels in the
// scene ("prefix + name (w x h)" and the library's name) drawn with the HUD's bitmap font. Which
// libraries make the groups, and in which order, comes from TTextureVisSources (the main window
// binds it to the engine). Main thread only; the labels' and planes' draws need the context.
#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLHUDText.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uPixels32.h"
#include "uTypes.h"

namespace lw {

enum TPingPongDisplayMode { pdAutoSwitchToPing, pdRawPing, pdRawPong };

using TGLPlaneArray = std::vector<TGLPlane*>;
using TArrayofGLPlaneArray = std::vector<TGLPlaneArray>;

// Text lying in its node's local x-y plane (like a plane), in scene units: the glyphs' pixels are
// scaled by FontScale; y of the text runs down the plane's local -y.
class TGLFlatText : public TGLHUDText {
public:
    using TGLHUDText::TGLHUDText;

protected:
    glm::mat4 DrawModelMatrix() const override;
    glm::mat4 DrawViewProjection(const TGLRenderInfo& ri) const override;
};

// One group of planes: the materials of its libraries in library order, one after the other.
struct TDebugPlaneGroup {
    std::vector<TGLMaterialLibrary*> Libraries; // null entries are skipped
    std::string Prefix;                          // the first label's prefix ("L1 " for layer 1)
    float Row = 0.0f, Column = 0.0f;             // offsets in plane sizes
    bool Horizontal = false;                     // along x (true) or z
};

struct TTextureVisSources {
    // The full rebuild's groups in order (for the ping or pong halves).
    std::function<std::vector<TDebugPlaneGroup>(bool displayPing)> SimulationGroups;
    // The undo and redo buffers' groups (none outside the full system mode).
    std::function<std::vector<TDebugPlaneGroup>()> UndoRedoGroups;
    // "DryMaskMap" of the undo (false) or redo (true) peek buffer; null without one.
    std::function<TGLLibMaterial*(bool redo)> DryMaskPeek;
    std::function<TGLSLShader*()> TexVisShader;
    std::function<void()> ProcessMessages;
    // The Surface Dial is off while planes are freed.
    std::function<void(bool disabled)> DialTempDisable;
};

class TTextureVis {
public:
    // Builds DCDebug under parent with the template, the undo and redo dry-mask planes and the
    // channel label; the labels use font (may be set later, see Font).
    TTextureVis(TGLBaseSceneObject& parent, TGLBitmapFont* font);
    ~TTextureVis();
    TTextureVis(const TTextureVis&) = delete;
    TTextureVis& operator=(const TTextureVis&) = delete;

    TTextureVisSources Sources;
    TGLBitmapFont* Font = nullptr;

    TGLDummyCube* DCDebug = nullptr;
    TGLDummyCube* DCDebugPlanes = nullptr;
    TGLPlane* GLPlaneDebugTemplate = nullptr;
    TGLPlane *GLPlane_DryMask_Undo = nullptr, *GLPlane_DryMask_Redo = nullptr;
    // The channel the planes show ("RGB", "R", "G", "B", "A"), in the view's corner of the group.
    TGLFlatText* GLDebugChannelLabel = nullptr;

    TPingPongDisplayMode DisplayTarget = pdRawPing;
    bool LHorizontal = false;
    bool FLastCacheUseShowAlphaShader = false;
    TArrayofGLPlaneArray GLDebugPlaneArrays;
    TArrayofGLPlaneArray GLDebugPlaneArraysUndoRedoBuffer;
    bool CacheUseVisShader = false;

    // The template keeps the paper's aspect ratio (its height stays).
    void SetTemplateAspect(float aspect);
    // Rebuilds the planes (all of them unless only the undo buffers are asked for and the vis-shader
    // choice is unchanged; then the undo and redo buffers'). The template shows only during the
    // rebuild, also when it fails.
    void ReCreateDebugPlanes(bool displayPingBuffer, bool recreateUndoBufferOnly);
    // Frees every plane of every array and empties it; the dial is off meanwhile.
    void ClearDebugPlanes(TArrayofGLPlaneArray& arrays);
    int PlaneCount() const;
    // The channel label's text and colour for a mode (0 RGB .. 4 A); scale for the DPI.
    void SetChannel(int mode);
    void SetLabelScale(float dpiScale);
    static const char* ChannelText(int mode);
    static glm::vec4 ChannelColour(int mode);
    // The colour ramp the texture-visualisation shader reads one channel's value through (0 at the
    // left, 1 at the right; one row): from black through purple, red and orange to pale yellow, its
    // brightness rising all the way, so that a value reads from its colour and its lightness alike.
    static TPixels32 ChannelRamp(int width = 256);

private:
    TGLPlaneArray MakeGroup(const TDebugPlaneGroup& g);
    TGLPlane* MakePlane(TGLMaterialLibrary& lib, int index, const TDebugPlaneGroup& g, int place);
    void AddLabel(TGLPlane& plane, const std::string& text, float y, bool first);
    float FLabelScale = 0.005f;
    TGLSLShader FPlain{"ShDebugPlanePlain"}; // the planes' program without the vis shader
    TGLSLShader* FCurrent = nullptr;         // the program the planes draw with
};

} // namespace lw
