#pragma once
// What the painting looks like, written into image files: one picture (PNG, JPEG, BMP, TIFF, lossy
// or lossless WEBP) of any size the GPU can render tile by tile, a layered Photoshop file of the
// painting's layers, or the same elements as one file each in a folder. Large outputs are rendered
// in tiles and written band by band; high-quality output renders at twice the size and is halved.
// Every file is written under a temporary name and appears only when complete, so a failed or
// aborted export keeps an existing file. The progress reporter shows the steps and carries the
// abort.
//
// Main thread only. The snapshotter must be bound to the painting (Snapshotter.Init).
#include <string>
#include <vector>

#include "uFileIO.h"
#include "uSnapshotter.h"

namespace lw {

class TProgressReporter;

// The message of the last exception SaveArtworkAppearanceToFile caught.
extern std::string LastFileIOErrorMessage;
// The system's reason of the last failed export (0: none known).
extern int LastFileIOErrno;

// The folder part of aFilename + its last part with every ".PNG", ".JPG", ".BMP", ".TIFF", ".TIF",
// ".PSD", ".WEBP" removed, ignoring case.
std::string FilenameSansImageExt(const std::string& aFilename);

// The user's export: writes FilenameSansImageExt(aFilename) + the type's extension (the type, not
// the name, decides it) and reports failures on the error path ("Error saving file: ...").
TFileIOResult SaveArtworkSnapshotToFile(const std::string& aFilename, TImageFileType aFileType, TDim2D Dim,
                                        const TOutputParam& OutputParam, bool OneFilePerLayer,
                                        TProgressReporter* aProgress);

// The renderer and writer; FilenameSanExt is the full path without extension.
TFileIOResult SaveArtworkAppearanceToFile(const std::string& FilenameSanExt, TDim2D Dim,
                                          const TOutputParam& aOutputParam, bool OneFilePerLayer,
                                          TImageFileType aFileType, TProgressReporter* aProgress);

// One picture: whole or in tiles (OutputParam.Tiled), written to FileName + the type's extension;
// with UserSnapOutputParam.QuadrantInSeparateFolders the four quadrants are written as files of
// their own (QuadrantFileName) and not joined. Raises on failure (EFileError, EUserAbort).
void OutputImage(const std::string& FileName, TImageFileType FileType, TDim2D Dim,
                 const TOutputParam& OutputParam, bool StepDisplay, TProgressReporter* aProgress);
// One render of a part (the whole paper or a quadrant of Dim) written to one file.
void DoOutputSingle(const std::string& FileName, TImageFileType FileType, TDim2D Dim, bool HQ,
                    const TRenderMode& rm, TSnapPartMode part, TProgressReporter* aProgress);
// FileName + "_" + n, in the quadrant's sub-folder when batch processing keeps them apart.
std::string QuadrantFileName(const std::string& FileName, int n);

// The element labels of a layer stack in order (the PSD's layer names; "Thumbnail" first in PSD
// mode).
std::vector<std::string> LayerStackLabels(bool psdMode);

} // namespace lw
