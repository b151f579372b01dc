/*
 * Puts embedded or on-disk content into shaders and textures, and wraps common texture, material
 * and sprite changes in free functions. Names are looked up through FindResourceNoCase, and
 * GetResourceNoCase turns a miss into EResourceNotFound; LoadShaderPrograms and
 * LoadTextureFromFile turn such errors into a message and a false result. Shader text is fetched
 * and its includes expanded before the shader is changed, and BindShaderResources records the
 * names that ReloadShaderPrograms needs later. Texture helpers either raise on a null texture
 * through RequireTexture, or do nothing or give zero. The state shared here is the
 * OnGLUtilsMessage handler.
 */
#include <epoxy/gl.h>

#include "uGLUtils.h"

#include <cmath>
#include <cstring>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "uErrors.h"
#include "uGLContext.h"
#include "uGLErrors.h"
#include "uGLScene.h"
#include "uImageCodecs.h"
#include "uIniFileIO.h"
#include "uResources.h"
#include "uUtilsColor.h"
#include "uUtilsMath.h"

namespace lw {

// Replaceable at run time. The callers below test it first, because calling an empty std::function
// throws; with an empty handler the message is dropped.
std::function<void(const std::string& text)> OnGLUtilsMessage = [](const std::string& text) {
    std::cerr << text << '\n';
};

namespace {
// Byte-wise comparison; the casts to unsigned char are needed because std::tolower is undefined
// for negative char values.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view GetResourceNoCase(std::string_view name) {
    if (auto r = FindResourceNoCase(name)) return *r;
    throw EResourceNotFound(std::string(name));
}

void RequireTexture(const TGLTexture* tex) {
    if (!tex) throw ELumiwash("Texture is Nil");
}
} // namespace

const char* ErrorClassName(const std::exception& e) {
    // The first match wins, so a class must be tested before any class it derives from, or it
    // would be reported under its base's name.
    if (dynamic_cast<const EResourceNotFound*>(&e)) return "EResourceNotFound";
    if (dynamic_cast<const EGLShaderError*>(&e)) return "EGLShaderError";
    if (dynamic_cast<const EGLError*>(&e)) return "EGLError";
    if (dynamic_cast<const ELumiwash*>(&e)) return "ELumiwash";
    return "Exception";
}

std::optional<std::string_view> FindResourceNoCase(std::string_view name) {
    // The exact spelling is tried first, so it wins over a name differing only in case and the
    // scan of all names runs only after a miss.
    if (auto r = FindResource(name)) return r;
    for (std::string_view n : ResourceNames())
        if (EqualNoCase(n, name)) return FindResource(n);
    return std::nullopt;
}

bool ResourceExists(std::string_view name) {
    return FindResourceNoCase(name).has_value();
}

// Splits at line feeds. "a\r\n\nb\n" gives "a", "" and "b": blank lines are kept, a final line
// feed adds no extra entry, and an empty text gives no lines.
std::vector<std::string> LoadStringsFromResource(std::string_view name) {
    std::string_view text = GetResourceNoCase(name);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t eol = text.find('\n', start);
        std::size_t end = eol == std::string_view::npos ? text.size() : eol;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (eol == std::string_view::npos) break;
        start = eol + 1;
    }
    return lines;
}

namespace {
// Replaces each line `#include "Name"` by the text Source gives for Name (one level; shared GLSL
// functions live in their own resources). The embedded resources by default, which raise
// EResourceNotFound for a missing one.
std::string ExpandShaderIncludes(std::string_view text,
                                 const std::function<std::string(std::string_view)>& Source = {}) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line.substr(first).starts_with("#include \"")) {
            // 10 is the length of the directive up to and including its opening quote. With no
            // closing quote, q is npos and the rest of the line becomes the name.
            std::string_view rest = line.substr(first + 10);
            const size_t q = rest.find('"');
            if (Source)
                out += Source(rest.substr(0, q));
            else
                out += GetResourceNoCase(rest.substr(0, q));
        } else {
            out += line;
        }
        // The line feed is put back only where the input had one, so a last line without one stays
        // that way. The inserted text goes straight to the output and is not scanned for further
        // includes.
        if (end < text.size()) out += '\n';
        pos = end + 1;
    }
    return out;
}
} // namespace

