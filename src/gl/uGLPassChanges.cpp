/*
 * Decides how much of a repeated one-plane draw has to be done again: the whole, a box, or
 * nothing. Check packs what the draw depends on into a byte key, records what the program is
 * handed, and compares both with the last draw. Texels written to the plane's maps since then are
 * carried through uv to a box on the viewport. The order is Check, then the draw, then Drawn,
 * which turns Check's pending state into the new reference. Forget drops the reference, so the
 * next Check answers pcWhole.
 */
#include "uGLPassChanges.h"

#include <algorithm>
#include <cmath>

#include "uGLMaterial.h"
#include "uGLShader.h"
#include "uRectRegion.h"

namespace lw {

void PutKeyBytes(std::vector<uint8_t>& key, const void* bytes, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    key.insert(key.end(), p, p + n);
}

// Check leaves out the write count for the pass's targets, because it compares those counts
// separately with the ones Drawn kept.
void PutTextureState(std::vector<uint8_t>& key, TGLTexture& t, bool counts) {
    PutKey(key, &t);
    PutKey(key, t.Serial());
    PutKey(key, t.GLHandle());
    if (counts) PutKey(key, t.WriteCount());
    PutKey(key, t.Width());
    PutKey(key, t.Height());
    PutKey(key, t.Format());
    PutKey(key, t.MinFilter());
    PutKey(key, t.MagFilter());
    PutKey(key, t.WrapS());
    PutKey(key, t.WrapT());
    PutKey(key, t.Enabled());
}

// False means the box cannot be bounded and the caller must assume the whole viewport. True with
// an all-zero box means it lies outside the viewport.
bool PlaneBoxOnViewport(const TGLRenderInfo& ri, const TGLPlane& plane, float u0, float v0, float u1, float v1,
                        int pad, int out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const glm::mat4 m = ri.Projection * ri.View * plane.AbsoluteMatrix();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // A plane's box projects to a convex quadrilateral: its corners bound it.
    for (const glm::vec2 uv : {glm::vec2(u0, v0), glm::vec2(u1, v0), glm::vec2(u0, v1), glm::vec2(u1, v1)}) {
        // uv 0 to 1 spans the plane about its centre: on a plane 4 wide, u = 0.25 is x = -1.
        const glm::vec4 c = m * glm::vec4((uv.x - 0.5f) * plane.Width, (uv.y - 0.5f) * plane.Height, 0.0f, 1.0f);
        // A corner at or behind the eye would flip or blow up in the division by w, and the
        // corners would no longer bound the shape. The negated test also catches NaN.
        if (!(c.w > 1e-6f)) return false;
        const float px = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportWidth);
        const float py = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(ri.ViewportHeight);
        if (!std::isfinite(px) || !std::isfinite(py)) return false;
        x0 = std::min(x0, px);
        x1 = std::max(x1, px);
        y0 = std::min(y0, py);
        y1 = std::max(y1, py);
    }
    const auto clampTo = [](float v, int hi) {
        // Clamped while still a float, since converting a float outside int's range is undefined.
        return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(hi)));
    };
    const float p = static_cast<float>(pad);
    // Rounded outwards before padding: 10.3 to 20.6 with a pad of 2 gives 8 to 23, a width of 15.
    const int ix0 = clampTo(std::floor(x0) - p, ri.ViewportWidth), ix1 = clampTo(std::ceil(x1) + p, ri.ViewportWidth);
    const int iy0 = clampTo(std::floor(y0) - p, ri.ViewportHeight), iy1 = clampTo(std::ceil(y1) + p, ri.ViewportHeight);
    if (ix1 > ix0 && iy1 > iy0) {
        out[0] = ix0;
        out[1] = iy0;
        out[2] = ix1 - ix0;
        out[3] = iy1 - iy0;
    }
    return true;
}

// An invisible node counts as drawing nothing, children included. Dummy cubes and cameras count so
// only if their whole subtree does; a node of another type is assumed to draw.
bool DrawsNothing(TGLBaseSceneObject& o) {
    if (!o.Visible) return true;
    if (!dynamic_cast<TGLDummyCube*>(&o) && !dynamic_cast<TGLCamera*>(&o)) return false;
    for (int i = 0; i < o.ChildCount(); ++i)
        if (!DrawsNothing(o.Child(i))) return false;
    return true;
}

