/*
 * Keeps pan sets as lists of colour texts and converts them to and from clipboard text, TColor
 * values and a thumbnail. Import first tries the strict form that export writes, then falls back
 * to scanning loose text for codes. Random sets are drawn pan by pan and then smoothed over
 * segments, so RandomPanSegments decides which of the drawn colours survive. Texts become colours
 * through PanTextToColor, where an unreadable text counts as white instead of failing.
 */
#include "uPanSets.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "uColorPack.h"
#include "uErrors.h"
#include "uRGBRYBUtils.h"
#include "uTypes.h"

namespace lw {

int MaxPanCount = kDefaultMaxPanCount;

namespace {

bool IsHexDigit(QChar c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length is checked first, so a short token is refused before any index past its end is read.
bool IsSixHexDigits(const QString& s, qsizetype from) {
    if (s.size() < from + 6) return false;
    for (qsizetype i = from; i < from + 6; ++i)
        if (!IsHexDigit(s[i])) return false;
    return true;
}

// Splits at spaces, "$", ",", ";" and line breaks; a token that opens with a single or double quote
// runs to the matching quote (the quotes go). Empty tokens are dropped.
QStringList Tokens(const QString& text) {
    QStringList out;
    QString cur;
    QChar quote;
    auto flush = [&] {
        if (!cur.isEmpty()) out << cur;
        cur.clear();
    };
    for (const QChar c : text) {
        // Inside quotes the separators are ordinary characters; a quote that is never closed takes
        // in the rest of the text.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                cur += c;
            continue;
        }
        // A quote opens only at the start of a token, so the apostrophe in "don't" stays part of
        // the word.
        if ((c == '"' || c == '\'') && cur.isEmpty()) {
            quote = c;
            continue;
        }
        if (c == ' ' || c == '$' || c == ',' || c == ';' || c == '\r' || c == '\n' || c == '\t') {
            flush();
            continue;
        }
        cur += c;
    }
    flush();
    return out;
}

TColor Lerp(TColor a, TColor b, float t) {
    const TVector4f x = ColorToVector4f(a), y = ColorToVector4f(b);
    auto ch = [t](float p, float q) {
        // Rounding goes to the even neighbour on a tie: halfway between 0 and 1, 127.5 becomes
        // 128. The clamp keeps the result inside a byte before the cast.
        return uint8_t(std::clamp(RoundHalfEven((p + (q - p) * t) * 255.0), 0, 255));
    };
    return RGBColor(ch(x.r, y.r), ch(x.g, y.g), ch(x.b, y.b));
}

} // namespace

TColor PanTextToColor(const QString& Text) {
    return TextToColor(Text.toStdString()).value_or(clWhite);
}

void TryAddPan(TPanList& Pans, TColor Color, bool Shift, int Max) {
    const QString text = QString::fromStdString(ColorToText(Color));
    if (Shift) {
        Pans.Colors.insert(0, text);
        Pans.Names.insert(0, QString());
        // One insertion pushes out one pan: with Max 30 a full list grows to 31 and index 30 goes.
        // Names is trimmed by its own length because it need not match Colors. A negative Max
        // means no limit.
        if (Max >= 0 && Pans.Colors.size() > Max) {
            Pans.Colors.removeAt(Max);
            while (Pans.Names.size() > Max)
                Pans.Names.removeLast();
        }
        return;
    }
    // The list gets its first pan before Selected is checked, so the fallback to index 0 always
    // has a pan to replace.
    if (Pans.Colors.isEmpty()) Pans.Colors << QString(kFirstPanOfEmptyPalette);
    if (Pans.Selected < 0 || Pans.Selected >= Pans.Colors.size()) Pans.Selected = 0;
    Pans.Colors[Pans.Selected] = text;
}

void LimitPanCount(QStringList& Colors, int Max) {
    while (Max >= 0 && Colors.size() > Max)
        Colors.removeLast();
}

QString ExportPanSetText(const QString& SetName, const QStringList& Colors) {
    QString out = SetName + "\r\n";
    // A text that can't be read is written as white, so the number and order of the pans are kept.
    for (const QString& c : Colors)
        out += "#" + QString::fromStdString(ColorToHex(PanTextToColor(c))) + "\r\n";
    return out;
}

namespace {

// The colour of a "#RRGGBB" token as the palettes store it.
QString PanTextOfCode(const QString& t) {
    const int red = t.mid(1, 2).toInt(nullptr, 16), green = t.mid(3, 2).toInt(nullptr, 16),
              blue = t.mid(5, 2).toInt(nullptr, 16);
    return QString::fromStdString(ColorToText(RGBColor(uint8_t(red), uint8_t(green), uint8_t(blue))));
}

// The text as ExportPanSetText writes it: a name line, then only "#RRGGBB" lines, each ending in
// CR LF. Its name line is the name as it stands and never a colour ("Decade", "Set 123456").
bool ReadExportedPanSet(const QString& text, TPanSetImport& r) {
    if (!text.endsWith("\r\n")) return false;
    QStringList lines = text.split("\r\n");
    // The closing CR LF leaves an empty last piece: "A\r\n#112233\r\n" splits into "A", "#112233"
    // and "". Without it, a name and at least one code must remain.
    lines.removeLast();
    if (lines.size() < 2) return false;
    static const QRegularExpression code("^#[0-9A-Fa-f]{6}$");
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!code.match(lines[i]).hasMatch()) return false;
    if (lines[0].contains('\r') || lines[0].contains('\n')) return false;
    // r is written only once every check has passed, so after a refusal the caller can go on with
    // the same empty result.
    r.Name = lines[0];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (r.Colors.size() >= kLargestMaxPanCount) {
            ++r.Dropped;
            continue;
        }
        r.Colors << PanTextOfCode(lines[i]);
    }
    return true;
}

} // namespace

