/*
 * Draws many small pictures with few draw calls by packing them into one texture. The order
 * matters: ClearAtlas, AddPicture for each picture, CommitAtlas, then AddQuad, which turns regions
 * into texture coordinates with the committed atlas size, and Draw. Quads added before a commit
 * that changes the size keep coordinates of the old one and must be added again. Each quad has six
 * vertices in FQuads and one entry in FKinds, and Draw relies on that ratio.
 */
#include "uGLHUDBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "uGLContext.h"
#include "uResources.h"

namespace lw {

namespace {
// Shelves are filled up to this width; a wider picture gets a shelf of its own.
constexpr int kShelfWidth = 2048;

// True for whole numbers, negative ones included.
bool Whole(float v) { return std::floor(v) == v; }
} // namespace

TGLHUDBatch::TGLHUDBatch() {
    const std::string vp(GetResource("HUDAtlas.vp")), fp(GetResource("HUDAtlas.fp"));
    for (TGLSLShader* s : {&FShader, &FHaloShader}) {
        s->SetVertexProgram(vp);
        // Both shaders share their sources; the halo one differs by the HALO define alone.
        s->SetFragmentProgram(s == &FHaloShader ? InsertDefineLine(fp, "HALO") : fp);
        s->VertexName = "HUDAtlas.vp";
        s->FragmentName = "HUDAtlas.fp";
        s->Enabled = true;
    }
    // Runs when the shader is applied, so it reads the halo colour and atlas size of that moment.
    // uTexel is the size of one texel in texture coordinates, 1/512 for an atlas 512 wide.
    FHaloShader.OnApply = [this](TGLSLShader& s) {
        s.SetUniform("uHaloColor", HaloColor);
        s.SetUniform("uTexel", glm::vec2(1.0f / static_cast<float>(std::max(FAtlasW, 1)),
                                         1.0f / static_cast<float>(std::max(FAtlasH, 1))));
    };
}

// The committed texture and its size stay in use until the next CommitAtlas.
void TGLHUDBatch::ClearAtlas() {
    FPictures.clear();
    FRegions.clear();
    FShelfX = FShelfY = FShelfH = 0;
}

TGLHUDBatch::TRegion TGLHUDBatch::AddPicture(const TPixels32& p) {
    // A picture with too few pixels is turned away here because CommitAtlas reads its full width
    // and height.
    if (p.Width <= 0 || p.Height <= 0 ||
        p.Pixels.size() < static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height))
        return {};
    const int cw = p.Width + 2 * Border, ch = p.Height + 2 * Border;
    // A shelf filled to 2000 has no room for a cell of 100, as 2100 exceeds 2048, so a new one
    // starts below the tallest cell so far. An empty shelf takes any width, which is how an
    // overwide picture fits.
    if (FShelfX > 0 && FShelfX + cw > kShelfWidth) {
        FShelfY += FShelfH;
        FShelfX = FShelfH = 0;
    }
    // The region leaves out the border, so callers get the picture's own texels.
    const TRegion r{FShelfX + Border, FShelfY + Border, p.Width, p.Height};
    FShelfX += cw;
    FShelfH = std::max(FShelfH, ch);
    FPictures.push_back(p);
    FRegions.push_back(r);
    return r;
}

void TGLHUDBatch::CommitAtlas() {
    int w = 1, h = 1;
    for (const TRegion& r : FRegions) {
        w = std::max(w, r.X + r.W + Border);
        h = std::max(h, r.Y + r.H + Border);
    }
    TPixels32 atlas;
    atlas.SetSize(w, h, 0);
    for (size_t k = 0; k < FPictures.size(); ++k) {
        const TPixels32& p = FPictures[k];
        const TRegion& r = FRegions[k];
        // The picture with its edge texels repeated over the border.
        for (int y = -Border; y < r.H + Border; ++y) {
            // Row -1 reads row 0 and row r.H reads r.H - 1. Linear filtering at the rim then
            // blends with the same colour and not with a neighbouring picture.
            const int sy = std::clamp(y, 0, r.H - 1);
            for (int x = -Border; x < r.W + Border; ++x)
                atlas.At(r.X + x, r.Y + y) = p.At(std::clamp(x, 0, r.W - 1), sy);
        }
    }
    // The regions and the shelf position stay. Pictures and regions are paired by index, so
    // ClearAtlas must come before pictures for another atlas are added.
    FPictures.clear();
    FAtlasW = w;
    FAtlasH = h;
    FAtlas.SetPicture(std::move(atlas));
    FAtlas.SetMinFilter(miLinear);
    FAtlas.SetMagFilter(maLinear);
    FAtlas.SetWrap(twClampToEdge, twClampToEdge);
}

