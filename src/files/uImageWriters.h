#pragma once
// Writers of exported pictures that take the picture in bands of rows from the top, so a picture
// rendered tile by tile never has to be whole in memory (WEBP, whose encoder needs the whole
// picture, keeps the rows it is given). Each writes into a temporary file beside the target and
// renames it over the target only when the file is complete: a failed or aborted export leaves an
// existing file as it was and no partial file.
//
//   auto w = MakeImageWriter(ftPNG);
//   w->Open("out.png", 6000, 4000, /*alpha*/ true);  // raises EFileError with the reason
//   w->WriteRows(band);                               // bands in order, each of the full width
//   w->Commit();                                      // the file appears
//
// Also the layered Photoshop file (PSD) of a composite picture and its layers.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uFileIO.h"
#include "uGLTexture.h"

namespace lw {

class TImageRowWriter {
public:
    virtual ~TImageRowWriter();
    TImageRowWriter() = default;
    TImageRowWriter(const TImageRowWriter&) = delete;
    TImageRowWriter& operator=(const TImageRowWriter&) = delete;

    // Creates the temporary file beside target. Raises EFileError ("Cannot write to folder ...", a
    // size the format cannot hold).
    void Open(const std::filesystem::path& target, int width, int height, bool alpha);
    // The next rows (band.Width must be the picture's width); raises EFileError on a write error.
    void WriteRows(const TPixels32& band);
    // Finishes the file and renames it over the target; raises EFileError when any of it failed.
    void Commit();
    // Drops the temporary file (also done by the destructor when not committed).
    void Discard();
    // The encoder's progress over the rows written so far (0..1), for the progress dialog.
    std::function<void(float fraction)> OnProgress;

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }

protected:
    virtual void CheckSize(int width, int height) const;
    virtual void Begin() = 0;
    virtual void Rows(const uint32_t* pixels, int count) = 0;
    virtual void End() = 0;
    FILE* FFile = nullptr;
    std::filesystem::path FTemp;
    int FWidth = 0, FHeight = 0, FRowsDone = 0;
    bool FAlpha = false;

private:
    std::filesystem::path FTarget;
    std::filesystem::path FFinal; // FTarget, or the file it leads to when it is a link
    bool FOpen = false;
};

// A writer for PNG (libpng), JPEG (libjpeg, quality), BMP (32-bit, bottom-up), TIFF (libtiff,
// uncompressed), WEBP (lossy at quality, or lossless); nullptr for PSD and ftNone.
std::unique_ptr<TImageRowWriter> MakeImageWriter(TImageFileType type, int quality = 95);

// A layered Photoshop file: the composite (the picture readers show) and the layers from the
// bottom up, each with its name; every picture has the composite's size. Written through a
// temporary file. Raises EFileError (sides above 30,000, a write error).
struct TPSDLayer {
    std::string Name;
    const TPixels32* Picture = nullptr;
};
void WritePSD(const std::filesystem::path& target, const TPixels32& composite,
              const std::vector<TPSDLayer>& layers);

} // namespace lw
