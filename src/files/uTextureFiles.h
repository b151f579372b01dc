#pragma once
// Texture files: every GPU texture of an artwork is stored as <texture>.raw, width and height
// (int32 LE) then the texels as read back (RGBA; bytes 0..255 for 8-bit textures, halves or floats
// for float textures, floats for all while the float switch is on), row 0 first. Dry textures, the
// underlay and the overlay move in parts: four strips (the strip switch on) or sixteen tiles in
// column-major order (older files). A <texture>.z packs the .raw into a one-entry container.
//
// A file is trusted only as far as it checks out: the payload must be exactly width x height x 4 x
// the channel size, the sides 1..the GPU's largest texture and no larger than the texture (unless
// the size comes from the file). What the GPU refuses raises; timings only go to the console.
//
// Main thread, with the rendering context current or given.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "uGLUtils.h"

namespace lw {

class TGLContext;
class TGLTexture;
class TGLLibMaterial;
class TGLMaterialLibrary;
class TGLMatLibPingPong;
class TProgressReporter;

enum TTextureLoadResult { tlSuc, tlNotFound, tlSizeZero };
// "Suc", "NotFound", "SizeZero".
const char* TextureLoadResultName(TTextureLoadResult r);

// "SupPaintMap", "SeepMap", "Dist0Map" and "Dist1Map" are never written or read by the library-wide
// routines ("Skipping " + name on the console).
bool IsSkippedTexture(const std::string& name);
// The name contains "DryMaskMap" or "DryPaintMap" (ignoring case): stored in parts.
bool IsDryTextureName(const std::string& name);
// Below version 5 the texture "Ly0MaskMap" was stored as "Ly0SDFMap".
std::string TextureFileNameForVersion(const std::string& name, int32_t version);

// Reads the texture back into the stream (whole, or in strips or tiles by the strip switch); the
// read and write milliseconds are added. Raises on a GL or memory failure; true otherwise.
bool ReadTextureRawToStream(TGLTexture& texture, std::ostream& stream, TGLContext* ctx, bool inParts,
                            int64_t& readMs, int64_t& writeMs);
// Writes <fileNameNoExt>.raw (and packs it into <fileNameNoExt>.z when asked). Raises EFileError
// when the file cannot be written; true when the read-back succeeded.
bool SaveTextureToRawFile(TGLTexture& texture, const std::string& fileNameNoExt, TGLContext* ctx,
                          bool packAsZ, bool inParts);
// Every material of the library not on the skip list, in order, into folder + material name. False
// when the user aborted.
bool SaveMaterialLibraryTextures(TGLMaterialLibrary& lib, TGLContext* ctx, TProgressReporter* progress,
                                 bool showTextureNames, bool dryTexturesInParts, const std::string& folder,
                                 bool exchangeFormat);

// <name>.z or <name>.raw exists.
bool TextureFileExists(const std::string& fileNameNoExt);
// Unpacks <name>.z (over an existing .raw) and loads <name>.raw. Raises EFileError for a file that
// does not check out.
TTextureLoadResult TryLoadTextureFromRawFile(TGLTexture& texture, const std::string& fileNameNoExt,
                                             TGLContext* ctx, bool inParts, bool takeSizeFromFile);
// True when loaded; false (with a console line) when the files are missing or the payload empty.
bool LoadTextureFromRawFile(TGLTexture& texture, const std::string& fileNameNoExt, TGLContext* ctx,
                            bool inParts, bool takeSizeFromFile);
// Library-wide loaders (files in the folder, named after the materials). False when the user aborted.
bool LoadMaterialLibraryTextures(TGLMaterialLibrary& lib, TGLContext* ctx, TProgressReporter* progress,
                                 bool showTextureNames, int32_t fileVersion, const std::string& folder);
bool LoadPingPongTextures(TGLMatLibPingPong& set, TGLContext* ctx, TProgressReporter* progress,
                          bool showTextureNames, bool dryTexturesInParts, bool alsoPong,
                          const std::string& folder);
// Loads the file named after the target into the temporary material's texture, then copies it into
// the target's texture in the target's format.
bool LoadTextureThroughTemp(TGLLibMaterial& target, TGLLibMaterial& temp, TGLContext* ctx,
                            TProgressReporter* progress, bool showTextureNames, const std::string& folder);

// A stream of 8-bit RGBA texels (row 0 first) as a picture, row 0 at the bottom: each texel's R, G,
// B, A become the pixel's (alpha 255 without alpha). With alpha, a top-left pixel of alpha 0 gets
// alpha 1 (ConvertRawTexelsToBitmap) or, when entirely 0, alpha 1 (ConvertRawTexelsToBitmap32).
// Raises EFileError when the stream holds fewer texels.
std::unique_ptr<TBitmap32> ConvertRawTexelsToBitmap(std::istream& stream, int32_t width, int32_t height,
                                                    bool withAlpha);
std::unique_ptr<TBitmap32> ConvertRawTexelsToBitmap32(std::istream& stream, int32_t width, int32_t height,
                                                      bool withAlpha);

} // namespace lw
