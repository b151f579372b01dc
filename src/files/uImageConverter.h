#pragma once
// The external image converter: ImageMagick 6's "convert" and "montage" found on PATH. It resizes a
// high-quality render by half, writes 32-bit PNG, WEBP (lossy and lossless), TIFF and uncompressed
// BMP, joins four quadrants into one picture and stacks element images into a layered PSD.
//
// Every run gets an argument vector (no shell: names with spaces or quotes are single arguments).
// A run succeeds only when the program exits with 0; its stderr is kept for the error message, and
// a conversion also needs its output file. The user's abort (the progress reporter's UserAbort)
// stops the process. Runs are synchronous, on the main thread; the host's ProcessMessagesHandler
// keeps the interface alive while they wait.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uFileIO.h"

namespace lw {

class TProgressReporter;

// The program's full path from PATH; empty when it is not there.
std::string FindProgramInPath(const std::string& program);
// The converter's path ("convert" on PATH), empty when missing.
std::string ImageMagickExe();
std::string ImageMagickMontageExe();
std::string ConverterMissingMessage();
// True when the converter is present; otherwise the error path reports ConverterMissingMessage.
bool ConverterAvailable();

// Runner modes: 0 run and wait, 1 output in chunks (ShowConverterOutput), 2 output line by line
// (ConverterLineCallback).
// Runs program + args; true when it exited with 0. LastConverterError says why not.
bool RunConverter(const std::string& program, const std::vector<std::string>& args,
                  TProgressReporter* progress, int mode);
extern std::string LastConverterError;

struct TProcessResult {
    bool Started = false;
    bool Aborted = false;
    int ExitCode = -1;
    std::string StdErr; // its last 64 KB
};
// Runs the program with the arguments, stdin from /dev/null; stdout and stderr are drained every
// pollMs: chunks of at most 10,239 bytes to onChunk, whole lines ("\n" or "\r" ended) to onLine.
// abortPoll answering true stops the process (SIGTERM, then SIGKILL).
TProcessResult RunProcess(const std::vector<std::string>& argv, int pollMs,
                          const std::function<void(const std::string&)>& onChunk,
                          const std::function<void(const std::string&)>& onLine,
                          const std::function<bool()>& abortPoll);

// The reporter the converter's hooks use: set for the length of each run, null otherwise.
extern TProgressReporter* CurrentConverterProgress;
bool ConverterAbortPoll();
void ShowConverterOutput(const std::string& text);
void ConverterLineCallback(const std::string& line);

// Command arguments of the catalogue (after the program name).
std::vector<std::string> MagickConvertArgs(TImageFileType target, const std::string& input,
                                           const std::string& output, int scalePercent);
std::vector<std::string> MagickMontageArgs(const std::string& topLeft, const std::string& topRight,
                                           const std::string& bottomLeft, const std::string& bottomRight,
                                           const std::string& output, bool alpha, bool png32,
                                           int tileWidth = 0, int tileHeight = 0);
std::vector<std::string> MagickPSDArgs(const std::vector<std::string>& labels,
                                       const std::vector<std::string>& files, const std::string& psdFile);
std::vector<std::string> MagickPreviewArgs(const std::string& doubleSizeBMP, const std::string& preview,
                                           bool alpha);

// Writes the bitmap to a private temporary folder (BMP, or PNG with pngTemp), converts it into the
// target type at the scale (a BMP at scale 1 is moved, not converted) and moves the result to
// fileNameNoExt + the type's extension. 0 on success; otherwise the error path has reported why
// and the temporary folder is gone. A temporary folder that is full or closed to writing raises
// EWriteError instead (the user's to mend, told by the caller, never an error report).
int ConvertImageViaMagick(TBitmap32& bitmap, const std::string& fileNameNoExt, TImageFileType target,
                          float scale, TProgressReporter* progress, bool pngTemp = false);
// Joins four quadrant files 2 x 2 into output (prefixing PNG32: for a PNG); the quadrant files are
// deleted in any case. Raises EAssertionFailed when the converter is missing.
bool MontageQuadrants(const std::string& topLeft, const std::string& topRight, const std::string& bottomLeft,
                      const std::string& bottomRight, const std::string& output, TImageFileType fileType,
                      int tileWidth, int tileHeight, bool alpha, bool withTileSize,
                      TProgressReporter* progress);
// Stacks element folder/Ly1..LyN + ext under the labels into filenameSansExt.psd.
bool CombinePSD(int count, const std::vector<std::string>& labels, const std::string& elementFolder,
                TImageFileType elementType, const std::string& filenameSansExt, TProgressReporter* progress,
                int mode);
// Writes the bitmap as a 32-bit BMP (top row first in the bitmap, upright in the file).
void SaveBitmapAsBMPFile(const TBitmap32& bitmap, const std::string& fileName);

} // namespace lw
