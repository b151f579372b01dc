/*
 * Moves pictures between GPU textures and image files, with the user's map imports and exports
 * built on top. The free functions do the file work: they catch what the codecs, writers and
 * read-back raise and turn it into a result code or false. The TTextureMaps methods pick the
 * texture, from the active layer's ping-pong sets or from the simulation, and pass it down to
 * them. A layer map is written to its ping texture first and then copied to pong, so that both
 * halves of the pair agree. The interactive loads go through UserLoad, which gets a file name and
 * hands it to the matching loader.
 */
#include "uTextureImages.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <typeinfo>

#include "GLMatLibPingPong.h"
#include "uConsole.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uImageWriters.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProgress.h"
#include "uPrompter.h"
#include "uSimBase.h"
#include "uSimStepper.h"
#include "uTranslate.h"
#include "uUtilsText.h"

namespace fs = std::filesystem;

namespace lw {

// Both hooks start empty, and the code tests them before calling, so the loaders also work where
// no owner has set them.
TTextureMapHooks TextureMapHooks;

namespace {

// Without a console the text is dropped, so this may be called at any time.
void Log(const std::string& text, uint8_t color) {
    if (Console) Console->Display(text, color);
}

// Gives the extension with its dot in lower case: "Map.PNG" gives ".png", and a name without an
// extension gives an empty string.
std::string LowerExt(const std::string& name) {
    std::string e = fs::path(name).extension().string();
    // The cast to unsigned char matters because tolower is undefined for negative values, which a
    // plain char holds for non-ASCII bytes.
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

} // namespace

bool SaveTextureToBitmap(TGLTexture& Tex, TPixels32& Target, bool UseAlpha) {
    try {
        Target = Tex.ToPixels32();
    } catch (const std::exception& e) {
        Log(std::string("SaveTextureToBitmap: ") + e.what(), 1);
        Target = TPixels32{};
        return false;
    }
    // Alpha is the top byte of a pixel, so the OR sets it to 255 and leaves the colour alone:
    // 0x00123456 becomes 0xFF123456.
    if (!UseAlpha)
        for (uint32_t& p : Target.Pixels)
            p |= 0xFF000000u;
    Target.DrawMode = UseAlpha ? dmBlend : dmOpaque;
    return true;
}

bool SaveTextureToImageFile(TGLTexture& Tex, const std::string& Filename, bool UseAlpha, int aJPGQuality) {
    Log("Saving Bitmap to file " + Filename, 2);
    TPixels32 bmp;
    // A picture with no width or height is refused here, before a writer is made or a file opened.
    if (!SaveTextureToBitmap(Tex, bmp, UseAlpha) || bmp.Width <= 0 || bmp.Height <= 0) return false;
    const std::string ext = LowerExt(Filename);
    const TImageFileType type = ext == ".png" ? ftPNG : ext == ".jpg" ? ftJPG : ftBMP;
    // The reporter may be null even for a PNG, so it is tested before use.
    TProgressReporter* dialog = type == ftPNG ? FileIOManager.DialogProgress : nullptr;
    try {
        auto writer = MakeImageWriter(type, aJPGQuality);
        if (dialog) {
            dialog->ShowMessage("Saving to file " + Filename);
            writer->OnProgress = [dialog](float f) { dialog->ShowProgressSecondary(f); };
        }
        writer->Open(Filename, bmp.Width, bmp.Height, UseAlpha);
        writer->WriteRows(bmp);
        // Commit comes last, after all the rows are written; an exception in Open or WriteRows
        // skips it and ends in the handler below.
        writer->Commit();
    } catch (const std::exception& e) {
        FileIOManager.LastErrorMsg = e.what();
        Log(std::string("SaveTextureToImageFile: ") + e.what(), 1);
        return false;
    }
    return true;
}

TFileIOResult SaveThumbnailToFile(const std::string&, TImageFileType) {
    return srSuccess;
}

bool LoadTextureFromImageFile(TGLTexture& Tex, const std::string& Filename, bool Silent) {
    try {
        // The file is decoded completely before the texture is touched, which is why an unreadable
        // file leaves the texture as it was.
        TPixels32 picture = LoadImageFile(Filename);
        Tex.SetPicture(std::move(picture));
        Tex.SetEnabled(true);
        return true;
    } catch (const std::exception& e) {
        FileIOManager.LastErrorMsg =
            std::string("ELumiwash: error loading file ") + Filename + " Error message: " + e.what();
        if (!Silent) ShowErrorBox("", FileIOManager.LastErrorMsg);
        return false;
    }
}

// Decodes the whole picture just to learn its sides. With result 2 Width and Height are not
// written; with 0 or 1 they hold the real size. A 1024 x 770 picture gives 1, since 770 leaves a
// remainder of 2.
int CheckImageFileSize(const std::string& Filename, int& Width, int& Height) {
    TPixels32 picture;
    try {
        picture = LoadImageFile(Filename);
    } catch (const std::exception& e) {
        FileIOManager.LastErrorMsg =
            std::string(e.what()) + "\n" + _("Possible reasons: 1. image too big. 2. wrong file type.");
        return 2;
    }
    Width = picture.Width;
    Height = picture.Height;
    if (IsMultipleOf4(Width) && IsMultipleOf4(Height)) return 0;
    FileIOManager.LastErrorMsg = "Image dimensions not of multiple of 4";
    return 1;
}

bool LoadTextureRawFromImageFile(TGLTexture& Tex, const std::string& Filename, bool CheckMultipleOf4,
                                 bool Silent) {
    if (!CheckMultipleOf4) return LoadTextureFromImageFile(Tex, Filename, Silent);
    int w = 0, h = 0;
    // The picture is decoded here for the check and again for the load. LastErrorMsg keeps the
    // detail from the check while the box shows a shorter text.
    const int r = CheckImageFileSize(Filename, w, h);
    if (r != 0) {
        if (!Silent)
            ShowErrorBox("", r == 1 ? _("Image dimensions need to be multiples of 4.")
                                    : _("Unknown image file format."));
        return false;
    }
    // The callback runs after the size check has passed and before the texture changes; a load
    // without the check returns earlier and never reaches it.
    if (FileIOManager.OnBeforeLoadTextureRawFromFile)
        FileIOManager.OnBeforeLoadTextureRawFromFile(&Tex, Filename);
    return LoadTextureFromImageFile(Tex, Filename, Silent);
}

bool PromptSaveJPGFileName(std::string& FileName, const std::string& InitialDir) {
    return PromptSaveFileName(FileName, InitialDir, "JPEG images|*.jpg;*.jpeg", "jpg", "");
}

// ---------------------------------------------------------------------------------------------------
// User texture maps

bool TTextureMaps::LoadTextureMapFromFile(const std::string& aFilename, TGLMatLibPingPong& aMLPP,
                                          const std::string& aTexName, bool Silent) {
    // A name the set does not have ends the load before the file is opened.
    const int i = aMLPP.IndexOf(aTexName);
    if (i < 0) return false;
    if (!LoadTextureFromImageFile(*aMLPP.PingTex(i), aFilename, Silent)) return false;
    // Without this copy the pong texture would still hold the old map.
    aMLPP.CopyPingToPong(i);
    return true;
}

bool TTextureMaps::LoadColorMapFromFile(const std::string& aFilename, bool Silent) {
    // With no paper or no layer manager there is no active layer to load into, and the result is a
    // plain false without a message.
    if (!Paper || !Paper->LayerManager) return false;
    TGLMatLibPingPong* pm = Paper->LayerManager->ActiveMLPPSet().PaintMap;
    return pm && LoadTextureMapFromFile(aFilename, *pm, "PaintMap", Silent);
}

bool TTextureMaps::LoadDryMaskMapFromFile(const std::string& aFilename, bool SettledPaint, bool Silent) {
    if (!Paper || !Paper->LayerManager) return false;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.DryPaint) return false;
    const int i = set.DryPaint->IndexOf(SettledPaint ? "DryPaintMap" : "DryMaskMap");
    if (i < 0) return false;
    TGLTexture& target = *set.DryPaint->PingTex(i);
    // The picture goes through a texture of its own, so a refused or failed load leaves the map.
    TGLTexture loaded;
    if (!LoadTextureRawFromImageFile(loaded, aFilename, true, Silent)) return false;
    // The map takes the picture's size when the two differ, and this has to come before the copy.
    if (loaded.Width() != target.Width() || loaded.Height() != target.Height())
        target.SetBlankSize(loaded.Dim());
    if (TexOp) TexOp->CopyTexture(target, loaded);
    // Settled paint is kept negated relative to its file; UserSaveDryMaskMapToFile applies the
    // same negation when writing.
    if (SettledPaint && TexOp) TexOp->Negate(target, tnNegateRGBA);
    // Both halves must hold the new map before the hook and the simulation step below run.
    set.DryPaint->CopyPingToPong();
    if (TextureMapHooks.OnImportDryMask) TextureMapHooks.OnImportDryMask();
    FSim.ConvertLiteToFull(false);
    SimStepper.Step(0.0, true);
    return true;
}

bool TTextureMaps::LoadSFXMapFromFile(const std::string& aFilename, bool Silent) {
    return LoadTextureFromImageFile(FSim.Tex("MLSFX", "SFXMap"), aFilename, Silent);
}

bool TTextureMaps::LoadSFXSrcColorMapFromFile(const std::string& aFilename, bool Silent) {
    return LoadTextureFromImageFile(FSim.Tex("MLSFX", "SrcColMap"), aFilename, Silent);
}

bool TTextureMaps::UserLoad(const std::string& title, bool askArtwork,
                            const std::function<bool(const std::string&)>& load) {
    // The artwork question comes after the file dialog, so a user who cancels the dialog is never
    // asked. If several files come back, the first is used.
    TFileDialogRequest rq;
    rq.Title = title;
    rq.Filter = std::string(_("All supported images")) + "|*.bmp;*.png|" + _("BMP images") + "|*.bmp|" +
                _("PNG images") + "|*.png";
    const TFileDialogResult r = Prompter().OpenFileDialog(rq);
    if (!r.Accepted || r.Files.empty()) return false;
    if (askArtwork && TextureMapHooks.PromptSaveArtwork && !TextureMapHooks.PromptSaveArtwork()) return false;
    return load(r.Files.front().string());
}

bool TTextureMaps::UserLoadColorMapFromFile() {
    return UserLoad(_("Load Color Map"), true,
                    [this](const std::string& f) { return LoadColorMapFromFile(f, false); });
}

bool TTextureMaps::UserLoadDryMaskMapFromFile(bool SettledPaint, bool Mock) {
    // With Mock the loader reports success without opening the file, so the result is true once
    // the dialogs are accepted.
    return UserLoad(
        SettledPaint ? _("Load Settled Paint Map") : _("Load Dry Stroke Map"), true,
        [&](const std::string& f) { return Mock || LoadDryMaskMapFromFile(f, SettledPaint, false); });
}

bool TTextureMaps::UserLoadSFXMapFromFile() {
    return UserLoad(_("Load SFX Map"), false,
                    [this](const std::string& f) { return LoadSFXMapFromFile(f, false); });
}

bool TTextureMaps::UserLoadSFXSrcColorMapFromFile() {
    return UserLoad(_("Load SFX Source Color Map"), false,
                    [this](const std::string& f) { return LoadSFXSrcColorMapFromFile(f, false); });
}

bool TTextureMaps::UserSaveDryMaskMapToFile(std::string& LFilename, bool SettledPaint, bool Mock) {
    const std::string name =
        std::string(SettledPaint ? "DryPaintMap" : "DryMaskMap") + "_" + GetTimeStampText();
    int filterIndex = 0;
    LFilename.clear();
    if (!PromptSaveFileName(LFilename, "", "PNG images|*.png|BMP images|*.bmp", ".PNG", name, filterIndex))
        return false;
    // LFilename is already filled here, so a mock run returns false but still hands back the
    // chosen name.
    if (Mock || !Paper || !Paper->LayerManager) return false;
    const TActiveLayerMLPPSet set = Paper->LayerManager->ActiveMLPPSet();
    if (!set.DryPaint) return false;
    // The export works on the pong copy, so the ping texture is not negated while the file is
    // written.
    set.DryPaint->CopyPingToPong();
    const int i = set.DryPaint->IndexOf(SettledPaint ? "DryPaintMap" : "DryMaskMap");
    if (i < 0) return false;
    TGLTexture& tex = *set.DryPaint->PongTex(i);
    if (SettledPaint && TexOp) TexOp->Negate(tex, tnNegateRGBA);
    bool ok = false;
    try {
        ok = SaveTextureToImageFile(tex, LFilename, true, 95);
    } catch (...) {
        // The second negation undoes the first, on this path and on the normal one, so pong
        // matches ping again whether or not the save raised.
        if (SettledPaint && TexOp) TexOp->Negate(tex, tnNegateRGBA);
        throw;
    }
    if (SettledPaint && TexOp) TexOp->Negate(tex, tnNegateRGBA);
    return ok;
}

} // namespace lw
