#pragma once
// Where the image import options dialog meets the program: a pasted picture and a picture file
// opened, dropped or imported as reference ask it where they go (while the system settings' "Image
// import dialog" is on; otherwise they go where the last one went), and the chosen place takes them:
// the overlay or underlay panel's picture, or the active layer's settled paint.
#include <string>

namespace lw {

class TFormMain;
class TFormSettings;

void BindImportOptions(TFormMain& Main, TFormSettings& Settings);
// The import of a picture file with its options (the file menu's "Import as Reference...", and a
// picture handed to the artwork loader).
void ImportImageFileWithOptions(TFormMain& Main, TFormSettings& Settings, const std::string& aFilename);

} // namespace lw
