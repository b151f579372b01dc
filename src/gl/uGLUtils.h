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

// A program's text by name: the file of that name in folder when there is one, else the embedded
// resource (EResourceNotFound when neither exists).
std::string ShaderSourceText(std::string_view name, const std::filesystem::path& folder);
// Reads the shader's two programs again (by its VertexName and FragmentName, through
// ShaderSourceText, includes from the same place) and compiles them into a trial program: a compile
// or link error raises EGLShaderError and leaves the shader as it was; otherwise the shader takes
// the new texts (compiled at its next use). Needs the GL context current.
void ReloadShaderPrograms(TGLSLShader& shader, const std::filesystem::path& folder, std::string_view defineFlag = {});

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
