/*
 * Loads the paper height field and the disorder map into their textures, from the user's folder if
 * a usable file is there and from the built-in resources otherwise. LoadPaperTextures drives it:
 * LoadOne looks for a file, ReadPaperDataFile decodes it by content, and any failure leads back to
 * the built-in picture. The loader remembers which resource each texture holds, so the same
 * built-in picture is not decoded twice. After the height field is loaded, its aspect ratio goes
 * to the simulation before the texture map is prepared.
 */
#include "uPaperTextures.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "uConsole.h"
#include "uErrors.h"
#include "uGLContext.h"
#include "uGLTexture.h"
#include "uImageCodecs.h"
#include "uIniFileIO.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uResources.h"
#include "uSimDeposition.h"
#include "uTranslate.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPaperExts[] = {"qim", "jpg", "jpeg", "jpe"};
constexpr const char* kImageExts[] = {"png", "bmp"};
constexpr const char* kDisorderMapName = "DisorderMap";

void ConsoleLine(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}

void Splash(const std::string& text) {
    if (OnSimSplashStatus) OnSimSplashStatus(text);
}

// Changes ASCII letters only, so resource names do not depend on the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LowerExt(const fs::path& p) {
    std::string e = p.extension().string();
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return e;
}

// The error_code form makes a missing or unreadable path answer false instead of throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

} // namespace

// The name is upper-cased but folder and extension are not: PaperData1 as JPEG gives
// Paper/PAPERDATA1.jpg.
std::string BuiltInPaperResourceName(const std::string& textureName, bool isJPEG) {
    return "Paper/" + Upper(textureName) + (isJPEG ? ".jpg" : ".png");
}

std::optional<TPixels32> LoadBuiltInPaperPicture(const std::string& textureName, bool isJPEG) {
    const auto data = FindResource(BuiltInPaperResourceName(textureName, isJPEG));
    if (!data) return std::nullopt;
    return isJPEG ? DecodeJPEG(*data) : DecodePNG(*data);
}

fs::path FindPaperDataFile(const fs::path& folder, const std::string& name, bool withImageFormats) {
    if (folder.empty()) return {};
    for (const char* e : kPaperExts)
        if (fs::path p = folder / (name + "." + e); IsFile(p)) return p;
    if (withImageFormats)
        for (const char* e : kImageExts)
            if (fs::path p = folder / (name + "." + e); IsFile(p)) return p;
    return {};
}

// Returns true only if the file was really moved. A failed rename is reported on the console and
// loading goes on without it.
bool MoveLegacyPaperTexture(const fs::path& folder) {
    if (folder.empty()) return false;
    const fs::path legacy = folder / "PaperTexture_1024.jpg";
    const fs::path target = folder / "PaperData1.qim";
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as an
    // existing target and is not replaced by the rename.
    if (!IsFile(legacy) || fs::exists(fs::symlink_status(target, ec))) return false;
    fs::rename(legacy, target, ec);
    if (ec) {
        ConsoleLine("Cannot move " + legacy.string() + " to " + target.string() + ": " + ec.message(), 1);
        return false;
    }
    return true;
}

