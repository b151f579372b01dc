#include "SQPBase.h"

#include <algorithm>
#include <cmath>

#include "uBrushAssert.h"

namespace lw {

namespace {
constexpr const char* kModule = "SQPBase";
}

void SetVectorLength(TSQPDataVector& v, std::size_t len) {
    v.resize(len, 0.0f);
}

void SetMatrixLength(TSQPMatrix& m, std::size_t rows, std::size_t cols) {
    m.resize(rows);
    for (auto& r : m)
        r.resize(cols, 0.0f);
}

void SetIdentity(TSQPMatrix& m) {
    BrushAssert(m.empty() || m.size() == m[0].size(), kModule, "identity of a non-square matrix");
    ZeroMatrix(m);
    for (std::size_t i = 0; i < m.size(); ++i)
        m[i][i] = 1.0f;
}

void ZeroMatrix(TSQPMatrix& m) {
    for (auto& r : m)
        std::fill(r.begin(), r.end(), 0.0f);
}

void ZeroVector(TSQPDataVector& v) {
    std::fill(v.begin(), v.end(), 0.0f);
}

void CopyVector(TSQPDataVector& dst, const TSQPDataVector& src) {
    if (dst.size() != src.size()) dst.resize(src.size());
    std::copy(src.begin(), src.end(), dst.begin());
}

void CopyVectorChecked(TSQPDataVector& dst, const TSQPDataVector& src) {
    BrushAssert(dst.size() == src.size(), kModule, "vector copy of mismatched lengths");
    std::copy_n(src.begin(), std::min(dst.size(), src.size()), dst.begin());
}

void CopyMatrix(TSQPMatrix& dst, const TSQPMatrix& src) {
    BrushAssert(dst.size() == src.size(), kModule, "matrix copy of mismatched row counts");
    BrushAssert(src.empty() || dst[0].size() == src[0].size(), kModule,
                "matrix copy of mismatched row lengths");
    for (std::size_t i = 0; i < src.size(); ++i)
        CopyVector(dst[i], src[i]);
}

TSQPDataVector GetRow(const TSQPMatrix& m, std::size_t row) {
    TSQPDataVector r(m.empty() ? 0 : m[0].size(), 0.0f);
    std::copy_n(m[row].begin(), std::min(r.size(), m[row].size()), r.begin());
    return r;
}

void AddScaled(TSQPDataVector& r, const TSQPDataVector& a, float t, const TSQPDataVector& b) {
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = SqpMulAdd(a[i], t, b[i]);
}

float NormK(const TSQPDataVector& v, std::size_t k) {
    float s = 0.0f;
    for (std::size_t i = 0; i < k; ++i)
        s = SqpMulAdd(s, v[i], v[i]);
    return s > 0.0f ? std::sqrt(s) : 0.0f;
}

} // namespace lw
