/*
 * Holds a pressure curve as control points, edits them with the mouse, draws them and turns a pen
 * pressure into an adjusted one. The points are the source; ptU (interval widths) and ptP (second
 * derivatives) are derived from them by ComputeSpline, and SplineValue reads both, so
 * ComputeSpline has to run after points change and before a value is taken. Adding, deleting or
 * dragging a point leaves that to the caller or to the next DrawCurve. While the curve is disabled
 * or in pass-through, RemapCurve skips the spline altogether.
 */
#include "uDialogPressureCurve.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "uErrors.h"
#include "uPrompter.h"

namespace lw {

TAdjustmentCurve GlobalPressureCurve;
std::filesystem::path CurvesFolder;

namespace {
const char* kCaption = "Stylus Pressure Adjustment";

void CurveMessage(const std::string& text) {
    ShowMessageBox(TMsgKind::mkWarning, kCaption, text);
}
} // namespace

TAdjustmentCurve::TAdjustmentCurve() {
    FEnabled = true;
    Reset(true);
}

void TAdjustmentCurve::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    Changed();
}

void TAdjustmentCurve::Reset(bool CallOnChange) {
    aPt = -1;
    nPts = 2;
    ptX.fill(0);
    ptY.fill(0);
    ptP.fill(0.0f);
    ptU.fill(0.0f);
    ptX[1] = 0;
    ptY[1] = 0;
    ptX[2] = 255;
    ptY[2] = 255;
    ComputeSpline();
    FPassThru = true;
    if (CallOnChange) Changed();
}

// Inserts before the first point whose input is not smaller, which keeps ptX ascending as the
// segment search needs. With inputs 0 and 255, a point at 100 goes to index 2 and 255 moves to 3.
void TAdjustmentCurve::AddPoint(TCurvePoint pt) {
    if (nPts >= kMaxPoints) return; // the arrays are full
    int at = nPts + 1;
    for (int i = 1; i <= nPts; ++i)
        if (ptX[static_cast<size_t>(i)] >= pt.X) {
            at = i;
            break;
        }
    for (int i = nPts; i >= at; --i) {
        ptX[static_cast<size_t>(i + 1)] = ptX[static_cast<size_t>(i)];
        ptY[static_cast<size_t>(i + 1)] = ptY[static_cast<size_t>(i)];
    }
    ptX[static_cast<size_t>(at)] = pt.X;
    ptY[static_cast<size_t>(at)] = pt.Y;
    // The new point becomes the selected one, so the same mouse press can go on to drag it.
    aPt = at;
    ++nPts;
    FPassThru = false;
}

void TAdjustmentCurve::DelPoint(int idx) {
    if (nPts == 2) {
        CurveMessage("At least two points must exist.");
        return;
    }
    if (idx < 1 || idx > nPts) return;
    for (int i = idx; i < nPts; ++i) {
        ptX[static_cast<size_t>(i)] = ptX[static_cast<size_t>(i + 1)];
        ptY[static_cast<size_t>(i)] = ptY[static_cast<size_t>(i + 1)];
    }
    aPt = -1;
    --nPts;
    Changed();
}

int TAdjustmentCurve::HitPoint(TCurvePoint p, int from) const {
    for (int i = from; i <= nPts; ++i) {
        int dx = ptX[static_cast<size_t>(i)] - p.X, dy = ptY[static_cast<size_t>(i)] - p.Y;
        // Within 5 units counts as a hit: an offset of (3, 4) gives 25 and hits, (4, 4) gives 32
        // and misses.
        if (dx * dx + dy * dy <= 25) return i;
    }
    return -1;
}

void TAdjustmentCurve::OnMouseDown(TCurvePoint p, bool LeftButton, bool RightButton) {
    // The search starts at 2, so a press does not hit the first point; a later drag can still pick
    // it up in OnMouseMove.
    aPt = HitPoint(p, 2);
    if (LeftButton) {
        if (aPt != -1) {
            if (aPt != nPts) {
                auto i = static_cast<size_t>(aPt);
                // The input moves only strictly between its neighbours; outside them just the
                // output follows the mouse, so the points stay in order.
                if (p.X > ptX[i - 1] && p.X < ptX[i + 1]) ptX[i] = p.X;
                ptY[i] = p.Y;
            }
        } else if (nPts < kMaxEditPoints && p.X > 1) {
            AddPoint(p);
        }
    } else if (RightButton) {
        DelPoint(aPt);
    }
}