// Reads width and height as little-endian 32-bit numbers, then one grey byte per pixel. An empty
// result means the data is not in this layout, so the caller can try another; a fitting but
// oversized picture throws.
std::optional<TPixels32> DecodeRawPaperData(std::string_view data) {
    if (data.size() < 8) return std::nullopt;
    auto le32 = [&](size_t at) {
        const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
        return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                    uint32_t(b[3]) << 24);
    };
    const int32_t w = le32(0), h = le32(4);
    if (w < 1 || h < 1) return std::nullopt;
    // The size must match exactly: 4 x 2 pixels need 8 + 8 = 16 bytes. The product is taken in 64
    // bits, as two large sides would overflow 32.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) + 8 != data.size()) return std::nullopt;
    if (w > MaxImageSide() || h > MaxImageSide())
        throw ELumiwash("the picture (" + std::to_string(w) + " x " + std::to_string(h) +
                        ") is larger than the largest texture (" + std::to_string(MaxImageSide()) + ")");
    TPixels32 pic;
    pic.SetSize(w, h);
    const auto* src = reinterpret_cast<const unsigned char*>(data.data() + 8);
    for (size_t i = 0; i < pic.Pixels.size(); ++i) {
        const uint32_t v = src[i];
        // Spreads the grey value over the three colour channels with full alpha: 0x80 becomes
        // 0xFF808080.
        pic.Pixels[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
    return pic;
}

TPixels32 ReadPaperDataFile(const fs::path& file, bool anyImage) {
    std::string error;
    // A picture the decoders take, stored uncompressed, with room for its headers.
    const std::size_t maxBytes = std::size_t(MaxImageSide()) * std::size_t(MaxImageSide()) * 4 + (1u << 20);
    auto bytes = ReadFileBytes(file, &error, maxBytes);
    if (!bytes) throw ELumiwash(error);
    const std::string_view data = *bytes;
    // The first bytes decide, not the extension, because a .qim file may hold a JPEG:
    // MoveLegacyPaperTexture renames one that way.
    const bool jpeg = data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xFF &&
                      static_cast<unsigned char>(data[1]) == 0xD8 && static_cast<unsigned char>(data[2]) == 0xFF;
    if (jpeg) return DecodeJPEG(data);
    // Data that does not fit the raw layout falls through to the general decoder, or to the error
    // if only paper formats are allowed.
    if (LowerExt(file) == ".qim")
        if (auto raw = DecodeRawPaperData(data)) return std::move(*raw);
    if (anyImage) return DecodeImage(data);
    throw ELumiwash("not a JPEG picture");
}

// ---- loader ----------------------------------------------------------------------------------------

TPaperTextureLoader::TPaperTextureLoader(TModPaintSim& sim) : FSim(sim) {}

// Accepts 1 to 3; any other level returns false and leaves the current level and texture name as
// they were.
bool TPaperTextureLoader::SetLevel(int level) {
    if (level < 1 || level > 3) return false;
    FLevel = level;
    FTextureName = "PaperData" + std::to_string(level);
    return true;
}

// Returns false if a file from the folder was loaded and true if it fell back to the built-in
// picture, even when that could not be loaded. The paper flag selects JPEG resources and the
// narrower list of file types.
bool TPaperTextureLoader::LoadOne(TGLTexture& tex, const fs::path& folder, const std::string& name, bool paper,
                                  fs::path& usedFile, std::string& loadedResource) {
    usedFile.clear();
    if (const fs::path file = FindPaperDataFile(folder, name, !paper); !file.empty()) {
        try {
            // The file is decoded before SetPicture is called, so a decoding error leaves the
            // texture's former picture in place.
            tex.SetPicture(ReadPaperDataFile(file, !paper));
            usedFile = file;
            // The texture no longer holds a built-in picture, so the name is cleared; otherwise a
            // later return to that resource would be skipped.
            loadedResource.clear();
            return false;
        } catch (const std::exception& e) {
            ConsoleLine("Cannot load " + file.string() + ": " + e.what() + "; the built-in picture is used.", 1);
        }
    }
    // The built-in picture, unless the texture holds it already.
    const std::string res = BuiltInPaperResourceName(name, paper);
    if (loadedResource == res && tex.Picture()) return true;
    try {
        auto pic = LoadBuiltInPaperPicture(name, paper);
        if (!pic) {
            ConsoleLine("Resource " + name + " not found.", 0);
            return true;
        }
        tex.SetPicture(std::move(*pic));
        loadedResource = res;
    } catch (const std::exception& e) {
        ConsoleLine("Resource " + name + ": " + e.what(), 1);
    }
    return true;
}

void TPaperTextureLoader::LoadPaperTextures(const fs::path& folder, int presetIndex) {
    const auto start = std::chrono::steady_clock::now();
    // Called from the panels, after Qt may have made a widget's context current.
    if (TGLContext* main = TGLContext::Main()) main->MakeCurrent();
    Splash(std::string(_("Loading Data")) + " (" + std::to_string(presetIndex) + "). ");
    MoveLegacyPaperTexture(folder);
    TGLTexture& hf = FSim.Tex("MLInput", "PaperHeightField");
    // Kept to tell a fresh load from a reused picture, so the time is reported only when the
    // built-in resource has changed.
    const std::string before = FPaperResource;
    FDefaultPaperTexture = LoadOne(hf, folder, FTextureName, true, FPaperFile, FPaperResource);
    if (FDefaultPaperTexture && !FPaperResource.empty() && FPaperResource != before) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        ConsoleLine("Loading PaperTexture took " + std::to_string(ms.count()) + " ms", 0);
    }
    TakeAspectRatio(hf);
    Splash(std::string(_("Loading Data")) + " (" + std::to_string(presetIndex) + ")..");
    PrepTextureMap();
    FDefaultDisorderMap = LoadOne(FSim.Tex("MLInput", "DisorderMap"), folder, kDisorderMapName, false,
                                  FDisorderFile, FDisorderResource);
    FLastLoadMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (Hooks.AfterLoad) Hooks.AfterLoad();
}

// An invalid level loads nothing. Without a folder hook the path is empty, which leads straight to
// the built-in pictures.
void TPaperTextureLoader::ReloadPaperTexture(int level) {
    if (!SetLevel(level)) return;
    LoadPaperTextures(Hooks.Folder ? Hooks.Folder() : fs::path(), Hooks.PresetIndex ? Hooks.PresetIndex() : 0);
}

void TPaperTextureLoader::AfterUserPaperTexture() {
    if (TGLContext* main = TGLContext::Main()) main->MakeCurrent();
    TGLTexture& hf = FSim.Tex("MLInput", "PaperHeightField");
    // The height field now holds the user's picture. Forgetting the resource name makes the next
    // LoadOne load the built-in one again, even if it is the same as before.
    FPaperResource.clear();
    FDefaultPaperTexture = false;
    PrepTextureMap();
    TakeAspectRatio(hf);
}

// An empty texture keeps the former ratio and avoids a division by zero. A 2048 x 1024 picture
// gives 2.0. Without a paper the scaling uses a height of 512.
void TPaperTextureLoader::TakeAspectRatio(const TGLTexture& tex) {
    if (tex.Width() < 1 || tex.Height() < 1) return;
    FAspectRatio = static_cast<float>(tex.Width()) / static_cast<float>(tex.Height());
    FSim.PaperTextureAspectRatio = FAspectRatio;
    PaperTextureScaling.SetAspectRatio(FAspectRatio, Paper ? Paper->PaintSimDimensons.GetLBMDim().Height : 512);
}

void TPaperTextureLoader::PrepTextureMap() {
    // If the hook is set, it alone decides; the simulation's own state is asked only when there is
    // no hook.
    if (Hooks.MainWindowInitialized ? Hooks.MainWindowInitialized() : FSim.Initialized())
        FSim.PrepPaperTextureMap();
}

} // namespace lw
