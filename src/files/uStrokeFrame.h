#pragma once
// Stroke frames and stroke files (QST). A recording is a list of frames: a pose frame ("s") per
// main-loop frame, a spine frame ("b") at each stroke start, and one command frame per recorded user
// operation (a letter and up to nine numbers). The stroke file is its text form: five header lines,
// then one line per frame, CR LF line ends. Numbers are always written with a full stop; readers
// take a comma too. Lines are read through one working frame, so a frame keeps whatever earlier
// lines left in the fields its own line does not set (a command frame carries the last pose).
//
// Layer frames ("L") keep a third number when they have one; docs/stroke-layer-frames.md has the
// playback rule.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "uBrushPost.h"
#include "uBrushSkeleton.h"

namespace lw {

class TTuftSkeleton;

// True for the letters a frame may carry.
bool IsStrokeFrameLetter(char c);
// How many numbers a command letter's line holds: 0, 1 or 2 (letters of the one- and two-number
// forms and the bare letters); -1 for "s", "b", "l" and for letters that are no frame letter.
int StrokeCommandNumberCount(char c);

struct TStrokeFrame {
    char Command = 0;
    std::array<float, 9> Params{};
    TBrushPost BrushPost;
    TSpineConfig SpineConfig;
    // How many numbers the frame was recorded or read with; only a layer frame looks at it (a third
    // number is written and played when it is there).
    uint8_t ParamCount = 0;

    bool IsDown() const { return Command == 's' && BrushPost.Pressure > 0.0f; }
    bool IsUp() const { return Command == 's' && BrushPost.Pressure == 0.0f; }
    // The frame's stroke-file line (without the line end).
    std::string AsString() const;
    // Parses one line into this frame, replacing only the fields the line sets; false when the line
    // is no frame (empty, a comment, an unknown letter). Damaged (when given) is set when the line
    // could not be read whole: an unknown letter, fewer numbers than its letter needs, or a number
    // that does not parse (what was read is kept as the reader always did).
    bool ReadFromLine(std::string_view aLine, bool savedInOldxyzFormat, bool* Damaged = nullptr);
    // Makes this a spine frame holding the current optimisation variables of the skeleton's spine
    // nodes 0..5.
    void ReadBrushConfig(const TTuftSkeleton& aTuftSkeleton);
};

class TStrokeFrameList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    TStrokeFrame& operator[](int i) { return FItems[static_cast<size_t>(i)]; }
    const TStrokeFrame& operator[](int i) const { return FItems[static_cast<size_t>(i)]; }
    const TStrokeFrame& Last() const { return FItems.back(); }
    void Clear() { FItems.clear(); }
    void Reserve(int n) { FItems.reserve(static_cast<size_t>(n)); }
    int Capacity() const { return static_cast<int>(FItems.capacity()); }
    void Add(const TStrokeFrame& f) { FItems.push_back(f); }
    // Removes frames a..b inclusive (clamped to the list).
    void Delete(int a, int b);

    // Appends a command frame; at most nine numbers are taken. The frame carries the pose of the
    // last frame in the list (none: all zero) and, for "l", alpha 255.
    void AddCommand(char Command, const float* Params, int Count);
    void AddCommand(char Command, std::initializer_list<float> Params) {
        AddCommand(Command, Params.begin(), static_cast<int>(Params.size()));
    }
    void AddCommand(char Command, const std::vector<float>& Params) {
        AddCommand(Command, Params.data(), static_cast<int>(Params.size()));
    }
    void AddBrushConfig(const TTuftSkeleton& aTuftSkeleton);

    // Replaces the list by the frames of the lines. LoadFromFile: false when the file is missing or
    // cannot be read (the list stays as it was). LoadfromStringList: false when a line could not be
    // read whole (the list holds what the reader made of the lines all the same).
    bool LoadFromFile(const std::filesystem::path& aFilename, bool savedInOldxyzFormat);
    bool LoadfromStringList(const std::vector<std::string>& aLines, bool savedInOldxyzFormat);

private:
    std::vector<TStrokeFrame> FItems;
};

// The first line of a stroke file decides the order of the pose columns: true for versions 0.3 and
// 0.4 (X Y Z), false for every other line (X Z Y).
bool IsSavedInOldXYZFormat(std::string_view firstLine);

// The header line of the current version.
inline constexpr const char* kStrokeFileHeader = "# Lumiwash Stroke File v0.6";

// The five header lines (the record time in the given text) and then frames StartFrame..EndFrame
// (a start above 1 is lowered by one, so the frame before a selection comes along).
void WriteStrokeFrames(const TStrokeFrameList& list, int StartFrame, int EndFrame,
                       const std::string& recordTime, std::vector<std::string>& lines);

// The lines of a text file: a byte-order mark selects UTF-8 or UTF-16; without one the bytes are
// Windows-1252 and come back as UTF-8. Line ends CR LF, LF or CR. Raises ELumiwash when the file
// cannot be read, or holds more than MaxBytes (saying so: the file, the bound).
inline constexpr uintmax_t kMaxStrokeTextBytes = uintmax_t(64) << 20;
std::vector<std::string> ReadTextFileLines(const std::filesystem::path& file, uintmax_t MaxBytes = kMaxStrokeTextBytes);
// Writes the lines with CR LF ends, no byte-order mark, through a temporary file in the same folder
// that replaces the target only once it is complete; raises ELumiwash on failure (an existing
// target stays as it was).
void WriteTextFileLines(const std::filesystem::path& file, const std::vector<std::string>& lines);

} // namespace lw
