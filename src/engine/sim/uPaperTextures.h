#pragma once
// The paper's pictures: the height field ("PaperHeightField") and the disorder map ("DisorderMap")
// of the simulation, read from a paper preset's data folder or, where the folder has none, from the
// program's built-in pictures. No widgets: the paper panel, start-up, tests and benchmarks use the
// same loader.
//
// A preset's folder may hold "PaperData1" .. "PaperData3" (three resolutions of one paper, picked by
// the level of detail) with the extension "qim", "jpg", "jpeg" or "jpe", searched in that order; a
// ".qim" is a JPEG picture, or, from earlier versions of the program, the raw layout: 32-bit width,
// 32-bit height (little-endian), then one byte of height per texel, the file exactly 8 + w x h bytes.
// An old "PaperTexture_1024.jpg" is renamed to "PaperData1.qim" on the first read. The disorder map
// is "DisorderMap" with the same four extensions, then "png" and "bmp" (the user may load those).
// A file that cannot be read (corrupt, truncated, of another format, larger than the GPU's texture
// limit) is reported on the debug console with its name and the reason, and the built-in picture is
// used in its place.
//
// Main thread only (the textures are GL objects).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "uPixels32.h"

namespace lw {

class TModPaintSim;
class TGLTexture;

// The built-in picture's resource name for a texture name ("PaperData2" -> "Paper/PAPERDATA2.jpg",
// "DisorderMap" -> "Paper/DISORDERMAP.png").
std::string BuiltInPaperResourceName(const std::string& textureName, bool isJPEG);
// The built-in picture, or nothing when the program has no such resource.
std::optional<TPixels32> LoadBuiltInPaperPicture(const std::string& textureName, bool isJPEG);

// The first of name + ".qim", ".jpg", ".jpeg", ".jpe" (and ".png", ".bmp" with withImageFormats) in
// the folder, or an empty path.
std::filesystem::path FindPaperDataFile(const std::filesystem::path& folder, const std::string& name,
                                        bool withImageFormats = false);
// Renames "PaperTexture_1024.jpg" in the folder to "PaperData1.qim" (when that name is free). True
// when it was moved.
bool MoveLegacyPaperTexture(const std::filesystem::path& folder);
// A paper-data file's picture: JPEG, or for a ".qim" also the raw layout. anyImage also accepts PNG
// and BMP (the disorder map). Raises ELumiwash with the reason.
TPixels32 ReadPaperDataFile(const std::filesystem::path& file, bool anyImage = false);
// The raw layout's picture (grey, opaque), or nothing when the data is not exactly that layout.
std::optional<TPixels32> DecodeRawPaperData(std::string_view data);

class TPaperTextureLoader {
public:
    explicit TPaperTextureLoader(TModPaintSim& sim);

    // "PaperData" + the level of detail (1 .. 3, 1 at start).
    const std::string& CurrentTextureName() const { return FTextureName; }
    int Level() const { return FLevel; }
    // False, nothing changed, for a level outside 1 .. 3.
    bool SetLevel(int level);

    // Loads the height field and the disorder map of the preset's folder into the simulation's
    // textures (the steps above); the preset index only shows in the splash texts.
    void LoadPaperTextures(const std::filesystem::path& folder, int presetIndex);
    // A new level of detail, then the textures of the folder the Folder hook names again. Other
    // levels do nothing.
    void ReloadPaperTexture(int level);

    // The paper texture now in "PaperHeightField" was set by someone else (the panel's loader, from
    // a user file): rebuild the texture map and take its aspect ratio.
    void AfterUserPaperTexture();

    bool DefaultPaperTexture() const { return FDefaultPaperTexture; }
    bool DefaultDisorderMap() const { return FDefaultDisorderMap; }
    float PaperTextureAspectRatio() const { return FAspectRatio; }
    // The files the last load used (empty: the built-in picture).
    const std::filesystem::path& PaperTextureFile() const { return FPaperFile; }
    const std::filesystem::path& DisorderMapFile() const { return FDisorderFile; }
    // Milliseconds the last LoadPaperTextures took.
    int LastLoadMs() const { return FLastLoadMs; }

    struct THooks {
        // The selected preset's data folder (ReloadPaperTexture) and its index.
        std::function<std::filesystem::path()> Folder;
        std::function<int()> PresetIndex;
        // True once the main window is initialised: only then is the texture map rebuilt.
        std::function<bool()> MainWindowInitialized;
        // After every load (the panel shows the pictures).
        std::function<void()> AfterLoad;
    } Hooks;

private:
    // Loads one texture; true when the built-in picture is used.
    bool LoadOne(TGLTexture& tex, const std::filesystem::path& folder, const std::string& name, bool paper,
                 std::filesystem::path& usedFile, std::string& loadedResource);
    void TakeAspectRatio(const TGLTexture& tex);
    void PrepTextureMap();

    TModPaintSim& FSim;
    std::string FTextureName = "PaperData1";
    int FLevel = 1;
    bool FDefaultPaperTexture = true;
    bool FDefaultDisorderMap = true;
    float FAspectRatio = 1.0f;
    std::filesystem::path FPaperFile, FDisorderFile;
    // The built-in picture each texture holds (empty: none), so it is not decoded again.
    std::string FPaperResource, FDisorderResource;
    int FLastLoadMs = 0;
};

} // namespace lw