void BindShaderResources(TGLSLShader& shader, std::string_view vertexName, std::string_view fragmentName,
                         std::string_view defineFlag) {
    // Fetch both first, so a missing program leaves the shader untouched.
    const std::string vp = ExpandShaderIncludes(GetResourceNoCase(vertexName));
    const std::string fp = ExpandShaderIncludes(GetResourceNoCase(fragmentName));
    shader.SetVertexProgram(InsertDefineLine(vp, defineFlag));
    shader.SetFragmentProgram(InsertDefineLine(fp, defineFlag));
    // ReloadShaderPrograms finds the texts again by these names and does nothing while either is
    // empty.
    shader.VertexName = std::string(vertexName);
    shader.FragmentName = std::string(fragmentName);
    shader.Enabled = true;
}

std::string ShaderSourceText(std::string_view name, const std::filesystem::path& folder) {
    std::error_code ec;
    const std::filesystem::path file = folder / std::string(name);
    // An empty folder would make the path relative to the working directory, so it goes straight
    // to the embedded resource. The error_code overload makes a failed file query count as "no
    // such file" instead of throwing.
    if (!folder.empty() && std::filesystem::is_regular_file(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad()) return text;
    }
    return std::string(GetResourceNoCase(name));
}

void ReloadShaderPrograms(TGLSLShader& shader, const std::filesystem::path& folder, std::string_view defineFlag) {
    if (shader.VertexName.empty() || shader.FragmentName.empty()) return;
    // The same source serves the programs and their includes, so a shared function edited in the
    // folder is picked up as well. The define flag is not remembered by the shader, so the caller
    // must pass it again to get the same variant.
    const auto source = [&folder](std::string_view n) { return ShaderSourceText(n, folder); };
    const std::string vp = InsertDefineLine(ExpandShaderIncludes(source(shader.VertexName), source), defineFlag);
    const std::string fp = InsertDefineLine(ExpandShaderIncludes(source(shader.FragmentName), source), defineFlag);
    // A trial program first: an error leaves the shader's own program in use.
    TGLSLShader trial;
    trial.SetName(shader.Name());
    trial.VertexName = shader.VertexName;
    trial.FragmentName = shader.FragmentName;
    trial.SetVertexProgram(vp);
    trial.SetFragmentProgram(fp);
    // Must come before the two setters below: when it throws, they are never reached.
    trial.Compile();
    shader.SetVertexProgram(vp);
    shader.SetFragmentProgram(fp);
}

bool LoadShaderPrograms(TGLSLShader& shader, std::string_view vertexName, std::string_view fragmentName,
                        std::string_view defineFlag) {
    try {
        // Enabled is set last in there, so a missing resource leaves the shader's flag as it was.
        BindShaderResources(shader, vertexName, fragmentName, defineFlag);
        return true;
    } catch (const std::exception& e) {
        if (OnGLUtilsMessage) OnGLUtilsMessage(std::string(ErrorClassName(e)) + " error raised: " + e.what());
        return false;
    }
}


TPixels32 LoadBitmap32FromResource(std::string_view name) {
    return DecodePNG(GetResourceNoCase(name));
}

void LoadTextureFromResource(TGLTexture* tex, std::string_view name) {
    // Decoded before the null test, so a missing or damaged resource raises even without a
    // texture.
    TPixels32 p = LoadBitmap32FromResource(name);
    if (tex) tex->SetPicture(std::move(p));
}

