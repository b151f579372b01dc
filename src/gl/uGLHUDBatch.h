#pragma once
// Many quads over the view in viewport pixels (y down) from one atlas texture and one vertex buffer:
// a bar of HUD sprites and the glyphs of a label beside them go out in one draw instead of one each.
// Each quad has its own tint; a quad marked for the halo gets the halo colour under its shape one
// atlas texel off diagonally, as TGLHUDText draws its halo.
//
// The atlas is built on the CPU from pictures. Each picture sits in a border that repeats its edge
// texels, so linear filtering at a picture's edge reads what a texture of its own, clamped to its
// edge, gives: a quad draws the same pixels as a sprite with the picture as its own texture.
//
// The quads go out in their order. A quad that maps its texels one to one onto whole pixels reads
// them without filtering (the same texels, at a fraction of a software rasteriser's cost); the
// halo has a program of its own. Consecutive quads alike in both go out in one draw call, so a bar
// at rest is one call; a label among the icons, or an icon between pixels (a rattle), adds calls.
// Rendering needs a current context; building the atlas and adding quads do not.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "uGLBuffer.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uPixels32.h"

namespace lw {

class TGLHUDBatch {
public:
    // A picture's place in the atlas (texels, row 0 at the top).
    struct TRegion {
        int X = 0, Y = 0, W = 0, H = 0;
        bool Valid() const { return W > 0 && H > 0; }
    };
    // The edge texels repeated around each picture.
    static constexpr int Border = 2;

    TGLHUDBatch();
    TGLHUDBatch(const TGLHUDBatch&) = delete;
    TGLHUDBatch& operator=(const TGLHUDBatch&) = delete;

    // ---- the atlas
    // Forgets the pictures (the atlas texture keeps its last image until the next CommitAtlas).
    void ClearAtlas();
    // Places a copy of the picture (shelves left to right, top to bottom); an empty picture gets an
    // invalid region and no place.
    TRegion AddPicture(const TPixels32& p);
    // The pictures added since ClearAtlas become the atlas texture (uploaded at the next draw).
    void CommitAtlas();
    int AtlasWidth() const { return FAtlasW; }
    int AtlasHeight() const { return FAtlasH; }
    TGLTexture& AtlasTexture() { return FAtlas; }

    // ---- the quads of the next draw
    void ClearQuads();
    // The rectangle (x0, y0)-(x1, y1) in viewport pixels shows the atlas region r whole.
    void AddQuad(float x0, float y0, float x1, float y1, const TRegion& r, glm::vec4 tint, bool halo = false);
    int QuadCount() const { return static_cast<int>(FKinds.size()); }
    glm::vec4 HaloColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Draws the quads added since ClearQuads, in their order, blended over what is there; the vertex
    // buffer is sent again only when the quads changed since the last draw.
    void Draw(const TGLRenderInfo& ri);
    // Draw calls the last Draw made.
    int LastDrawCalls() const { return FLastDrawCalls; }

private:
    enum : uint8_t { kNearest = 1, kHalo = 2 };
    std::vector<TPixels32> FPictures; // the copies waiting for CommitAtlas
    std::vector<TRegion> FRegions;
    int FShelfX = 0, FShelfY = 0, FShelfH = 0;
    int FAtlasW = 0, FAtlasH = 0;
    TGLTexture FAtlas;
    std::vector<TGLMeshVertex> FQuads; // six vertices a quad
    std::vector<uint8_t> FKinds;       // a quad's program and reading (kNearest, kHalo)
    std::vector<TGLMeshVertex> FSent;  // what the vertex buffer holds
    TGLBuffer FVbo{TGLBufferTarget::btArray};
    TGLSLShader FShader{"ShHUDAtlas"}, FHaloShader{"ShHUDAtlasHalo"};
    int FLastDrawCalls = 0;
};

} // namespace lw
