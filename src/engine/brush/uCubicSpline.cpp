/*
 * Fits a cubic through evenly spaced values by solving for the second derivatives once in Assign,
 * so that Value only evaluates one segment. TCubicSpline3 does this per coordinate.
 */
#include "uCubicSpline.h"

#include <cmath>

namespace lw {

void TCubicSpline::Assign(const std::vector<float>& Values) {
    FY = Values;
    const size_t n = FY.size();
    FM.assign(n, 0.0f);
    // With fewer than three values the zero derivatives remain, which leaves a constant or a
    // straight line.
    if (n < 3) return;
    // M[i-1] + 4 M[i] + M[i+1] = 6 (y[i+1] - 2 y[i] + y[i-1]) for the inner nodes, M at both ends 0:
    // a tridiagonal system, solved by elimination forward and substitution back.
    const size_t m = n - 2;
    std::vector<float>& c = FC;
    std::vector<float>& d = FD;
    c.resize(m);
    d.resize(m);
    for (size_t k = 0; k < m; ++k) {
        const size_t i = k + 1;
        // Values 0, 1, 0 give -12 here and a middle derivative of -3; Value(0.5) is then 0.6875.
        const float rhs = 6.0f * (FY[i + 1] - 2.0f * FY[i] + FY[i - 1]);
        if (k == 0) {
            c[k] = 1.0f / 4.0f;
            d[k] = rhs / 4.0f;
        } else {
            // c stays between 0.25 and 0.27, so the divisor cannot reach zero.
            const float denom = 4.0f - c[k - 1];
            c[k] = 1.0f / denom;
            d[k] = (rhs - d[k - 1]) / denom;
        }
    }
    for (size_t k = m; k-- > 0;) {
        FM[k + 1] = d[k] - (k + 1 < m ? c[k] * FM[k + 2] : 0.0f);
    }
}

float TCubicSpline::Value(float t) const {
    const int n = NodeCount();
    if (n == 0) return 0;
    if (n == 1) return FY[0];
    int i = int(std::floor(t));
    // Only the segment is clamped, not t, so the last node is reached with u = 1.
    if (i < 0) i = 0;
    if (i > n - 2) i = n - 2;
    const float u = t - float(i);
    const float v = 1.0f - u;
    return v * FY[size_t(i)] + u * FY[size_t(i) + 1] +
           ((v * v * v - v) * FM[size_t(i)] + (u * u * u - u) * FM[size_t(i) + 1]) / 6.0f;
}

void TCubicSpline3::Assign(const std::vector<TVector3f>& Values) {
    TCubicSpline* splines[3] = {&FX, &FY, &FZ};
    for (int k = 0; k < 3; ++k) {
        FValues.resize(Values.size());
        for (size_t i = 0; i < Values.size(); ++i)
            FValues[i] = Values[i][k];
        splines[k]->Assign(FValues);
    }
}

} // namespace lw
