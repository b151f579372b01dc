#pragma once
// Between GPU textures and ordinary image files: a texture read back into a picture or written to a
// PNG, JPEG or BMP file, an image file loaded into a texture (optionally only when both sides are
// multiples of 4), and the user texture maps: the active layer's dry stroke map, settled paint map
// and colour map and the effects' SFX and SFX source colour maps, each saved or loaded through a
// file dialog of the prompter.
//
// Main thread only (it owns the GL context).
#include <functional>
#include <string>

#include "uFileIO.h"
#include "uGLTexture.h"

namespace lw {

class TModPaintSim;
class TGLMatLibPingPong;

// A texture read back as a picture (alpha kept with UseAlpha, else opaque). False when the read-back
// raised a GL error (the picture is then empty).
bool SaveTextureToBitmap(TGLTexture& Tex, TPixels32& Target, bool UseAlpha);
// By the name's extension, ignoring case: ".png" (with the manager's progress reporter), ".jpg" at
// aJPGQuality, anything else a BMP. Written through a temporary file; false when any of it failed.
bool SaveTextureToImageFile(TGLTexture& Tex, const std::string& Filename, bool UseAlpha, int aJPGQuality);
// Does nothing.
TFileIOResult SaveThumbnailToFile(const std::string& FilenameSanExt, TImageFileType aFileType);

// PNG, JPEG or BMP into the texture, which is enabled. On failure the texture is unchanged,
// FileIOManager.LastErrorMsg says why and, unless Silent, an error box shows it.
bool LoadTextureFromImageFile(TGLTexture& Tex, const std::string& Filename, bool Silent);
// 0 both sides multiples of 4, 1 not (LastErrorMsg "Image dimensions not of multiple of 4"), 2 the
// picture cannot be read (LastErrorMsg the reason and the possible reasons).
int CheckImageFileSize(const std::string& Filename, int& Width, int& Height);
inline bool IsMultipleOf4(int n) {
    return n % 4 == 0;
}
// With CheckMultipleOf4 a picture whose sides are not multiples of 4 is refused ("Image dimensions
// need to be multiples of 4.") and an unreadable one too ("Unknown image file format."); then
// FileIOManager.OnBeforeLoadTextureRawFromFile, then the load.
bool LoadTextureRawFromImageFile(TGLTexture& Tex, const std::string& Filename, bool CheckMultipleOf4,
                                 bool Silent);
// The save-picture dialog for JPEG files (default extension "jpg").
bool PromptSaveJPGFileName(std::string& FileName, const std::string& InitialDir);

// What the user texture maps need of owners outside the file unit.
struct TTextureMapHooks {
    // The main window's "may the current artwork be replaced?" (empty: yes).
    std::function<bool()> PromptSaveArtwork;
    // The simulation's pass over the wet mask after a dry mask was loaded (empty: none).
    std::function<void()> OnImportDryMask;
};
extern TTextureMapHooks TextureMapHooks;

// The user texture maps of the simulation's active layer and effects.
class TTextureMaps {
public:
    explicit TTextureMaps(TModPaintSim& sim) : FSim(sim) {}

    bool LoadTextureMapFromFile(const std::string& aFilename, TGLMatLibPingPong& aMLPP,
                                const std::string& aTexName, bool Silent);
    bool LoadColorMapFromFile(const std::string& aFilename, bool Silent);
    // The dry stroke map, or the settled paint map (negated after loading); both sides multiples of 4.
    bool LoadDryMaskMapFromFile(const std::string& aFilename, bool SettledPaint, bool Silent);
    bool LoadSFXMapFromFile(const std::string& aFilename, bool Silent);
    bool LoadSFXSrcColorMapFromFile(const std::string& aFilename, bool Silent);

    // Through an open-picture dialog (and, for the layer maps, the artwork prompt); false when
    // cancelled. Mock: the dialogs run, nothing loads.
    bool UserLoadColorMapFromFile();
    bool UserLoadDryMaskMapFromFile(bool SettledPaint, bool Mock = false);
    bool UserLoadSFXMapFromFile();
    bool UserLoadSFXSrcColorMapFromFile();
    // Through a save-picture dialog ("DryMaskMap_" or "DryPaintMap_" + time stamp, PNG or BMP); the
    // settled paint map is written negated back and left as it was. The chosen name comes back.
    bool UserSaveDryMaskMapToFile(std::string& LFilename, bool SettledPaint, bool Mock = false);
    bool UserSaveDryMaskMapToFile(bool SettledPaint) {
        std::string name;
        return UserSaveDryMaskMapToFile(name, SettledPaint, false);
    }

private:
    bool UserLoad(const std::string& title, bool askArtwork,
                  const std::function<bool(const std::string&)>& load);
    TModPaintSim& FSim;
};

} // namespace lw
