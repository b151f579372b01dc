#pragma once
// An interpolating cubic spline through values at the integer parameters 0 .. N-1.
//
// End conditions: natural (zero second derivative at the first and the last node). Outside 0 .. N-1
// the end segments' cubics continue. One node gives a constant, two a straight line.
#include <vector>

#include "uTypes.h"

namespace lw {

class TCubicSpline {
public:
    TCubicSpline() = default;
    explicit TCubicSpline(const std::vector<float>& Values) { Assign(Values); }
    void Assign(const std::vector<float>& Values);
    float Value(float t) const;
    int NodeCount() const { return int(FY.size()); }

private:
    std::vector<float> FY;
    std::vector<float> FM;     // second derivatives at the nodes
    std::vector<float> FC, FD; // elimination scratch, kept so that a re-assignment allocates nothing
};

// Three coordinates, each its own spline over the same parameters.
class TCubicSpline3 {
public:
    void Assign(const std::vector<TVector3f>& Values);
    TVector3f Value(float t) const { return TVector3f(FX.Value(t), FY.Value(t), FZ.Value(t)); }

private:
    TCubicSpline FX, FY, FZ;
    std::vector<float> FValues; // one coordinate at a time
};

} // namespace lw
