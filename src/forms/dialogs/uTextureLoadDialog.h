#pragma once
// Loading a texture's picture from a file the user picks, and the "Load"/"Clear" button over it.
#include <string>

namespace lw {

class TGLTexture;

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

} // namespace lw
