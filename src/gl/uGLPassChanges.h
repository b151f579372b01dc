#pragma once
// What a pass that draws one textured plane through a camera into its targets must draw again since
// its last render: nothing, a box of its targets, or all of it. The pass's key is everything it draws
// with (target size and textures, camera, the plane and its material, the program and every value the
// program is handed); the maps the plane shows (read at its texture coordinates) are followed by the
// rectangles their writes covered, ping-pong twins included. Anything not known exactly is a whole
// render. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uGLFBORenderer.h"
#include "uGLScene.h"
#include "uGLTexture.h"

namespace lw {

class TGLSLShader;
class TGLLibMaterial;

// Appends what a texture draws with to a key: the object, its size, format and sampling, and with
// counts its write count too.
void PutTextureState(std::vector<uint8_t>& key, TGLTexture& t, bool counts = true);
template <class T> void PutKey(std::vector<uint8_t>& key, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    key.insert(key.end(), p, p + sizeof v);
}
void PutKeyBytes(std::vector<uint8_t>& key, const void* bytes, std::size_t n);

// The pixels (x, y, w, h) of a viewport that a plane's texture box (u0, v0) .. (u1, v1) covers, grown
// by pad pixels and clipped to the viewport. The plane's quad runs from texture (0, 0) at
// (-Width / 2, -Height / 2) to (1, 1). False when the box does not project (behind the camera).
bool PlaneBoxOnViewport(const TGLRenderInfo& ri, const TGLPlane& plane, float u0, float v0, float u1, float v1,
                        int pad, int out[4]);

// A map as a reader met it: the texture object and its write count, and its ping-pong twin's.
struct TMapRead {
    uint64_t Serial = 0, Count = 0, TwinSerial = 0, TwinCount = 0;
    bool operator==(const TMapRead&) const = default;
};
TMapRead MapRead(const TGLTexture& t, const TGLTexture* twin);
// Where the map read now (t, with its twin) may differ from the one met then: the same texture, its
// own writes since; its twin read in its place, the writes to both since (where the two differ, one
// of them was written since). False: unknown (another texture, or writes that were not rectangles).
bool MapChangedSince(const TGLTexture& t, const TGLTexture* twin, const TMapRead& then, TMyRect& box);

// Nothing of a group without geometry (dummies, cameras, hidden objects) is drawn.
bool DrawsNothing(TGLBaseSceneObject& o);
// The one plane a subtree draws (the root itself, or under groups), or nullptr when it draws
// anything else as well.
TGLPlane* OnlyPlaneDrawn(TGLBaseSceneObject& root);

class TGLPlanePassChanges {
public:
    enum TKind { pcWhole, pcPart, pcNone };
    struct TPass {
        TGLBaseSceneObject* Root = nullptr; // draws one plane only, or the pass is drawn whole
        bool PlaneAlone = false;            // Root is the plane, drawn without what hangs under it
        TGLLibMaterial* Material = nullptr; // the plane's material as the pass draws it
        TGLSLShader* Shader = nullptr;      // the program the pass draws the plane with
        TGLRenderInfo Info;                 // the camera at the targets' size
        TGLTextureArray Targets;
        std::vector<uint8_t> Extra;         // the rest of the pass's own state (clear colour, layer ...)
    };
    // True when t is one of the maps the plane shows at its texture coordinates; twin: its ping-pong
    // twin (nullptr when it has none).
    std::function<bool(TGLTexture& t, TGLTexture*& twin)> PlaneMap;
    // Texels around a written texel of a plane map that the program reads to draw a pixel; below 0
    // (unknown, or a program that reads far): every change draws the whole pass. A map read through
    // mipmaps reaches further, by its texels per pixel on the target.
    std::function<int(TGLSLShader&)> Reach;

    // Whether the pass must draw, and where (box, in target pixels, for pcPart). The program is
    // applied once with a recorder to learn what it reads: call it where the pass would apply it.
    TKind Check(const TPass& pass, int box[4]);
    // The pass drew (whole, or in the box): what it read is now what the next check compares with.
    void Drawn(const TGLTextureArray& targets);
    // The next check draws whole.
    void Forget();
    // Why the last check answered whole ("" otherwise).
    const char* WhyWhole() const { return FWhy; }

private:
    struct TRead {
        std::string Name;
        TGLTexture* Texture = nullptr; // only while checking
        TGLTexture* Twin = nullptr;    // only while checking
        TMapRead Met;
    };
    bool ReadBox(const TRead& now, const TRead& then, float reach, float uv[4]) const;

    std::vector<uint8_t> FKey, FPendingKey;
    std::vector<TRead> FReads, FPendingReads;
    std::vector<std::pair<uint64_t, uint64_t>> FTargets; // serial and write count after the last draw
    bool FValid = false, FPendingValid = false;
    const char* FWhy = "";
};

} // namespace lw