void TGLHUDBatch::ClearQuads() {
    FQuads.clear();
    FKinds.clear();
}

void TGLHUDBatch::AddQuad(float x0, float y0, float x1, float y1, const TRegion& r, glm::vec4 tint, bool halo) {
    if (!r.Valid() || FAtlasW <= 0 || FAtlasH <= 0) return;
    const float aw = static_cast<float>(FAtlasW), ah = static_cast<float>(FAtlasH);
    // Coordinates run along the outer edges of the texels: X = 20 and W = 10 in an atlas 100 wide
    // give 0.2 to 0.3.
    const float s0 = static_cast<float>(r.X) / aw, s1 = static_cast<float>(r.X + r.W) / aw;
    const float t0 = static_cast<float>(r.Y) / ah, t1 = static_cast<float>(r.Y + r.H) / ah;
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    const TGLMeshVertex a{{x0, y0, 0.0f}, {s0, t0}, n, tint}, b{{x1, y0, 0.0f}, {s1, t0}, n, tint};
    const TGLMeshVertex c{{x0, y1, 0.0f}, {s0, t1}, n, tint}, d{{x1, y1, 0.0f}, {s1, t1}, n, tint};
    for (const TGLMeshVertex* v : {&a, &b, &c, &b, &d, &c})
        FQuads.push_back(*v);
    // Texels one to one on whole pixels: every pixel centre reads a texel centre, where linear
    // filtering gives that texel alone.
    const bool oneToOne = Whole(x0) && Whole(y0) && x1 - x0 == static_cast<float>(r.W) &&
                          y1 - y0 == static_cast<float>(r.H);
    // The halo is decided now: a quad added while HaloColor has alpha 0 stays plain even if the
    // colour changes later.
    FKinds.push_back(static_cast<uint8_t>((oneToOne ? kNearest : 0) | (halo && HaloColor.a > 0.0f ? kHalo : 0)));
}

void TGLHUDBatch::Draw(const TGLRenderInfo& ri) {
    FLastDrawCalls = 0;
    TGLContext* ctx = TGLContext::Current();
    if (FKinds.empty() || !ctx) return;
    ctx->VertexArray().Bind();
    // The vertices are sent again only when their count or bytes differ from the last upload, so
    // an unchanged display costs a compare and a bind.
    if (!FVbo.Handle() || FQuads.size() != FSent.size() ||
        std::memcmp(FQuads.data(), FSent.data(), FQuads.size() * sizeof(TGLMeshVertex)) != 0) {
        FSent = FQuads;
        FVbo.Upload(FSent, TGLBufferUsage::buDynamic);
    } else {
        FVbo.Bind();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    SetMeshVertexAttributes(false);
    // Quad positions are viewport pixels with the origin at the top left and y downwards, hence
    // the height as bottom and 0 as top.
    const glm::mat4 mvp = glm::ortho(0.0f, static_cast<float>(ri.ViewportWidth),
                                     static_cast<float>(ri.ViewportHeight), 0.0f, -1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const size_t n = FKinds.size();
    for (size_t q = 0; q < n;) {
        const uint8_t kind = FKinds[q];
        size_t e = q + 1;
        // Only neighbours of one kind are joined, since blended quads must keep their order. Kinds
        // nearest, nearest, 0, nearest make three draws, starting at vertices 0, 12 and 18.
        while (e < n && FKinds[e] == kind)
            ++e;
        TGLSLShader& sh = kind & kHalo ? FHaloShader : FShader;
        // A shader that does not apply skips its run, which is then not counted in FLastDrawCalls.
        if (sh.Apply()) {
            sh.SetUniform("lwModelViewProj", mvp);
            if (kind & kNearest)
                sh.SetTextureNearest("lwMaterialTexture", FAtlas);
            else
                sh.SetTexture("lwMaterialTexture", FAtlas);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(q * 6), static_cast<GLsizei>((e - q) * 6));
            ++FLastDrawCalls;
            sh.UnApply();
        }
        q = e;
    }
    glDisable(GL_BLEND);
    TGLVertexArray::Unbind();
}

} // namespace lw