TGLTexture* GetTextureByName(TGLMaterialLibrary& lib, std::string_view name) {
    TGLLibMaterial* m = lib.Find(name);
    // Points into the library's own material, so it must not be used after that material is gone.
    return m ? &m->Texture : nullptr;
}

// A null material keeps its place as a null entry, so positions in the result match the argument
// list.
TGLTextureArray GetTextureArray(std::initializer_list<TGLLibMaterial*> materials) {
    TGLTextureArray a;
    for (TGLLibMaterial* m : materials)
        a.push_back(m ? &m->Texture : nullptr);
    return a;
}

int GetMatLibMemoryMB(const TGLMaterialLibrary* lib) {
    if (!lib) return 0;
    // Rounds down: 3,000,000 bytes give 2, and anything under 1,048,576 bytes gives 0.
    return static_cast<int>(lib->MemoryBytes() / 1048576u);
}

void SetFBORendererSize(TGLFBORenderer* r, int w, int h) {
    if (!r) return;
    r->Width = w;
    r->Height = h;
}

void SetupTexture(TGLTexture* tex, int w, int h, TGLTextureFormat f) {
    RequireTexture(tex);
    tex->SetFormat(f); // only when it differs
    InitBlankTexture(tex, w, h);
}

void InitBlankTexture(TGLTexture* tex, int w, int h) {
    RequireTexture(tex);
    // A mipmapping filter would need a full chain of levels, which a newly sized blank image
    // lacks; OpenGL treats such a texture as incomplete.
    tex->SetMinFilter(miLinear);
    SetBlankTextureSize(tex, w, h);
}

void SetBlankTextureSize(TGLTexture* tex, int w, int h) {
    RequireTexture(tex);
    tex->SetBlankSize(w, h);
}

void SetTextureMinFilterLinear(TGLTexture* tex, bool linear) {
    RequireTexture(tex);
    tex->SetMinFilter(linear ? miLinear : miNearest);
}

void SetTextureMagFilterLinear(TGLTexture* tex, bool linear) {
    RequireTexture(tex);
    tex->SetMagFilter(linear ? maLinear : maNearest);
}

// Switching off selects miLinear, so an earlier miNearest is not restored.
void SetTextureMipmapping(TGLTexture* tex, bool on) {
    RequireTexture(tex);
    tex->SetMinFilter(on ? miLinearMipmapLinear : miLinear);
}

void SetMatLibMipmapping(TGLMaterialLibrary& lib, bool on) {
    for (int i = 0; i < lib.Count(); ++i)
        SetTextureMipmapping(&lib[i].Texture, on);
}

// Ends with mipmapping on, even for a texture that had it off before.
void RefreshTextureMipmaps(TGLTexture* tex) {
    SetTextureMipmapping(tex, false);
    SetTextureMipmapping(tex, true);
}

void RefreshMatLibMipmaps(TGLMaterialLibrary& lib) {
    for (int i = 0; i < lib.Count(); ++i)
        RefreshTextureMipmaps(&lib[i].Texture);
}

void GenerateTextureMipmaps(TGLTexture* tex, TGLContext* ctx) {
    try {
        if (!tex) return;
        // Created inside the try block, so a failure to make the context current is swallowed too.
        // A null texture returns before the context is touched.
        TGLContextGuard guard(ctx);
        tex->GenerateMipmaps();
    } catch (...) {
        // Mipmaps are a display nicety; a failure here must not stop the caller.
    }
}

TDim2D GetTextureDim(const TGLTexture* tex) {
    RequireTexture(tex);
    return tex->Dim();
}

TDim2D GetTextureDimOrZero(const TGLTexture* tex) {
    return tex ? tex->Dim() : TDim2D{};
}
int GetTextureWidth(const TGLTexture* tex) {
    return tex ? tex->Width() : 0;
}
int GetTextureHeight(const TGLTexture* tex) {
    return tex ? tex->Height() : 0;
}

