#pragma once
// Loaders for what the program carries inside itself (GLSL programs, PNG images, text) and small
// stateless helpers over textures, material libraries and frame-buffer renderers. Main thread only.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uGLFBORenderer.h"
#include "uGLMaterial.h"
#include "uGLShader.h"
#include "uGLTexture.h"
#include "uTypes.h"

namespace lw {

class TGLContext;

// Where the loaders show what they would put in a message box. The application points it at its
// message routine; by default the text goes to stderr.
extern std::function<void(const std::string& text)> OnGLUtilsMessage;

// Resources (names are case-insensitive: "drymask.vp" finds "DryMask.vp").
std::optional<std::string_view> FindResourceNoCase(std::string_view name);
bool ResourceExists(std::string_view name);
// The class name of one of the program's errors as the error boxes show it ("Exception" for others).
const char* ErrorClassName(const std::exception& e);
// The resource's text, one entry per line; raises EResourceNotFound naming it.
std::vector<std::string> LoadStringsFromResource(std::string_view name);

// Puts the two programs into the shader (with "#define <flag>" after the #version line when the
// flag is not empty) and enables it. Raises EResourceNotFound naming a missing program; the shader
// is then left as it was.
void BindShaderResources(TGLSLShader& shader, std::string_view vertexName, std::string_view fragmentName,
                         std::string_view defineFlag = {});
// The start-up form: as BindShaderResources, but a failure is shown through OnGLUtilsMessage as
// "<error class> error raised: <message>" and the shader stays disabled. Returns success.
bool LoadShaderPrograms(TGLSLShader& shader, std::string_view vertexName, std::string_view fragmentName,
                        std::string_view defineFlag = {});

// Decodes PNG data. DrawMode is dmBlend when the PNG carries transparency (alpha channel or a
// transparent colour), dmOpaque otherwise. Raises ELumiwash for data that is not a PNG.
TPixels32 DecodePNG(std::string_view data);
// Decodes the PNG resource; raises EResourceNotFound when missing.
TPixels32 LoadBitmap32FromResource(std::string_view name);
// Decodes the PNG resource into the texture's picture (a null texture only decodes).
void LoadTextureFromResource(TGLTexture* tex, std::string_view name);
inline void LoadResourceIntoTexture(TGLTexture* tex, std::string_view name) {
    LoadTextureFromResource(tex, name);
}

// Material libraries and renderers.
TGLTexture* GetTextureByName(TGLMaterialLibrary& lib, std::string_view name);
TGLTextureArray GetTextureArray(std::initializer_list<TGLLibMaterial*> materials);
// Sum of the level 0 memory of every texture, in whole MiB (0 for null).
int GetMatLibMemoryMB(const TGLMaterialLibrary* lib);
void SetFBORendererSize(TGLFBORenderer* r, int w, int h);
inline void SetFBORendererSize(TGLFBORenderer* r, TDim2D d) {
    SetFBORendererSize(r, d.Width, d.Height);
}

// Texture set-up (a null texture where one is required raises ELumiwash "Texture is Nil").
void SetupTexture(TGLTexture* tex, int w, int h, TGLTextureFormat f);
inline void SetupTexture(TGLTexture* tex, TDim2D d, TGLTextureFormat f) {
    SetupTexture(tex, d.Width, d.Height, f);
}
void InitBlankTexture(TGLTexture* tex, int w, int h);
void SetBlankTextureSize(TGLTexture* tex, int w, int h);
inline void SetBlankTextureSize(TGLTexture* tex, TDim2D d) {
    SetBlankTextureSize(tex, d.Width, d.Height);
}
void SetTextureMinFilterLinear(TGLTexture* tex, bool linear);
void SetTextureMagFilterLinear(TGLTexture* tex, bool linear);
void SetTextureMipmapping(TGLTexture* tex, bool on);
void SetMatLibMipmapping(TGLMaterialLibrary& lib, bool on);
void RefreshTextureMipmaps(TGLTexture* tex);
void RefreshMatLibMipmaps(TGLMaterialLibrary& lib);
// Builds the texture's mipmap chain with `ctx` current (the current context when null); never raises.
void GenerateTextureMipmaps(TGLTexture* tex, TGLContext* ctx);

// Queries.
TDim2D GetTextureDim(const TGLTexture* tex);
TDim2D GetTextureDimOrZero(const TGLTexture* tex);
int GetTextureWidth(const TGLTexture* tex);
int GetTextureHeight(const TGLTexture* tex);
float GetTextureAspect(const TGLTexture* tex);
TMyRect GetTextureRect(const TGLTexture* tex);

// Content.
void SetTextureBitmap32(TGLTexture* tex, const TPixels32& bmp);
inline void CopyBitmap32ToTexture(const TPixels32& bmp, TGLTexture* tex) {
    SetTextureBitmap32(tex, bmp);
}
// The texture's image as 32-bit pixels (its picture, or a read-back of a blank image).
void TextureToBitmap32(TGLTexture* tex, TPixels32& bmp);
// A picture texture gets a new w x h picture filled with `pixel` (0xAARRGGBB); nothing for a null
// texture or one holding a blank image.
void FillTextureImage(TGLTexture* tex, uint32_t pixel, int w, int h);
// Loads a PNG, JPEG or BMP file into the texture's picture. A missing file is reported through
// OnGLUtilsMessage as "File %s not found. ..." and gives false; the texture is left as it was.
bool LoadTextureFromFile(TGLTexture* tex, const std::filesystem::path& file);

// The open-file dialog's filter of the texture loaders.
inline constexpr const char* TextureFileFilter =
    "Image Files (*.bmp;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png";
// Lets the user pick an image file (through the prompter) and loads it into the texture's picture.
// False when the dialog is cancelled, or when loading fails: then a message box shows "Error
// loading image: <message>". The texture is left as it was whenever the result is false.
bool LoadTextureWithDialog(TGLTexture* tex);

// The state of a "Load"/"Clear" button over a texture: Tag 1 while a picture is loaded.
struct TTextureLoadButton {
    int Tag = 0;
    std::string Caption = "Load";
};
// A press of that button. Tag 1: the texture becomes one transparent mid-grey pixel, tag 0, caption
// "Load", result 1. Tag 0: LoadTextureWithDialog; -1 (button unchanged) when it fails, otherwise
// tag 1, caption "Clear", result 0.
int ToggleTextureLoadButton(TGLTexture* tex, TTextureLoadButton& button);

// Pictures in main memory. TBitmap32 is the 32-bit picture the texture helpers take.
using TBitmap32 = TPixels32;

// The longest side a decoder accepts: the current GL context's maximum texture size, or
// kMaxImageSideWithoutGL when no context is current. Decoders check it (and a pixel-count limit)
// before they take any memory for the picture.
inline constexpr int32_t kMaxImageSideWithoutGL = 16384;
int32_t MaxImageSide();

// Decoders (each raises ELumiwash with the reason for data it cannot read, among them a picture
// larger than MaxImageSide and data that ends before the picture does). DecodeImage picks the
// decoder by the data's signature (PNG, JPEG, BMP). JPEG and BMP pictures are opaque (dmOpaque)
// except a 32-bit BMP with an alpha mask.
TPixels32 DecodeJPEG(std::string_view data);
TPixels32 DecodeBMP(std::string_view data);
TPixels32 DecodeImage(std::string_view data);
// Reads and decodes an image file; raises ELumiwash when it cannot be read or decoded.
TPixels32 LoadImageFile(const std::filesystem::path& file);

// PNG encoding of a 32-bit picture with its alpha. Progress receives the percentage done (0..100)
// as rows are written.
using TPNGProgressEvent = std::function<void(float percent)>;
std::string EncodePNG(const TBitmap32& bmp, const TPNGProgressEvent& progress = {});
// Encodes the bitmap and writes the file (atomically: a failure leaves an existing file as it was).
// False when anything fails.
bool SaveBitmap32AsPNG(const TBitmap32& bmp, const std::filesystem::path& file,
                       const TPNGProgressEvent& progress = {});
// JPEG at quality 1..100 (clamped); alpha is dropped. Raises ELumiwash when encoding fails.
std::string EncodeJPEG(const TBitmap32& bmp, int quality);
bool SaveBitmap32AsJPEG(const TBitmap32& bmp, const std::filesystem::path& file, int quality);
// Resamples the bitmap in place to w x h with a bilinear filter (pixel centres aligned, edges
// clamped). A size below 1 gives an empty bitmap.
void ResizeBitmap32(TBitmap32& bmp, int w, int h);

// Scene-object colour helpers.
class TGLHUDSprite;
class TGLBaseSceneObject;
// |x - centre x| < width / 2 and |y - centre y| < height / 2 (strict).
bool IsPointInSprite(const TGLHUDSprite& sprite, float x, float y);
// The sprite becomes w x h with its centre at (w / 2, h / 2): it covers (0, 0)-(w, h).
void FitSpriteToSize(TGLHUDSprite& sprite, float w, float h);
// The material's front diffuse colour becomes the Windows colour ($00BBGGRR), opaque.
void SetLibMaterialColor(TGLLibMaterial& mat, int32_t winColor);
// Moves the ring's material front emission toward the colour (toward opaque black when useColor is
// false): each channel c + (target - c) x 2t. Nothing when the ring has no material.
void BlendAnnulusColor(TGLBaseSceneObject& ring, float t, bool useColor, const TVector4f& color);
// Moves the disc's material front diffuse toward colorA while FloatMod(time, period) > period / 2,
// else toward colorB: c + (target - c) x 2t. Nothing when the disc has no material.
void BlinkDiskColor(TGLBaseSceneObject& disc, float t, float time, float period, const TVector4f& colorA,
                    const TVector4f& colorB);

} // namespace lw