void TAdjustmentCurve::OnMouseMove(TCurvePoint p, bool LeftButton) {
    if (aPt == -1) aPt = HitPoint(p, 1);
    if (!LeftButton || aPt == -1) return;
    auto i = static_cast<size_t>(aPt);
    if (aPt == 1) {
        if (p.X < ptX[2]) ptX[i] = p.X;
    } else if (aPt == nPts) {
        if (p.X > ptX[i - 1]) ptX[i] = p.X;
    } else if (p.X > ptX[i - 1] && p.X < ptX[i + 1]) {
        ptX[i] = p.X;
    }
    ptY[i] = p.Y;
}

// Solves the natural spline's tridiagonal system for the second derivatives in ptP. For (0, 0),
// (128, 192), (255, 255) the widths are 128 and 127, d[2] is 510, r[2] is 6 x (0.496 - 1.5) =
// -6.02, and ptP[2] becomes about -0.0118, a downward bend.
void TAdjustmentCurve::ComputeSpline() {
    const int n = nPts;
    std::array<double, kMaxPoints + 2> d{}, r{};
    auto h = [this](int i) { return static_cast<double>(ptU[static_cast<size_t>(i)]); };
    // A zero-width interval has no slope of its own: it counts as flat.
    auto slope = [this, &h](int i) {
        return h(i) == 0.0 ? 0.0 : (ptY[static_cast<size_t>(i + 1)] - ptY[static_cast<size_t>(i)]) / h(i);
    };
    for (int i = 1; i <= n - 1; ++i)
        ptU[static_cast<size_t>(i)] =
            static_cast<float>(ptX[static_cast<size_t>(i + 1)] - ptX[static_cast<size_t>(i)]);
    for (int i = 2; i <= n - 1; ++i) {
        d[static_cast<size_t>(i)] = 2.0 * (ptX[static_cast<size_t>(i + 1)] - ptX[static_cast<size_t>(i - 1)]);
        r[static_cast<size_t>(i)] = 6.0 * (slope(i) - slope(i - 1));
    }
    // Forward elimination: each row removes its share from the next, so the rows must go in
    // ascending order. d is 0 where three neighbouring points share one input; such a row is
    // skipped to avoid a division by zero.
    for (int i = 2; i <= n - 2; ++i) {
        auto k = static_cast<size_t>(i);
        if (d[k] == 0.0) continue;
        r[k + 1] -= r[k] * h(i) / d[k];
        d[k + 1] -= h(i) * h(i) / d[k];
    }
    ptP[1] = 0.0f;
    ptP[static_cast<size_t>(n)] = 0.0f;
    for (int i = n - 1; i >= 2; --i) {
        auto k = static_cast<size_t>(i);
        ptP[k] = d[k] == 0.0 ? 0.0f : static_cast<float>((r[k] - h(i) * ptP[k + 1]) / d[k]);
    }
}

// Weights the two end outputs by the position t within the segment, then adds the cubic terms,
// which vanish at t = 0 and t = 1, so the curve meets its control points.
double TAdjustmentCurve::SplineValue(int i, float x) const {
    auto k = static_cast<size_t>(i);
    if (i >= nPts) return ptY[static_cast<size_t>(nPts)]; // past the last point: flat at its output
    const double h = ptU[k];
    if (h == 0.0) return ptY[k]; // a zero-width interval is flat
    const float t = static_cast<float>((x - ptX[k]) / h);
    const float s = 1.0f - t;
    const double td = t, sd = s;
    return td * ptY[k + 1] + sd * ptY[k] +
           h * h * ((td * td * td - td) * ptP[k + 1] + (sd * sd * sd - sd) * ptP[k]) / 6.0;
}

float TAdjustmentCurve::RemapCurve(float inSignal) const {
    if (!FEnabled || FPassThru) return inSignal;
    // A lifted pen stays at zero even when the first point's output lies above 0.
    if (inSignal == 0.0f) return 0.0f;
    const float x = inSignal * 255.0f;
    int a = 1;
    // Finds the last point at or below x, so of several points with one input the last one counts.
    // With inputs 0, 128 and 255, a signal of 0.6 is x = 153 and falls in segment 2.
    while (a < nPts && ptX[static_cast<size_t>(a + 1)] <= x)
        ++a;
    return static_cast<float>(std::clamp(SplineValue(a, x), 0.0, 255.0) / 255.0);
}