TPanSetImport ImportPanSetText(const QString& Text) {
    TPanSetImport r;
    // This has to come before the loose scan, which would take a name such as "Facade" for a
    // six-digit code.
    if (ReadExportedPanSet(Text.left(kPanSetTextLimit), r)) return r;
    QString text = Text.left(kPanSetTextLimit);
    // A code glued to other text ("color:#FFF", "stroke#A0B0C0") becomes a token of its own.
    text.replace("#", "$#");
    for (const QString& line : text.split(QRegularExpression("\r\n|\r|\n"))) {
        if (line.trimmed().isEmpty()) continue;
        QString name = line;
        for (const QChar c : QString(":/*\\?><|&\""))
            name.replace(c, '-');
        // Takes out the "$" signs put in before each "#" above, so they don't show in the name.
        name.remove('$');
        r.Name = name;
        break;
    }
    QStringList tokens = Tokens(text);
    // Runs from the end so that removing a token doesn't shift those still to be checked. A bare
    // "A0B0C0" gains its "#"; only the six digits after the "#" are tested, so "#A0B0C0)" from
    // prose is kept and "#FFF" is dropped.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        QString& t = tokens[i];
        if (t.size() == 6 && IsSixHexDigits(t, 0)) t.prepend('#');
        if (!t.startsWith('#') || !IsSixHexDigits(t, 1)) tokens.removeAt(i);
    }
    for (const QString& t : tokens) {
        if (r.Colors.size() >= kLargestMaxPanCount) {
            ++r.Dropped;
            continue;
        }
        r.Colors << PanTextOfCode(t);
    }
    return r;
}

// For N = 30, count is 30 / 4 - 1 = 6 and a is 5, giving (0,5), (5,10) and so on up to (25,29);
// for N = 10 there is just (0,9). Each segment's end lies beyond its start, which BlendPanSegments
// needs for its division.
std::vector<std::pair<int, int>> RandomPanSegments(int N) {
    std::vector<std::pair<int, int>> s;
    if (N < 2) return s;
    // At least one segment: a small set is one gradient from its first pan to its last.
    const int count = std::max(1, N / 4 - 1);
    const int a = N / count;
    for (int j = 0; j < count; ++j)
        s.emplace_back(a * j, j == count - 1 ? N - 1 : a * (j + 1));
    return s;
}

void BlendPanSegments(std::vector<TColor>& Colors) {
    for (const auto& [start, end] : RandomPanSegments(int(Colors.size()))) {
        // Both end colours are copied before the loop writes over the segment. The last step has t
        // = 1 and leaves the shared boundary pan as it was, so the next segment starts from the
        // same colour.
        const TColor a = Colors[size_t(start)], b = Colors[size_t(end)];
        for (int i = start; i <= end; ++i)
            Colors[size_t(i)] = Lerp(a, b, float(i - start) / float(end - start));
    }
}

std::vector<TColor> RandomPanColors(int N, std::mt19937& Rng) {
    std::vector<TColor> c;
    std::uniform_int_distribution<int> channel(0, 254);
    for (int i = 0; i < std::max(0, N); ++i) {
        // Separate declarations fix the drawing order as red, green, blue; as arguments of one
        // call the order would be unspecified.
        const int r = channel(Rng), g = channel(Rng), b = channel(Rng);
        c.push_back(RGBColor(uint8_t(r), uint8_t(g), uint8_t(b)));
    }
    BlendPanSegments(c);
    return c;
}

void SortPansBySaturation(std::vector<TColor>& Colors) {
    std::stable_sort(Colors.begin(), Colors.end(),
                     [](TColor a, TColor b) { return RGBToHSV(a).S < RGBToHSV(b).S; });
}

QImage GeneratePanSetThumbnail(const QStringList& Colors, QSize Size, bool Ryb) {
    if (Size.width() < 1 || Size.height() < 1)
        throw ELumiwash("Unable to draw a pan set thumbnail of that size");
    QImage img(Size, QImage::Format_RGB32);
    const int n = int(Colors.size());
    if (n == 0) {
        img.fill(Qt::white);
        return img;
    }
    const int w = Size.width();
    std::vector<QRgb> column(static_cast<size_t>(w));
    std::vector<QRgb> cache(static_cast<size_t>(n), 0);
    std::vector<bool> known(static_cast<size_t>(n), false);
    for (int x = 0; x < w; ++x) {
        // With 3 pans over 5 columns the positions 0, 0.5, 1, 1.5, 2 round to pans 0, 0, 1, 2, 2,
        // so the first and last pans reach the edges. A single column shows pan 0 and avoids
        // dividing by zero.
        const int i = w > 1 ? std::clamp(RoundHalfEven(double(n - 1) * x / double(w - 1)), 0, n - 1) : 0;
        // Each pan's text is parsed at most once, however many columns show it.
        if (!known[size_t(i)]) {
            TColor c = PanTextToColor(Colors[i]);
            if (Ryb) c = ColorToRYB(c);
            cache[size_t(i)] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            known[size_t(i)] = true;
        }
        column[size_t(x)] = cache[size_t(i)];
    }
    for (int y = 0; y < Size.height(); ++y)
        std::copy(column.begin(), column.end(), reinterpret_cast<QRgb*>(img.scanLine(y)));
    return img;
}

} // namespace lw
