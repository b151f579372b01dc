/*
 * Asks for an image file, decodes it and gives the pixels to a texture; the toggle switches
 * between that and a one-pixel fill, with the button's tag deciding which.
 */
#include "uTextureLoadDialog.h"

#include <exception>
#include <string>
#include <utility>

#include "uGLTexture.h"
#include "uGLUtils.h"
#include "uImageCodecs.h"
#include "uPrompter.h"

namespace lw {

bool LoadTextureWithDialog(TGLTexture* tex) {
    TFileDialogRequest req;
    req.Filter = TextureFileFilter;
    TFileDialogResult r = Prompter().OpenFileDialog(req);
    if (!r.Accepted || r.Files.empty()) return false;
    try {
        TPixels32 p = LoadImageFile(r.Files.front());
        // Reached only once decoding has succeeded, so a bad file leaves the old picture. A null
        // texture still gives true for a readable file.
        if (tex) tex->SetPicture(std::move(p));
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(TMsgKind::mkError, "Error", std::string("Error loading image: ") + e.what());
        return false;
    }
}

int ToggleTextureLoadButton(TGLTexture* tex, TTextureLoadButton& button) {
    if (button.Tag != 0) {
        FillTextureImage(tex, 0x00808080u, 1, 1); // blue, green, red 128, alpha 0
        button.Tag = 0;
        button.Caption = "Load";
        return 1;
    }
    if (!LoadTextureWithDialog(tex)) return -1;
    button.Tag = 1;
    button.Caption = "Clear";
    return 0;
}
} // namespace lw