// Looks down through visible dummy cubes for a single plane. A second drawing child, a drawing
// child under the plane, or a drawing node of another type gives nullptr, and so does a camera
// with a drawing child.
TGLPlane* OnlyPlaneDrawn(TGLBaseSceneObject& root) {
    if (!root.Visible) return nullptr;
    if (auto* plane = dynamic_cast<TGLPlane*>(&root)) {
        for (int i = 0; i < plane->ChildCount(); ++i)
            if (!DrawsNothing(plane->Child(i))) return nullptr;
        return plane;
    }
    if (!dynamic_cast<TGLDummyCube*>(&root)) return nullptr;
    TGLPlane* found = nullptr;
    for (int i = 0; i < root.ChildCount(); ++i) {
        TGLBaseSceneObject& c = root.Child(i);
        if (DrawsNothing(c)) continue;
        if (found) return nullptr;
        found = OnlyPlaneDrawn(c);
        if (!found) return nullptr;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------

TMapRead MapRead(const TGLTexture& t, const TGLTexture* twin) {
    // The twin's fields stay 0 when there is no twin or it is the texture itself.
    TMapRead r{t.Serial(), t.WriteCount(), 0, 0};
    if (twin && twin != &t) {
        r.TwinSerial = twin->Serial();
        r.TwinCount = twin->WriteCount();
    }
    return r;
}

// Handles a pair of textures that may have swapped roles since the read. After a swap the box
// joins the writes to both, which relies on the two having agreed outside those boxes when the
// read was taken. False means the change cannot be given as a box, not that nothing changed.
bool MapChangedSince(const TGLTexture& t, const TGLTexture* twin, const TMapRead& then, TMyRect& box) {
    box = {};
    if (t.Serial() == then.Serial) return t.WrittenSince(then.Count, box);
    if (!twin || t.Serial() != then.TwinSerial || twin->Serial() != then.Serial) return false;
    TMyRect a, b;
    if (!t.WrittenSince(then.TwinCount, a) || !twin->WrittenSince(then.Count, b)) return false;
    box = UnionOf(a, b);
    return true;
}

bool TGLPlanePassChanges::ReadBox(const TRead& now, const TRead& then, float reach, float uv[4]) const {
    TMyRect a;
    if (!MapChangedSince(*now.Texture, now.Twin, then.Met, a)) return false;
    // Starts inverted, which stands for an empty box that Check skips.
    uv[0] = uv[1] = 1.0f;
    uv[2] = uv[3] = 0.0f;
    if (a.IsEmpty()) return true;
    // A negative reach means it is unknown how far the program samples around a point. An
    // unchanged map has already passed above, since reach does not matter for it.
    if (reach < 0.0f) return false;
    const float w = static_cast<float>(now.Texture->Width()), h = static_cast<float>(now.Texture->Height());
    if (w <= 0.0f || h <= 0.0f) return false;
    // On a map 256 wide, texels 64 to 96 with a reach of 4 give u from 60/256 to 100/256. Values
    // outside 0 to 1 may result; the viewport clamp cuts them later.
    uv[0] = (static_cast<float>(a.Left) - reach) / w;
    uv[1] = (static_cast<float>(a.Top) - reach) / h;
    uv[2] = (static_cast<float>(a.Right) + reach) / w;
    uv[3] = (static_cast<float>(a.Bottom) + reach) / h;
    return true;
}

// The box has a meaning only with pcPart. FWhy is set ahead of each group of tests, so that an
// early return leaves its reason behind.
TGLPlanePassChanges::TKind TGLPlanePassChanges::Check(const TPass& pass, int box[4]) {
    box[0] = box[1] = box[2] = box[3] = 0;
    // Cleared first, so that if Check gives up early, Drawn stores no valid reference and the next
    // Check also answers pcWhole.
    FPendingValid = false;
    FPendingKey.clear();
    FPendingReads.clear();
    TGLPlane* plane = !pass.Root                                                       ? nullptr
                      : !pass.PlaneAlone                                               ? OnlyPlaneDrawn(*pass.Root)
                      : pass.Root->Visible ? dynamic_cast<TGLPlane*>(pass.Root) : nullptr;
    TGLSLShader* sh = pass.Shader;
    FWhy = "the pass draws more than one plane, or has no program or target";
    if (!plane || !sh || !sh->Enabled || !pass.Material || pass.Targets.empty()) return pcWhole;
    FWhy = "the plane's material is not the pass's";
    if (pass.Material != plane->Material.Resolve()) return pcWhole;

    std::vector<uint8_t>& key = FPendingKey;
    PutKeyBytes(key, pass.Extra.data(), pass.Extra.size());
    PutKey(key, pass.Info.ViewportWidth);
    PutKey(key, pass.Info.ViewportHeight);
    PutKey(key, pass.Info.View);
    PutKey(key, pass.Info.Projection);
    FWhy = "a target is missing";
    for (TGLTexture* t : pass.Targets) {
        if (!t) return pcWhole;
        PutTextureState(key, *t, false);
    }
    PutKey(key, plane);
    PutKey(key, plane->AbsoluteMatrix());
    PutKey(key, plane->Width);
    PutKey(key, plane->Height);
    TGLLibMaterial& mat = *pass.Material;
    PutKey(key, &mat);
    PutKey(key, mat.Blending);
    PutKey(key, mat.TextureEnabled);
    PutKey(key, mat.FrontDiffuse);
    PutKey(key, mat.FrontEmission);
    PutTextureState(key, mat.Texture);
    PutKey(key, sh);

    PutKey(key, pass.PlaneAlone);
    // Everything the program is handed, as a draw would hand it; the plane's maps by name only.
    TGLSLShader::TSetRecorder record = [&](std::string_view name, const void* bytes, std::size_t size,
                                           TGLTexture* texture) {
        PutKeyBytes(key, name.data(), name.size());
        PutKeyBytes(key, bytes, size);
        if (!texture) return;
        TGLTexture* twin = nullptr;
        // Plane maps enter the key by name and mark only, so a write or a swap of twins leaves the
        // key equal and is judged by its box. Other textures put their state into the key.
        if (!PlaneMap || !PlaneMap(*texture, twin)) {
            PutTextureState(key, *texture);
            return;
        }
        PutKey(key, 'M');
        TRead r;
        r.Name = std::string(name);
        r.Texture = texture;
        r.Twin = twin;
        r.Met = MapRead(*texture, twin);
        FPendingReads.push_back(std::move(r));
    };
    // The recorder is a local, so the shader must let go of it on every way out, including a
    // failed Apply.
    struct TStopRecording {
        TGLSLShader& S;
        ~TStopRecording() {
            S.UnApply();
            S.Recorder = nullptr;
        }
    };
    sh->Recorder = &record;
    {
        TStopRecording stop{*sh};
        FWhy = "the program did not apply";
        if (!sh->Apply()) return pcWhole;
    }
    // From here on the key and reads are complete: even when the answer is pcWhole, Drawn can keep
    // them as the next reference.
    FPendingValid = true;

    FWhy = !FValid ? "no earlier draw" : "what the pass draws with changed";
    // The size tests also guard the loops below, which index the old and new lists side by side.
    if (!FValid || key != FKey || FPendingReads.size() != FReads.size() ||
        FTargets.size() != pass.Targets.size())
        return pcWhole;
    // Nobody else drew into the targets since.
    FWhy = "a target was drawn into by another pass";
    for (std::size_t i = 0; i < pass.Targets.size(); ++i)
        if (FTargets[i].first != pass.Targets[i]->Serial() || FTargets[i].second != pass.Targets[i]->WriteCount())
            return pcWhole;
    // Without a known reach, only maps with no writes at all can still avoid a whole draw.
    const int reach = Reach ? Reach(*sh) : -1;
    // The plane's edges on the target, in pixels (for the texels per pixel of maps with mipmaps).
    float du = 0.0f, dv = 0.0f;
    {
        const glm::mat4 m = pass.Info.Projection * pass.Info.View * plane->AbsoluteMatrix();
        glm::vec2 p[3];
        const glm::vec2 corners[3] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
        for (int i = 0; i < 3; ++i) {
            const glm::vec4 c =
                m * glm::vec4((corners[i].x - 0.5f) * plane->Width, (corners[i].y - 0.5f) * plane->Height, 0.0f, 1.0f);
            if (!(c.w > 1e-6f)) return pcWhole;
            // The usual offset of half a viewport is left out, since only differences between
            // corners are used.
            p[i] = glm::vec2(c.x / c.w * 0.5f * static_cast<float>(pass.Info.ViewportWidth),
                             c.y / c.w * 0.5f * static_cast<float>(pass.Info.ViewportHeight));
        }
        du = glm::length(p[1] - p[0]);
        dv = glm::length(p[2] - p[0]);
    }
    float uv[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    FWhy = "a map was written whole, or its writes are forgotten";
    for (std::size_t i = 0; i < FPendingReads.size(); ++i) {
        const TRead& now = FPendingReads[i];
        const TRead& then = FReads[i];
        float b[4];
        float r = static_cast<float>(reach);
        if (reach >= 0 && now.Texture->UsesMipmaps()) {
            // A coarser level's texel spans 2^k texels, and levels up to the texels per pixel are read.
            if (!(du > 0.5f) || !(dv > 0.5f)) return pcWhole;
            // The denser direction counts: a map 1024 wide over 256 pixels has 4 texels per pixel,
            // which adds 8 * 4 + 4 = 36 texels to the reach.
            const float perPixel = std::max(static_cast<float>(now.Texture->Width()) / du,
                                            static_cast<float>(now.Texture->Height()) / dv);
            r += 8.0f * std::max(perPixel, 1.0f) + 4.0f;
        }
        if (now.Name != then.Name || !ReadBox(now, then, r, b)) return pcWhole;
        if (b[2] <= b[0] || b[3] <= b[1]) continue;
        uv[0] = std::min(uv[0], b[0]), uv[1] = std::min(uv[1], b[1]);
        uv[2] = std::max(uv[2], b[2]), uv[3] = std::max(uv[3], b[3]);
    }
    FWhy = "";
    // Still inverted when no map changed, so the target already holds the result.
    if (uv[2] <= uv[0] || uv[3] <= uv[1]) return pcNone;
    // Two pixels more: rasterisation rounding, and the 2 x 2 pixel groups derivatives are taken over.
    FWhy = "the changed box does not project";
    if (!PlaneBoxOnViewport(pass.Info, *plane, uv[0], uv[1], uv[2], uv[3], 2, box)) return pcWhole;
    FWhy = "the changed box covers the target";
    if (box[2] <= 0 || box[3] <= 0) {
        FWhy = "";
        return pcNone;
    }
    // A box over the full viewport would save nothing as a partial draw.
    if (box[2] >= pass.Info.ViewportWidth && box[3] >= pass.Info.ViewportHeight) return pcWhole;
    FWhy = "";
    return pcPart;
}

// Belongs after the draw, so that the stored write counts include it and a later difference points
// to another writer. Without a Check before it, the reference becomes invalid.
void TGLPlanePassChanges::Drawn(const TGLTextureArray& targets) {
    FValid = FPendingValid;
    FPendingValid = false;
    // Swapping keeps the storage of both buffers for reuse; the next Check clears the old
    // contents.
    FKey.swap(FPendingKey);
    FReads.swap(FPendingReads);
    // The textures may be gone by the next Check, which needs only the names, serials and counts
    // from here.
    for (TRead& r : FReads)
        r.Texture = r.Twin = nullptr;
    FTargets.clear();
    for (TGLTexture* t : targets)
        FTargets.emplace_back(t ? t->Serial() : 0, t ? t->WriteCount() : 0);
}

void TGLPlanePassChanges::Forget() {
    // The pending flag falls too, so a Drawn straight after this does not bring a reference back.
    FValid = FPendingValid = false;
    FKey.clear();
    FReads.clear();
    FTargets.clear();
}

} // namespace lw
