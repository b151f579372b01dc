// Stroke frames and the stroke file's text form.
#include "uStrokeFrame.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "uBrushSkeleton.h"
#include "uCp1252.h"
#include "uErrors.h"
#include "uIniFileIO.h"
#include "uTranslate.h"

namespace lw {

namespace {

// Turns stroke frames into one-line text commands and back, and reads and writes the text files
// that hold them. Loading runs from raw bytes through ReadTextFileLines to UTF-8 lines, then
// through LoadfromStringList, where ReadFromLine updates one working frame line by line. A line
// names only some fields, so a stored frame carries the rest over from the frames before it;
// AddCommand and AddBrushConfig copy the last frame to the same effect. Saving goes through
// WriteStrokeFrames, which calls AsString per frame, and WriteTextFileLines. The reader and
// AsString must agree on the count and order of numbers for each letter.
constexpr std::string_view kOneNumber = "BCTefikmw";
constexpr std::string_view kTwoNumbers = "LPadhptx";
// A letter belongs in one of these three sets at most, because StrokeCommandNumberCount returns
// the first match. Case matters: L is here, while l, s and b have layouts of their own.
constexpr std::string_view kNoNumber = "crSu";

bool In(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

// "%9.5f " with a full stop, whatever the locale.
void AppendFixed(std::string& out, float v, int decimals, int width) {
    // The largest float has 39 digits before the point, so sign, point and five decimals still
    // fit. The width only pads on the left: 1.5 becomes two spaces, 1.50000 and the closing space,
    // and longer numbers are not cut.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, decimals);
    const int len = r.ec == std::errc() ? static_cast<int>(r.ptr - buf) : 0;
    if (len < width) out.append(static_cast<size_t>(width - len), ' ');
    out.append(buf, static_cast<size_t>(len));
    out.push_back(' ');
}

// One number of a line: a full stop or a comma as the decimal separator, an optional sign; the
// whole piece must be the number and finite, else nothing is read.
bool ParseFloat(std::string_view piece, float& out) {
    if (piece.empty() || piece.size() > 64) return false;
    char buf[65] = {};
    size_t n = 0;
    for (char c : piece)
        buf[n++] = c == ',' ? '.' : c;
    const char* b = buf;
    const char* e = buf + n;
    // from_chars takes a minus sign but no plus, so the plus is skipped here; a lone plus then
    // counts as empty.
    if (*b == '+') ++b;
    if (b == e) return false;
    float v = 0;
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // The end check refuses trailing text: 1,5 reads as 1.5, but 1,000.5 becomes 1.000.5, stops at
    // the second point and fails. On failure out is untouched, so the caller's field keeps its
    // earlier value.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 text, do not compare as
// negative and pass for blanks.
bool IsBlank(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

} // namespace

bool IsStrokeFrameLetter(char c) {
    return c != 0 &&
           (In(kOneNumber, c) || In(kTwoNumbers, c) || In(kNoNumber, c) || c == 's' || c == 'b' || c == 'l');
}

// Gives -1 for s, b and l as well as for unknown letters, so callers test for a count above 0 and
// treat those three separately.
int StrokeCommandNumberCount(char c) {
    if (c == 0) return -1;
    if (In(kOneNumber, c)) return 1;
    if (In(kTwoNumbers, c)) return 2;
    if (In(kNoNumber, c)) return 0;
    return -1;
}

std::string TStrokeFrame::AsString() const {
    std::string s(1, Command);
    if (Command == 's') {
        s.push_back(' ');
        // z goes before y, the order ReadFromLine expects when savedInOldxyzFormat is false.
        for (float v : {BrushPost.Pos.x, BrushPost.Pos.z, BrushPost.Pos.y, BrushPost.Pitch, BrushPost.Roll,
                        BrushPost.Turn, BrushPost.Pressure})
            AppendFixed(s, v, 5, 9);
    } else if (Command == 'b') {
        s.push_back(' ');
        for (const TNodeOptVariables& n : SpineConfig.Data)
            for (float v : {n.BendAngle, n.TurnAngle, n.LatLineAngle, n.LtLatDelta, n.RtLatDelta})
                AppendFixed(s, v, 5, 9);
    } else if (Command == 'l') {
        s.push_back(' ');
        // Four whole numbers, so 127.6 is written as 128. Params[4] is not written, and a line of
        // four numbers reads back with it as 255.
        for (int i = 0; i < 4; ++i)
            AppendFixed(s, Params[static_cast<size_t>(i)], 0, 0);
    } else {
        int n = StrokeCommandNumberCount(Command);
        // The third number of L is optional; ParamCount remembers whether it was there, so that a
        // line is written with as many numbers as it was read with.
        if (Command == 'L' && ParamCount >= 3) n = 3;
        if (n > 0) s.push_back(' ');
        for (int i = 0; i < n; ++i)
            AppendFixed(s, Params[static_cast<size_t>(i)], 5, 9);
    }
    return s;
}

// True means there is a frame to store, even if some of its numbers were unreadable; false means a
// blank line, a # line or an unknown letter. Damaged is set but never cleared, so one flag can
// gather the result over many lines. Fields the line does not give keep their earlier values.
bool TStrokeFrame::ReadFromLine(std::string_view aLine, bool savedInOldxyzFormat, bool* Damaged) {
    auto damage = [Damaged] {
        if (Damaged) *Damaged = true;
    };
    // Pieces split at spaces (runs count as one; tabs and other blanks too).
    std::string_view pieces[40];
    int count = 0;
    size_t i = 0;
    while (i < aLine.size()) {
        while (i < aLine.size() && IsBlank(static_cast<unsigned char>(aLine[i])))
            ++i;
        const size_t start = i;
        while (i < aLine.size() && !IsBlank(static_cast<unsigned char>(aLine[i])))
            ++i;
        if (i > start) {
            if (count < 40) pieces[count] = aLine.substr(start, i - start);
            ++count; // counted past the array: the line has too many pieces for any letter
        }
    }
    if (count == 0) return false;
    // Only the first character of the first piece is looked at, so a number must stand apart from
    // its letter: "a1 2" counts as a with one number, one too few.
    const char c = pieces[0][0];
    if (c == '#') return false;
    if (!IsStrokeFrameLetter(c)) {
        damage();
        return false;
    }
    Command = c;
    auto read = [&](int piece, float& field) {
        if (piece < count && piece < 40 && !ParseFloat(pieces[piece], field)) damage();
    };
    if (const int n = StrokeCommandNumberCount(c); n > 0) {
        // Surplus numbers are ignored, but with too few none is read and the line counts as
        // damaged.
        if (count - 1 >= n)
            for (int k = 0; k < n; ++k)
                read(k + 1, Params[static_cast<size_t>(k)]);
        else
            damage();
        if (c == 'L') {
            if (count - 1 >= 3) read(3, Params[2]);
            ParamCount = static_cast<uint8_t>(count - 1 >= 3 ? 3 : 2);
        }
    } else if (c == 'b') {
        if (count - 1 >= 30)
            for (int k = 0; k < 30; ++k) {
                // The 30 numbers are six nodes of five: k = 13 is piece 14 and goes to node 2,
                // field 3, LtLatDelta. The field order must match the one in AsString.
                TNodeOptVariables& node = SpineConfig.Data[static_cast<size_t>(k / 5)];
                float* f[5] = {&node.BendAngle, &node.TurnAngle, &node.LatLineAngle, &node.LtLatDelta,
                               &node.RtLatDelta};
                read(k + 1, *f[k % 5]);
            }
        else
            damage();
    } else if (c == 'l') {
        if (count == 5) {
            for (int k = 0; k < 4; ++k)
                read(k + 1, Params[static_cast<size_t>(k)]);
            // Set explicitly, because the frame is reused and would otherwise keep the fifth value
            // of an earlier six-piece line.
            Params[4] = 255.0f;
        } else if (count == 6) {
            for (int k = 0; k < 5; ++k)
                read(k + 1, Params[static_cast<size_t>(k)]);
        } else {
            damage();
        }
    } else if (c == 's') {
        if (count >= 8) {
            TBrushPost& p = BrushPost;
            read(1, p.Pos.x);
            // For a line starting "s 1 2 3", the old format gives y = 2 and z = 3, the current one
            // z = 2 and y = 3.
            read(savedInOldxyzFormat ? 2 : 3, p.Pos.y);
            read(savedInOldxyzFormat ? 3 : 2, p.Pos.z);
            read(4, p.Pitch);
            read(5, p.Roll);
            read(6, p.Turn);
            read(7, p.Pressure);
        } else {
            damage();
        }
    }
    return true;
}

// Spine must not be null, as it is dereferenced at once. A spine of fewer than six nodes leaves
// the remaining entries as they were.
void TStrokeFrame::ReadBrushConfig(const TTuftSkeleton& aTuftSkeleton) {
    Command = 'b';
    const TSpine& spine = *aTuftSkeleton.Spine;
    for (int i = 0; i < 6 && i < spine.NodeCount(); ++i)
        SpineConfig.Data[static_cast<size_t>(i)] = spine.Nodes[static_cast<size_t>(i)].OptData.Current;
}

// Both ends are included and clamped to the list: Delete(-3, 1) removes the first two frames. An
// empty list or a reversed range changes nothing.
void TStrokeFrameList::Delete(int a, int b) {
    a = std::max(a, 0);
    b = std::min(b, Count() - 1);
    if (a > b) return;
    FItems.erase(FItems.begin() + a, FItems.begin() + b + 1);
}

void TStrokeFrameList::AddCommand(char Command, const float* Params, int Count) {
    // What a frame read back from the written line would hold: the fields of the frame before it.
    TStrokeFrame f = FItems.empty() ? TStrokeFrame{} : FItems.back();
    // At most nine values are taken; those past Count stay as in the previous frame.
    Count = std::clamp(Count, 0, 9);
    f.Command = Command;
    for (int i = 0; i < Count; ++i)
        f.Params[static_cast<size_t>(i)] = Params[i];
    f.ParamCount = static_cast<uint8_t>(Count);
    if (Command == 'l' && Count < 5) f.Params[4] = 255.0f;
    FItems.push_back(f);
}

void TStrokeFrameList::AddBrushConfig(const TTuftSkeleton& aTuftSkeleton) {
    TStrokeFrame f = FItems.empty() ? TStrokeFrame{} : FItems.back();
    f.ReadBrushConfig(aTuftSkeleton);
    FItems.push_back(f);
}

// False means the file could not be read, and the frames already held are kept. True only says it
// was read: damaged lines do not change the result.
bool TStrokeFrameList::LoadFromFile(const std::filesystem::path& aFilename, bool savedInOldxyzFormat) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aFilename, ec)) return false;
    std::vector<std::string> lines;
    try {
        lines = ReadTextFileLines(aFilename);
    } catch (const std::exception&) {
        return false;
    }
    LoadfromStringList(lines, savedInOldxyzFormat);
    return true;
}

bool TStrokeFrameList::LoadfromStringList(const std::vector<std::string>& aLines, bool savedInOldxyzFormat) {
    bool damaged = false;
    FItems.clear();
    FItems.reserve(aLines.size());
    // Declared outside the loop on purpose: each line builds on the state the earlier ones left. A
    // damaged line with a known letter still adds a frame, holding the earlier values where its
    // own could not be read.
    TStrokeFrame working;
    for (const std::string& line : aLines) {
        std::string_view v(line);
        while (!v.empty() && IsBlank(static_cast<unsigned char>(v.front())))
            v.remove_prefix(1);
        while (!v.empty() && IsBlank(static_cast<unsigned char>(v.back())))
            v.remove_suffix(1);
        if (working.ReadFromLine(v, savedInOldxyzFormat, &damaged)) FItems.push_back(working);
    }
    return !damaged;
}

bool IsSavedInOldXYZFormat(std::string_view firstLine) {
    if (firstLine.find("Lumiwash Stroke File") == std::string_view::npos) return false;
    // Keeps the digits and points of the last four characters, so both " 0.4" and "v0.4" give 0.4,
    // while "10.4" does not match.
    const std::string_view tail = firstLine.size() > 4 ? firstLine.substr(firstLine.size() - 4) : firstLine;
    std::string version;
    for (char c : tail)
        if ((c >= '0' && c <= '9') || c == '.') version.push_back(c);
    return version == "0.3" || version == "0.4";
}

void WriteStrokeFrames(const TStrokeFrameList& list, int StartFrame, int EndFrame,
                       const std::string& recordTime, std::vector<std::string>& lines) {
    lines.clear();
    lines.reserve(static_cast<size_t>(std::max(0, EndFrame - StartFrame + 2)) + 5);
    lines.emplace_back(kStrokeFileHeader);
    lines.push_back("# Record time: " + recordTime);
    lines.emplace_back("# Format:");
    lines.emplace_back("# Stroke \"s\" [x y z Pitch Roll Turn Pressure]");
    lines.emplace_back("# Color Loading \"l\" [Node# R G B]");
    // Starts one frame early: a request for 5 to 9 writes frames 4 to 9, the six lines reserved
    // above beside the five header lines. Starts of 0 and 1 are not moved.
    if (StartFrame > 1) --StartFrame;
    StartFrame = std::max(StartFrame, 0);
    EndFrame = std::min(EndFrame, list.Count() - 1);
    for (int i = StartFrame; i <= EndFrame; ++i)
        lines.push_back(list[i].AsString());
}

namespace {

std::string DecodeText(const std::string& raw) {
    const auto* b = reinterpret_cast<const unsigned char*>(raw.data());
    const size_t n = raw.size();
    std::string out;
    out.reserve(n);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return raw.substr(3);
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool le = b[0] == 0xFF;
        // Stepping by whole units drops an odd last byte.
        for (size_t i = 2; i + 1 < n; i += 2) {
            uint32_t u = le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]);
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
                const uint32_t lo = le ? (b[i + 2] | (b[i + 3] << 8)) : ((b[i + 2] << 8) | b[i + 3]);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                    // of i consumes the second unit; in the branch below it is left to be decoded
                    // by itself.
                    u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                    i += 2;
                } else {
                    u = 0xFFFD;
                }
            } else if (u >= 0xD800 && u < 0xE000) {
                u = 0xFFFD;
            }
            AppendUtf8(out, u);
        }
        return out;
    }
    // Without a byte order mark the bytes are taken as code page 1252, UTF-8 text included.
    return Cp1252ToUtf8(raw);
}

} // namespace

