/*
 * Keeps two matching texture libraries so that a pass can read one side (ping) while drawing into
 * the other (pong). Two indices choose the raw ping and pong library for the whole set, and a
 * record per texture can swap the roles of that texture alone. Registered renderers are pointed at
 * raw pong and scene objects at raw ping, and a whole flip retargets them. Operations that edit or
 * resize textures bring both sides along, so a later flip shows the same result.
 */
#include "GLMatLibPingPong.h"

#include <utility>

#include "uErrors.h"
#include "uGLUtils.h"

namespace lw {

std::function<void(const std::string& text)> OnPingPongDebugOutput;

namespace {
void DebugOut(const std::string& text) {
    if (OnPingPongDebugOutput) OnPingPongDebugOutput(text);
}

TTextureOp& Op() {
    if (!TexOp) throw ELumiwash("Texture operations are not initialised");
    return *TexOp;
}
} // namespace

// The caller's library is kept by pointer and must outlive this object; only the twin is owned.
// The flip records are sized here from the library's count, and Checked tests indices against that
// size.
TGLMatLibPingPong::TGLMatLibPingPong(TGLMaterialLibrary& matLib) {
    FLibs[0] = &matLib;
    FTwin = std::make_unique<TGLMaterialLibrary>(matLib.Name() + "_");
    FTwin->AssignMaterialsFrom(matLib);
    FLibs[1] = FTwin.get();
    FFlippedRecords.assign(static_cast<size_t>(matLib.Count()), false);
    FBlanks.assign(static_cast<size_t>(matLib.Count()), false);
    FFlipCounts.assign(static_cast<size_t>(matLib.Count()), 0);
}

TGLMatLibPingPong::~TGLMatLibPingPong() = default;

size_t TGLMatLibPingPong::Checked(int i) const {
    if (i < 0 || i >= static_cast<int>(FFlippedRecords.size()))
        throw ELumiwash("Ping-pong texture index " + std::to_string(i) + " out of range in " + FLibs[0]->Name());
    return static_cast<size_t>(i);
}

// One lookup serves both sides, since the twin took its materials from the same library.
int TGLMatLibPingPong::IndexOf(std::string_view texName) const { return RawPing()->IndexOf(texName); }

// A set record reverses the raw choice. After one whole flip and one flip of texture 2, PingMat(2)
// comes from the same library as at the start, while the other textures have changed sides.
TGLLibMaterial* TGLMatLibPingPong::PingMat(int i) const {
    size_t k = Checked(i);
    return &(*(FFlippedRecords[k] ? RawPong() : RawPing()))[i];
}

TGLLibMaterial* TGLMatLibPingPong::PongMat(int i) const {
    size_t k = Checked(i);
    return &(*(FFlippedRecords[k] ? RawPing() : RawPong()))[i];
}

// Resolved per texture, so the result can mix textures of both libraries.
void TGLMatLibPingPong::GetPongTextures(TGLTextureArray& out) const {
    out.resize(static_cast<size_t>(TextureCount()));
    for (int i = 0; i < TextureCount(); ++i) out[static_cast<size_t>(i)] = PongTex(i);
}

int TGLMatLibPingPong::Width() const { return TextureCount() > 0 ? PingTex(0)->Width() : 0; }
int TGLMatLibPingPong::Height() const { return TextureCount() > 0 ? PingTex(0)->Height() : 0; }

// The pointer is kept and written to at every whole flip, so the renderer must stay alive until
// the list is cleared. Null is stored but skipped.
void TGLMatLibPingPong::RegisterFBORender(TGLFBORenderer* r) {
    FFBORenderers.push_back(r);
    if (r) r->MaterialLibrary = RawPong();
}

void TGLMatLibPingPong::RegisterGLObject(TGLBaseSceneObject* obj) {
    FGLObjects.push_back(obj);
    if (obj) obj->Material.SetLibrary(RawPing());
}

// Drops the scene objects as well as the renderers; each keeps the library it was last given.
void TGLMatLibPingPong::ClearRegisteredFBORenderList() {
    FFBORenderers.clear();
    FGLObjects.clear();
}

void TGLMatLibPingPong::RetargetRegistered() {
    for (TGLFBORenderer* r : FFBORenderers)
        if (r) r->MaterialLibrary = RawPong();
    for (TGLBaseSceneObject* o : FGLObjects)
        if (o) o->Material.SetLibrary(RawPing());
}

void TGLMatLibPingPong::Flip() {
    if (!FFlippingEnabled) {
        DebugOut("Flipping Disabled");
        return;
    }
    // The per-texture records stay as they are, so a texture flipped on its own remains opposite
    // to the rest.
    std::swap(FPingIndex, FPongIndex);
    for (uint64_t& c : FFlipCounts) ++c;
    RetargetRegistered();
}

void TGLMatLibPingPong::Flip(int texIndex) {
    // Checked before the enabled test, so a bad index throws even while flipping is disabled.
    size_t k = Checked(texIndex);
    if (!FFlippingEnabled) {
        DebugOut("Flipping Disabled");
        return;
    }
    // Registered renderers and objects are not retargeted here: they hold a whole library and do
    // not follow the flip of one texture.
    FFlippedRecords[k] = !FFlippedRecords[k];
    ++FFlipCounts[k];
}

void TGLMatLibPingPong::CopyPingToPong() {
    for (int i = 0; i < TextureCount(); ++i) CopyPingToPong(i);
}
// The destination is the first argument of CopyTexture.
void TGLMatLibPingPong::CopyPingToPong(int i) { Op().CopyTexture(*PongTex(i), *PingTex(i), false); }
void TGLMatLibPingPong::CopyPongToPing() {
    for (int i = 0; i < TextureCount(); ++i) CopyPongToPing(i);
}
void TGLMatLibPingPong::CopyPongToPing(int i) { Op().CopyTexture(*PingTex(i), *PongTex(i), false); }

void TGLMatLibPingPong::CopyPingToPong(int i, const TMyRect& r) { Op().CopyTexture(*PongTex(i), *PingTex(i), r); }
void TGLMatLibPingPong::CopyPongToPing(int i, const TMyRect& r) { Op().CopyTexture(*PingTex(i), *PongTex(i), r); }

// The raw copies ignore the per-texture records. For a texture flipped on its own, this copies in
// the opposite direction to CopyPingToPong.
void TGLMatLibPingPong::CopyRawPingToPong() {
    for (int i = 0; i < TextureCount(); ++i) CopyRawPingToPong(i);
}
void TGLMatLibPingPong::CopyRawPingToPong(int i) {
    // Called only to throw on a bad index; its result is not needed.
    Checked(i);
    Op().CopyTexture((*RawPong())[i], (*RawPing())[i], false);
}
void TGLMatLibPingPong::CopyRawPongToPing() {
    for (int i = 0; i < TextureCount(); ++i) CopyRawPongToPing(i);
}
void TGLMatLibPingPong::CopyRawPongToPing(int i) {
    Checked(i);
    Op().CopyTexture((*RawPing())[i], (*RawPong())[i], false);
}

void TGLMatLibPingPong::ClearTexture(int i, glm::vec4 color, glm::vec4 mask) {
    TGLTexture* ping = PingTex(i);
    TGLTexture* pong = PongTex(i);
    // Both sides are cleared, each call being handed the other side as well. When ping's turn
    // comes, pong has already been cleared.
    Op().ClearTexture(*pong, color, mask, ping);
    Op().ClearTexture(*ping, color, mask, pong);
}

void TGLMatLibPingPong::ClearAllTextures(glm::vec4 color) {
    for (int i = 0; i < TextureCount(); ++i) ClearTexture(i, color);
}

void TGLMatLibPingPong::HorizontalFlip(int i) {
    TTexSimpleParams p;
    p.MirrorMode = 1;
    p.Source0 = PingTex(i);
    // The mirrored image is drawn into pong because ping is its source, then copied back. Both
    // sides end up mirrored and pong's earlier content is lost.
    Op().ProcessTexture(*PongTex(i), TexOpShaders().ShTexSimple, false, p);
    CopyPongToPing(i);
}

void TGLMatLibPingPong::FlipHorizontal() {
    for (int i = 0; i < TextureCount(); ++i) HorizontalFlip(i);
}

void TGLMatLibPingPong::FlipVertical(int i) {
    TTexSimpleParams p;
    p.MirrorMode = 2;
    p.Source0 = PingTex(i);
    Op().ProcessTexture(*PongTex(i), TexOpShaders().ShTexSimple, false, p);
    CopyPongToPing(i);
}

void TGLMatLibPingPong::FlipVertical() {
    for (int i = 0; i < TextureCount(); ++i) FlipVertical(i);
}

// Pong holds the unmoved picture during a translation, and ping is overwritten with it here.
// Content that is only in ping must be copied to pong beforehand.
void TGLMatLibPingPong::TranslateBegin() {
    FTransTexIndex = -1;
    CopyPongToPing();
}

void TGLMatLibPingPong::TranslateBegin(int i) {
    // Checked before the index is stored, so a bad one leaves the current selection alone.
    Checked(i);
    FTransTexIndex = i;
    CopyPongToPing(i);
}

void TGLMatLibPingPong::Translate(glm::vec2 delta) {
    if (FTransTexIndex == -1) {
        for (int i = 0; i < TextureCount(); ++i) Translate(delta, i, glm::vec4(0.0f));
    } else {
        Translate(delta, FTransTexIndex, glm::vec4(0.0f));
    }
}

void TGLMatLibPingPong::Translate(glm::vec2 delta, int i, glm::vec4 clear) {
    TTexSimpleParams p;
    p.Shift = delta;
    p.FillColor = clear;
    // Reading from the untouched pong means shifts do not add up: a shift of 10 followed by one of
    // 15 leaves the picture 15 from its start. Pass the total since TranslateBegin, not the step.
    p.Source0 = PongTex(i);
    Op().ProcessTexture(*PingTex(i), TexOpShaders().ShTexSimple, false, p);
}

void TGLMatLibPingPong::TranslateEnd() {
    // Makes the moved picture the new pong; until then pong still has the old one.
    if (FTransTexIndex == -1) CopyPingToPong();
    else CopyPingToPong(FTransTexIndex);
    // Back to "every texture" so a later Translate without TranslateBegin(i) does not silently
    // move texture 0 alone.
    FTransTexIndex = -1;
}

void TGLMatLibPingPong::ResizeRegisteredFBOs(int w, int h) {
    for (TGLFBORenderer* r : FFBORenderers)
        if (r) r->SetSize(w, h);
}

void TGLMatLibPingPong::CropExpand(int dLeft, int dTop, int dRight, int dBottom, glm::vec4 border) {
    // Read before the loop, which changes the texture these sizes come from. A width of 100 with
    // dLeft 10 and dRight -20 gives renderers 90 wide.
    int w = Width(), h = Height();
    for (int i = 0; i < TextureCount(); ++i) {
        Op().CropExpand(*PingTex(i), dLeft, dTop, dRight, dBottom, border);
        Op().CropExpand(*PongTex(i), dLeft, dTop, dRight, dBottom, border);
    }
    ResizeRegisteredFBOs(dLeft + w + dRight, dTop + h + dBottom);
}

void TGLMatLibPingPong::CropExpand(std::string_view texName, int dLeft, int dTop, int dRight, int dBottom,
                                   glm::vec4 border) {
    int i = IndexOf(texName);
    Checked(i);
    int w = PingTex(i)->Width(), h = PingTex(i)->Height();
    Op().CropExpand(*PingTex(i), dLeft, dTop, dRight, dBottom, border);
    Op().CropExpand(*PongTex(i), dLeft, dTop, dRight, dBottom, border);
    // Every registered renderer takes the new size of this one texture, even though the others
    // keep theirs.
    ResizeRegisteredFBOs(dLeft + w + dRight, dTop + h + dBottom);
}

void TGLMatLibPingPong::SetSizeAndFormat(int w, int h, TGLTextureFormat f, int texIndex) {
    Checked(texIndex);
    FWidth = w;
    FHeight = h;
    // Goes by library slot rather than by ping and pong, so both copies are set up whatever the
    // flip state.
    for (int slot = 0; slot < 2; ++slot) SetupTexture(&RawTex(slot, texIndex), w, h, f);
    ResizeRegisteredFBOs(w, h);
}

void TGLMatLibPingPong::SetSizeAndFormat(int w, int h, TGLTextureFormat f) {
    // Refused before any texture is touched.
    if (w <= 0 || h <= 0)
        throw ELumiwash("SetSizeAndFormat with " + std::to_string(w) + " x " + std::to_string(h));
    for (int i = 0; i < FLibs[0]->Count(); ++i) SetSizeAndFormat(w, h, f, i);
}

void TGLMatLibPingPong::ConvertToFormat(std::string_view texName, TGLTextureFormat f) {
    int i = IndexOf(texName);
    Checked(i);
    TDim2D d = GetDim();
    // The order preserves the picture: pong gets the new format and takes ping's content, and only
    // then is ping set up again and filled back from pong. Pong's own earlier content is not kept.
    SetupTexture(PongTex(i), d, f);
    CopyPingToPong(i);
    SetupTexture(PingTex(i), d, f);
    CopyPongToPing(i);
}

void TGLMatLibPingPong::SetMipMap(int i, bool on) {
    Checked(i);
    SetTextureMipmapping(&RawTex(0, i), on);
    SetTextureMipmapping(&RawTex(1, i), on);
}

void TGLMatLibPingPong::SetMipMap(bool on) {
    for (int i = 0; i < TextureCount(); ++i) SetMipMap(i, on);
}

void TGLMatLibPingPong::SetUseMipMap(bool on) {
    FUseMipMap = on;
    SetMipMap(on);
}

bool TGLMatLibPingPong::WrapAround() const {
    // Texture 0 of the ping side answers for the whole set, and both axes must repeat.
    if (TextureCount() == 0) return false;
    const TGLTexture* t = PingTex(0);
    return t->WrapS() == twRepeat && t->WrapT() == twRepeat;
}

void TGLMatLibPingPong::SetWrapAround(bool on) {
    for (int slot = 0; slot < 2; ++slot) SetLibraryWrapAround(*FLibs[slot], on);
}

void TGLMatLibPingPong::SetShader(TGLSLShader* shader) {
    for (int slot = 0; slot < 2; ++slot)
        for (int i = 0; i < FLibs[slot]->Count(); ++i) (*FLibs[slot])[i].Shader = shader;
}

// Reports the per-texture records only; a whole flip does not show up here, except in which
// material's name is printed.
void TGLMatLibPingPong::PrintFlipState() const {
    for (int i = 0; i < TextureCount(); ++i)
        DebugOut(PingMat(i)->Name() + (FFlippedRecords[static_cast<size_t>(i)] ? " is flipped" : " is not flipped"));
    DebugOut("-------");
}

} // namespace lw
