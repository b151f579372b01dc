#pragma once
// A ping-pong pair of material libraries: render passes read the ping copy of a map and write the
// pong copy, then the roles swap. Wraps one library (slot 0, owned by its owner) and creates a twin
// with the same materials (slot 1, owned here). Whole-set flips re-point the registered writers
// (FBO renderers) and readers (scene objects); per-texture flip records swap one map's copies for
// PingTex/PongTex lookups only. All GPU work goes through TexOp. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLScene.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uSimBase.h"
#include "uTypes.h"

namespace lw {

class TGLMatLibPingPong {
public:
    explicit TGLMatLibPingPong(TGLMaterialLibrary& matLib);
    ~TGLMatLibPingPong();
    TGLMatLibPingPong(const TGLMatLibPingPong&) = delete;
    TGLMatLibPingPong& operator=(const TGLMatLibPingPong&) = delete;

    TGLMaterialLibrary* RawPing() const { return FLibs[FPingIndex]; }
    TGLMaterialLibrary* RawPong() const { return FLibs[FPongIndex]; }
    int TextureCount() const { return RawPing()->Count(); }
    int PingIndex() const { return FPingIndex; }
    int PongIndex() const { return FPongIndex; }
    bool FlippingEnabled() const { return FFlippingEnabled; }
    void SetFlippingEnabled(bool on) { FFlippingEnabled = on; }

    int IndexOf(std::string_view texName) const;
    TGLTexture* PingTex(int i) const { return &PingMat(i)->Texture; }
    TGLTexture* PongTex(int i) const { return &PongMat(i)->Texture; }
    TGLLibMaterial* PingMat(int i) const;
    TGLLibMaterial* PongMat(int i) const;
    bool IsFlipped(int i) const { return FFlippedRecords.at(Checked(i)); }
    // How often texture i's two copies have swapped roles (whole-set and per-texture flips): a pass
    // that keeps track of where pong still matches ping learns from it that someone else flipped.
    uint64_t FlipCount(int i) const { return FFlipCounts.at(Checked(i)); }
    TDim2D GetDim() const { return {FWidth, FHeight}; }
    bool GetBlanks(int i) const { return FBlanks.at(Checked(i)); }
    void GetPongTextures(TGLTextureArray& out) const;
    // Actual size of PingTex(0) (may differ from GetDim after a crop/expand).
    int Width() const;
    int Height() const;

    void RegisterFBORender(TGLFBORenderer* r);
    void RegisterGLObject(TGLBaseSceneObject* obj);
    void ClearRegisteredFBORenderList();

    void Flip();
    void Flip(int texIndex);
    void Flip(std::string_view texName) { Flip(IndexOf(texName)); }

    void CopyPingToPong();
    void CopyPingToPong(int i);
    void CopyPingToPong(std::string_view n) { CopyPingToPong(IndexOf(n)); }
    void CopyPongToPing();
    void CopyPongToPing(int i);
    void CopyPongToPing(std::string_view n) { CopyPongToPing(IndexOf(n)); }
    // Rectangle copies. Like the whole copies they follow the texture's flip record: a copy from the
    // raw ping would bring back a state the texture's last flip left behind.
    void CopyPingToPong(int i, const TMyRect& r);
    void CopyPingToPong(std::string_view n, const TMyRect& r) { CopyPingToPong(IndexOf(n), r); }
    void CopyPongToPing(int i, const TMyRect& r);
    void CopyPongToPing(std::string_view n, const TMyRect& r) { CopyPongToPing(IndexOf(n), r); }
    void CopyRawPingToPong();
    void CopyRawPingToPong(int i);
    void CopyRawPingToPong(std::string_view n) { CopyRawPingToPong(IndexOf(n)); }
    void CopyRawPongToPing();
    void CopyRawPongToPing(int i);
    void CopyRawPongToPing(std::string_view n) { CopyRawPongToPing(IndexOf(n)); }