std::vector<std::string> ReadTextFileLines(const std::filesystem::path& file, uintmax_t MaxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ELumiwash("Cannot open " + file.string());
    // Read up to one byte past the bound (a file may grow while it is read, or be a device without
    // an end): a longer one is refused before its lines are made.
    const auto tooLarge = [&] {
        const std::string limit = std::to_string(MaxBytes >> 20) + " MiB";
        return ELumiwash(FormatTr(_("%s is larger than %s, more than a stroke file holds: it is not read."),
                                  {file.string(), MaxBytes >= (uintmax_t(1) << 20) ? limit
                                                                                     : std::to_string(MaxBytes) + " bytes"}));
    };
    std::error_code ec;
    // Refuses a large file before reading it. A size that cannot be had is no error here, since
    // the loop below enforces the bound too.
    if (const uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > MaxBytes) throw tooLarge();
    std::string raw;
    try {
        char buffer[1 << 16];
        while (in && raw.size() <= MaxBytes) {
            const uintmax_t left = MaxBytes - raw.size(); // one more than this is too many
            // With a bound of 100 the first read asks for 101 bytes: a file of exactly 100 passes,
            // and one more byte ends the loop and is refused. A short read also ends the loop,
            // after its bytes are appended.
            in.read(buffer, static_cast<std::streamsize>(left >= sizeof buffer ? sizeof buffer : size_t(left) + 1));
            raw.append(buffer, static_cast<size_t>(in.gcount()));
        }
    } catch (const std::exception& e) {
        throw ELumiwash("Cannot read " + file.string() + ": " + e.what());
    }
    // Reaching the end of the file sets other flags, so only a real read error raises here.
    if (in.bad()) throw ELumiwash("Cannot read " + file.string());
    if (raw.size() > MaxBytes) throw tooLarge();
    const std::string text = DecodeText(raw);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text, start, i - start);
            // CR followed by LF is one line end, while either alone also ends a line, so an empty
            // line between two others is kept.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // Text after the last line end is a line of its own; a file that ends with one gets no extra
    // empty line.
    if (start < text.size()) lines.emplace_back(text, start);
    return lines;
}

void WriteTextFileLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    std::string error;
    if (!WriteFileAtomically(file, bytes, &error)) throw ELumiwash(error);
}

} // namespace lw