void TAdjustmentCurve::SetPressureAdjustmentSimple(float Value) {
    // No notice yet: listeners hear once, after the bend is in place and the spline computed.
    Reset(false);
    if (Value != 0.0f) {
        float fx, fy;
        if (Value < 0.0f) {
            fx = 0.5f + 0.375f * Value;
            fy = 0.5f;
        } else {
            fx = 0.625f + 0.275f * Value;
            fy = 0.625f + 0.125f * Value;
        }
        // Value -1 puts the point at (32, 128), which lifts light pressure; 0.5 puts it at (194,
        // 175), below the diagonal, which asks for a firmer press.
        AddPoint({static_cast<int>(std::nearbyint(static_cast<double>(fx) * 255.0)),
                  static_cast<int>(std::nearbyint(static_cast<double>(fy) * 255.0))});
    }
    UpdateLUT();
    Changed();
}

// ---- drawing ----

void BlendPixel(QImage& img, int x, int y, unsigned rgb, double weight) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    QRgb p = img.pixel(x, y);
    auto mix = [weight](int c, int q) {
        return static_cast<int>(std::nearbyint(c * weight + q * (1.0 - weight)));
    };
    img.setPixel(x, y,
                 qRgb(mix(static_cast<int>((rgb >> 16) & 0xFF), qRed(p)),
                      mix(static_cast<int>((rgb >> 8) & 0xFF), qGreen(p)),
                      mix(static_cast<int>(rgb & 0xFF), qBlue(p))));
}

namespace {
void Plot(QImage& img, int x, int y, unsigned rgb) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
    img.setPixel(x, y, 0xFF000000u | rgb);
}