    void ClearTexture(int i, glm::vec4 color = glm::vec4(0.0f), glm::vec4 mask = glm::vec4(1.0f));
    void ClearTexture(std::string_view n, glm::vec4 color = glm::vec4(0.0f), glm::vec4 mask = glm::vec4(1.0f)) {
        ClearTexture(IndexOf(n), color, mask);
    }
    void ClearAllTextures(glm::vec4 color = glm::vec4(0.0f));

    void HorizontalFlip(int i);
    void FlipHorizontal();
    void FlipVertical(int i);
    void FlipVertical();

    void TranslateBegin();
    void TranslateBegin(int i);
    void TranslateBegin(std::string_view n) { TranslateBegin(IndexOf(n)); }
    // delta: total offset since TranslateBegin, in texture coordinates.
    void Translate(glm::vec2 delta);
    void Translate(glm::vec2 delta, int i, glm::vec4 clear);
    void Translate(glm::vec2 delta, std::string_view n, glm::vec4 clear) { Translate(delta, IndexOf(n), clear); }
    void TranslateEnd();

    void CropExpand(int dLeft, int dTop, int dRight, int dBottom, glm::vec4 border = glm::vec4(0.0f));
    void CropExpand(const TMargin4i& d, glm::vec4 border = glm::vec4(0.0f)) {
        CropExpand(d.Left, d.Top, d.Right, d.Bottom, border);
    }
    void CropExpand(std::string_view texName, int dLeft, int dTop, int dRight, int dBottom,
                    glm::vec4 border = glm::vec4(0.0f));
    void CropExpand(std::string_view texName, const TMargin4i& d, glm::vec4 border = glm::vec4(0.0f)) {
        CropExpand(texName, d.Left, d.Top, d.Right, d.Bottom, border);
    }

    void SetSizeAndFormat(int w, int h, TGLTextureFormat f, int texIndex);
    void SetSizeAndFormat(TDim2D d, TGLTextureFormat f, int texIndex) { SetSizeAndFormat(d.Width, d.Height, f, texIndex); }
    void SetSizeAndFormat(int w, int h, TGLTextureFormat f);
    void SetSizeAndFormat(TDim2D d, TGLTextureFormat f) { SetSizeAndFormat(d.Width, d.Height, f); }
    void ConvertToFormat(std::string_view texName, TGLTextureFormat f);

    void SetMipMap(int i, bool on);
    void SetMipMap(std::string_view n, bool on) { SetMipMap(IndexOf(n), on); }
    void SetMipMap(bool on);
    bool UseMipMap() const { return FUseMipMap; }
    void SetUseMipMap(bool on);
    bool WrapAround() const;
    void SetWrapAround(bool on);
    void SetShader(TGLSLShader* shader);
    void PrintFlipState() const;

private:
    size_t Checked(int i) const;
    void RetargetRegistered();
    void ResizeRegisteredFBOs(int w, int h);
    TGLTexture& RawTex(int slot, int i) const { return (*FLibs[slot])[i].Texture; }

    int FWidth = 0;
    int FHeight = 0;
    TGLMaterialLibrary* FLibs[2] = {nullptr, nullptr};
    std::unique_ptr<TGLMaterialLibrary> FTwin;
    std::vector<TGLFBORenderer*> FFBORenderers;
    std::vector<TGLBaseSceneObject*> FGLObjects;
    int FPingIndex = 0;
    int FPongIndex = 1;
    std::vector<bool> FFlippedRecords;
    std::vector<uint64_t> FFlipCounts;
    bool FFlippingEnabled = true;
    bool FUseMipMap = false;
    std::vector<bool> FBlanks;
    int FTransTexIndex = -1;
};

// Lines the library sends to the debugger output ("Flipping Disabled", flip states, timings).
extern std::function<void(const std::string& text)> OnPingPongDebugOutput;

} // namespace lw