float GetTextureAspect(const TGLTexture* tex) {
    RequireTexture(tex);
    if (tex->Height() == 0) throw ELumiwash("Texture aspect of a texture 0 texels high");
    // The casts come before the division: 1920 x 1080 gives about 1.78, where integer division
    // would give 1.
    return static_cast<float>(tex->Width()) / static_cast<float>(tex->Height());
}

TMyRect GetTextureRect(const TGLTexture* tex) {
    RequireTexture(tex);
    return TMyRect{0, 0, tex->Width(), tex->Height()};
}

void SetTextureBitmap32(TGLTexture* tex, const TPixels32& bmp) {
    if (!tex) return;
    tex->SetPicture(bmp);
}

void TextureToBitmap32(TGLTexture* tex, TPixels32& bmp) {
    if (!tex) return;
    // A stored picture is copied directly; ToPixels32 is used only when there is none. A null
    // texture leaves bmp unchanged.
    if (const TPixels32* p = tex->Picture())
        bmp = *p;
    else
        bmp = tex->ToPixels32();
}

void FillTextureImage(TGLTexture* tex, uint32_t pixel, int w, int h) {
    if (!tex || tex->ImageKind() != ikPicture) return;
    TPixels32 p;
    p.SetSize(w, h, pixel);
    // The fill pixel may be translucent, so the picture is marked for blending, as DecodePNG does
    // for images with alpha.
    p.DrawMode = dmBlend;
    tex->SetPicture(std::move(p));
}

bool LoadTextureFromFile(TGLTexture* tex, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::string msg =
            "File " + file.string() +
            " not found. Program may not function properly. Please reinstall this app to fix the issue.";
        if (OnGLUtilsMessage) OnGLUtilsMessage(msg);
        return false;
    }
    try {
        // Decoded into a local first, so a damaged file leaves the texture's old picture in place.
        // With a null texture the file is still decoded and success returned.
        TPixels32 p = LoadImageFile(file);
        if (tex) tex->SetPicture(std::move(p));
        return true;
    } catch (const std::exception& e) {
        if (OnGLUtilsMessage) OnGLUtilsMessage(std::string("Error loading image: ") + e.what());
        return false;
    }
}


// ---- Scene-object colours and sprites ------------------------------------------------------------

bool IsPointInSprite(const TGLHUDSprite& sprite, float x, float y) {
    // Calls the overload taking a centre and a size, not this function again.
    return IsPointInSprite(TVector2f(sprite.Position.x, sprite.Position.y),
                           TVector2f(sprite.Width, sprite.Height), x, y);
}

void FitSpriteToSize(TGLHUDSprite& sprite, float w, float h) {
    sprite.Width = w;
    sprite.Height = h;
    // Position is the sprite's centre: 800 x 600 puts it at (400, 300).
    sprite.Position.x = w / 2;
    sprite.Position.y = h / 2;
}

void SetLibMaterialColor(TGLLibMaterial& mat, int32_t winColor) {
    mat.FrontDiffuse = ColorToVector4f(winColor);
}

void BlendAnnulusColor(TGLBaseSceneObject& ring, float t, bool useColor, const TVector4f& color) {
    // Changes the resolved material itself, so other objects resolving to the same one change too.
    // Each call starts from the current colour: at t = 0.25 a channel of 0.2 heading for 1 becomes
    // 0.6.
    if (TGLLibMaterial* m = ring.Material.Resolve())
        m->FrontEmission = BlendTowardColor(m->FrontEmission, AnnulusTargetColor(useColor, color), t);
}

void BlinkDiskColor(TGLBaseSceneObject& disc, float t, float time, float period, const TVector4f& colorA,
                    const TVector4f& colorB) {
    // With a period of 2, time 0.5 heads for colorB and time 1.5 for colorA.
    if (TGLLibMaterial* m = disc.Material.Resolve())
        m->FrontDiffuse =
            BlendTowardColor(m->FrontDiffuse, BlinkTargetColor(time, period, colorA, colorB), t);
}

} // namespace lw