// A pen line from (x0, y0) to (x1, y1), both ends included; with dotted, every other pixel.
void PenLine(QImage& img, int x0, int y0, int x1, int y1, unsigned rgb, bool dotted = false) {
    // Bresenham stepping with dy held negative, so one error term serves every direction. (0, 0)
    // to (3, 1) plots (0, 0), (1, 0), (2, 1), (3, 1).
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, k = 0;
    for (;;) {
        if (!dotted || (k & 1) == 0) Plot(img, x0, y0, rgb);
        ++k;
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// A hollow rectangle whose right and bottom edges lie at x1 - 1 and y1 - 1.
void FrameRect(QImage& img, int x0, int y0, int x1, int y1, unsigned rgb) {
    PenLine(img, x0, y0, x1 - 1, y0, rgb);
    PenLine(img, x0, y1 - 1, x1 - 1, y1 - 1, rgb);
    PenLine(img, x0, y0, x0, y1 - 1, rgb);
    PenLine(img, x1 - 1, y0, x1 - 1, y1 - 1, rgb);
}
} // namespace

void DrawLineAA(QImage& img, int x0, int y0, int x1, int y1, unsigned rgb) {
    if (x0 == x1 || y0 == y1) {
        PenLine(img, x0, y0, x1, y1, rgb);
        return;
    }
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    // Swapping the axes makes x the longer one, so each step covers a single column; the drawing
    // below swaps them back.
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double grad = static_cast<double>(y1 - y0) / (x1 - x0);
    for (int x = x0; x <= x1; ++x) {
        const double y = y0 + grad * (x - x0);
        const double k = std::floor(y);
        // The fraction splits the colour: at y = 10.25 pixel 10 gets 0.75 and pixel 11 gets 0.25.
        const double f = y - k;
        const int ki = static_cast<int>(k);
        if (steep) {
            BlendPixel(img, ki, x, rgb, 1.0 - f);
            BlendPixel(img, ki + 1, x, rgb, f);
        } else {
            BlendPixel(img, x, ki, rgb, 1.0 - f);
            BlendPixel(img, x, ki + 1, rgb, f);
        }
    }
}

void TAdjustmentCurve::DrawCurve(QImage& img) {
    constexpr unsigned kWhite = 0xFFFFFF, kGrey = 0x808080, kSilver = 0xC0C0C0, kBlack = 0x000000;
    // Mouse edits move points without recomputing, so the drawing brings the spline up to date
    // first.
    ComputeSpline();
    img.fill(QColor(255, 255, 255));
    (void)kWhite;
    FrameRect(img, 8, 8, 264, 264, kGrey);
    for (int k = 1; k <= 3; ++k) {
        int p = 8 + 64 * k;
        PenLine(img, 8, p, 263, p, kSilver, true);
        PenLine(img, p, 8, p, 263, kSilver, true);
    }
    PenLine(img, 8, 263, 263, 8, kSilver);
    const unsigned color = FEnabled ? kBlack : kGrey;
    for (int i = 1; i <= nPts; ++i) {
        int x = ptX[static_cast<size_t>(i)], y = ptY[static_cast<size_t>(i)];
        // A 7 x 7 handle centred on the point: input x lies in column x + 8, output y in row 263 -
        // y.
        FrameRect(img, x + 5, 263 - y - 3, x + 12, 263 - y + 4, color);
    }
    int px = ptX[1] + 8, py = 263 - ptY[1];
    if (ptX[1] > 0) PenLine(img, 8, py, px, py, color);
    for (int i = 1; i <= nPts - 1; ++i) {
        for (int x = ptX[static_cast<size_t>(i)]; x <= ptX[static_cast<size_t>(i + 1)]; ++x) {
            double sv = SplineValue(i, static_cast<float>(x));
            int v = std::clamp(static_cast<int>(sv), 0, 255);
            DrawLineAA(img, px, py, x + 8, 263 - v, color);
            px = x + 8;
            py = 263 - v;
        }
    }
    if (ptX[static_cast<size_t>(nPts)] < 255)
        PenLine(img, px, py, 263, 263 - ptY[static_cast<size_t>(nPts)], color);
}

// ---- preset files ----

void TAdjustmentCurve::SaveToFile(const std::filesystem::path& aFilename) const {
    std::vector<int> w = {4, 5, nPts};
    for (int j = 1; j <= nPts; ++j) {
        w.push_back(ptY[static_cast<size_t>(j)]);
        w.push_back(ptX[static_cast<size_t>(j)]);
    }
    for (int v : {2, 0, 0, 255, 255})
        w.push_back(v);
    std::string bytes;
    for (int v : w) {
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(v & 0xFF));
    }
    std::ofstream out(aFilename, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, because buffered bytes may fail only when they are flushed.
    if (!out) throw ELumiwash("Cannot write the curve file " + aFilename.string());
}

bool TAdjustmentCurve::LoadFromFile(const std::filesystem::path& aFilename) {
    std::ifstream in(aFilename, std::ios::binary);
    if (!in) {
        CurveMessage("Cannot open the curve file " + aFilename.string() + ".");
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t words = bytes.size() / 2;
    // Takes the low byte of a big-endian word, so each value read lies in 0..255.
    auto w = [&bytes](size_t k) { return static_cast<int>(bytes[2 * k + 1]); };
    if (words < 1 || w(0) != 4) {
        CurveMessage("File version is not supported.");
        return false;
    }
    if (words < 3) {
        CurveMessage("The curve file is too short.");
        return false;
    }
    const int n = w(2);
    if (n < 2 || n > kMaxPoints) {
        CurveMessage("The curve file has " + std::to_string(n) + " points; a curve has 2 to " +
                     std::to_string(kMaxPoints) + ".");
        return false;
    }
    // Three header words, then two per point: point j has its output in word 1 + 2j and its input
    // in word 2 + 2j.
    if (words < 3 + 2 * static_cast<size_t>(n)) {
        CurveMessage("The curve file is too short for its " + std::to_string(n) + " points.");
        return false;
    }
    // Equal inputs pass, smaller ones do not. The members are written only after this last check,
    // so a refused file changes nothing.
    for (int j = 2; j <= n; ++j)
        if (w(static_cast<size_t>(2 + 2 * j)) < w(static_cast<size_t>(2 * j))) {
            CurveMessage("The points of the curve file are not in ascending order of input.");
            return false;
        }
    ptP.fill(0.0f);
    ptU.fill(0.0f);
    nPts = n;
    for (int j = 1; j <= n; ++j) {
        ptY[static_cast<size_t>(j)] = w(static_cast<size_t>(1 + 2 * j));
        ptX[static_cast<size_t>(j)] = w(static_cast<size_t>(2 + 2 * j));
    }
    ComputeSpline();
    return true;
}

} // namespace lw
