#pragma once
// Pans and pan sets without widgets: a pan set is an ordered list of colour texts ("$00BBGGRR" or a
// colour's name) with a parallel list of names that may be shorter. Here live the rules the colour
// panel and the pan-set editor share: adding a colour as a pan, cutting a set to the maximum, the
// pan set's clipboard text (written and read), the random gradient sets and the thumbnail.
//
// Main thread only (MaxPanCount is one program-wide value).
#include <QImage>
#include <QString>
#include <QStringList>

#include <random>
#include <utility>
#include <vector>

#include "uUtilsColor.h"

namespace lw {

// The maximum number of pans: 30 from the settings window's creation, then the checked "Max Pan
// Count" item once the colour panel has been shown.
extern int MaxPanCount;
inline constexpr int kDefaultMaxPanCount = 30;
inline constexpr int kLargestMaxPanCount = 64;
// The pan an empty palette gets before a colour replaces it.
inline constexpr const char* kFirstPanOfEmptyPalette = "$000E1EED";
// The clipboard import reads no more than this much text.
inline constexpr qsizetype kPanSetTextLimit = 1 << 20;

struct TPanList {
    QStringList Colors;
    QStringList Names;
    int Selected = -1;
};

// A colour becomes a pan. Shift: it enters at the front with an empty name, and a pan pushed past
// Max goes (its name and the names after it too). Otherwise it replaces the selected pan (cell 0
// when none is selected; an empty list first gets kFirstPanOfEmptyPalette).
void TryAddPan(TPanList& Pans, TColor Color, bool Shift, int Max);

// The colours beyond Max are removed from the end; the names stay.
void LimitPanCount(QStringList& Colors, int Max);

// The clipboard text: the set name, then "#RRGGBB" per pan, every line ending in CR LF.
QString ExportPanSetText(const QString& SetName, const QStringList& Colors);

struct TPanSetImport {
    QString Name;       // the first non-empty line, file-name characters turned into "-"
    QStringList Colors; // colour texts, at most kLargestMaxPanCount
    int Dropped = 0;    // codes found beyond kLargestMaxPanCount
    bool Found() const { return !Colors.isEmpty(); }
};
// Reads "#RRGGBB" codes (and bare six-digit codes) from any text: style sheets, lists, prose. Text
// in the form ExportPanSetText writes is read back as it was written: its first line is the name,
// whatever it holds, and the codes below are the colours.
TPanSetImport ImportPanSetText(const QString& Text);

// The random set of N pans: N random colours (channels 0..254), then laid out as gradients over
// the segments RandomPanSegments(N) gives.
std::vector<TColor> RandomPanColors(int N, std::mt19937& Rng);
// Max(1, N div 4 - 1) segments of N div that many pans; the last one ends at N - 1. Neighbours
// share their boundary index.
std::vector<std::pair<int, int>> RandomPanSegments(int N);
// Each segment becomes the straight blend between its two end colours.
void BlendPanSegments(std::vector<TColor>& Colors);
// Stable, by HSV saturation, least saturated first.
void SortPansBySaturation(std::vector<TColor>& Colors);

// Column x shows pan Round((n - 1) * x / (width - 1)), through ColorToRYB when Ryb; an empty set
// gives a white picture. Throws ELumiwash for an empty size.
QImage GeneratePanSetThumbnail(const QStringList& Colors, QSize Size, bool Ryb);

// A colour text the palettes understand; white for anything else (as the palette reads it).
TColor PanTextToColor(const QString& Text);

} // namespace lw
