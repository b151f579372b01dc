#pragma once
// The pressure curve every tablet pressure passes through: a natural cubic spline through 2 to 32
// control points on a 0..255 grid, edited with the mouse in the curve dialog, bent by the brush
// panel's "Pressure Adjustment" slider, and kept in preset files (".acv": big-endian 16-bit words;
// version 4, the curve count, then the first curve's points as output, input pairs).
//
// Main thread only.
#include <array>
#include <filesystem>
#include <functional>
#include <string>

class QImage;

namespace lw {

struct TCurvePoint {
    int X = 0;
    int Y = 0;
};

class TAdjustmentCurve {
public:
    using TOnCurveChange = std::function<void(TAdjustmentCurve* Sender)>;
    static constexpr int kMaxPoints = 32;     // what the arrays and a file hold
    static constexpr int kMaxEditPoints = 31; // what the editor makes

    TAdjustmentCurve();

    // Points are 1-based: ptX[1..nPts].
    int aPt = -1;
    int nPts = 2;
    std::array<int, kMaxPoints + 1> ptX{};
    std::array<int, kMaxPoints + 1> ptY{};
    std::array<float, kMaxPoints + 1> ptP{};
    std::array<float, kMaxPoints + 1> ptU{};

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool PassThru() const { return FPassThru; }
    TOnCurveChange OnCurveChange;

    // The identity (0, 0)-(255, 255), in pass-through.
    void Reset(bool CallOnChange);
    void AddPoint(TCurvePoint pt);
    // Refused with "At least two points must exist." while the curve has two points.
    void DelPoint(int idx);

    void OnMouseDown(TCurvePoint p, bool LeftButton, bool RightButton);
    void OnMouseMove(TCurvePoint p, bool LeftButton);
    void OnMouseUp() { aPt = -1; }

    void UpdateLUT() { ComputeSpline(); }
    void ComputeSpline();
    // The spline on segment i at input x (0..255 units).
    double SplineValue(int i, float x) const;
    // Pressure 0..1 in, remapped pressure 0..1 out.
    float RemapCurve(float inSignal) const;
    // Value -1..1: a one-point bend (0 leaves the identity).
    void SetPressureAdjustmentSimple(float Value);

    // Draws the frame, grid, diagonal, points and curve into img (24-bit RGB, at least 272 x 272).
    void DrawCurve(QImage& img);

    // The preset file; a write replaces an existing file. Errors raise ELumiwash.
    void SaveToFile(const std::filesystem::path& aFilename) const;
    // Reads the first curve; a file that is not a valid version-4 curve is refused with a message
    // box and leaves the curve unchanged (false).
    bool LoadFromFile(const std::filesystem::path& aFilename);

private:
    void Changed() {
        if (OnCurveChange) OnCurveChange(this);
    }
    int HitPoint(TCurvePoint p, int from) const;
    bool FEnabled = true;
    bool FPassThru = true;
};

// The curve every pressure goes through.
extern TAdjustmentCurve GlobalPressureCurve;
// The presets folder (the program folder + "Curves/"), set when the curve dialog is created.
extern std::filesystem::path CurvesFolder;

// A Wu-style anti-aliased line into a 24-bit image: axis-parallel lines are solid; others blend the
// two pixels nearest the exact position at each step along the longer axis.
void DrawLineAA(QImage& img, int x0, int y0, int x1, int y1, unsigned rgb);
// color x weight + pixel x (1 - weight) per channel, to the nearest integer; outside pixels skipped.
void BlendPixel(QImage& img, int x, int y, unsigned rgb, double weight);

} // namespace lw
