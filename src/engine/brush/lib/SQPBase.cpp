#include "SQPBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The row kernels work on four entries at a time in GCC's vector types: every lane does what the
// scalar helper does (widen, multiply, add or subtract in double, round to 32 bits), and IEEE
// arithmetic rounds each lane alone, so the results are bit for bit the scalar ones; contraction
// stays off (-ffp-contract=off). They are built twice, for AVX and for the baseline instruction set,
// and the loader picks one for the machine.
// The helpers are inlined into each clone, so no vector crosses a call and the warning about the
// calling convention of 32-byte vectors does not apply.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

using V4F = float __attribute__((vector_size(16)));
using V4D = double __attribute__((vector_size(32)));

[[gnu::always_inline]] inline V4F Load4(const float* p) {
    V4F v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void Store4(float* p, V4F v) {
    std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline V4D Widen(V4F v) {
    return __builtin_convertvector(v, V4D);
}
[[gnu::always_inline]] inline V4F Narrow(V4D v) {
    return __builtin_convertvector(v, V4F);
}

} // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LW_SQP_CLONES __attribute__((target_clones("avx", "default")))
#else
#define LW_SQP_CLONES
#endif

LW_SQP_CLONES void SqpRowMulSub(float* dst, const float* src, float t, int count) {
    const V4D tv = V4D{} + static_cast<double>(t);
    int k = 0;
    for (; k + 4 <= count; k += 4)
        Store4(dst + k, Narrow(Widen(Load4(dst + k)) - tv * Widen(Load4(src + k))));
    for (; k < count; ++k)
        dst[k] = SqpMulSub(dst[k], t, src[k]);
}

LW_SQP_CLONES void SqpEliminateBelow(TSQPMatrix& K, int i, int N, double inv) {
    const float* piv = K[size_t(i)].data() + i + 1;
    const int count = N - i - 1;
    for (int j = i + 1; j < N; ++j) {
        float* row = K[size_t(j)].data();
        const float factor = static_cast<float>(static_cast<double>(row[i]) * inv);
        row[i] = factor;
        if (factor == 0.0f) continue;
        float* dst = row + i + 1;
        const V4D tv = V4D{} + static_cast<double>(factor);
        int k = 0;
        for (; k + 8 <= count; k += 8) {
            const V4F a = Narrow(Widen(Load4(dst + k)) - tv * Widen(Load4(piv + k)));
            const V4F b = Narrow(Widen(Load4(dst + k + 4)) - tv * Widen(Load4(piv + k + 4)));
            Store4(dst + k, a);
            Store4(dst + k + 4, b);
        }
        for (; k + 4 <= count; k += 4)
            Store4(dst + k, Narrow(Widen(Load4(dst + k)) - tv * Widen(Load4(piv + k))));
        for (; k < count; ++k)
            dst[k] = SqpMulSub(dst[k], factor, piv[k]);
    }
}

LW_SQP_CLONES void SqpRankTwoRow(float* L, float* d, const float* y, const float* b, float yk, float bk,
                                 double invSy, double invSb, int count) {
    const V4D ykv = V4D{} + static_cast<double>(yk), bkv = V4D{} + static_cast<double>(bk);
    const V4D isy = V4D{} + invSy, isb = V4D{} + invSb;
    int l = 0;
    for (; l + 4 <= count; l += 4) {
        const V4F dl = Narrow(ykv * Widen(Load4(y + l)) * isy - bkv * Widen(Load4(b + l)) * isb);
        Store4(d + l, dl);
        Store4(L + l, Narrow(Widen(Load4(L + l)) + Widen(dl)));
    }
    for (; l < count; ++l) {
        d[l] = static_cast<float>(static_cast<double>(yk) * y[l] * invSy - static_cast<double>(bk) * b[l] * invSb);
        L[l] = SqpAdd(L[l], d[l]);
    }
}

LW_SQP_CLONES void SqpMatVec(float* out, const TSQPMatrix& m, const float* v, int n) {
    int i = 0;
    // Four rows at once: each lane keeps its own running sum in the same order as the scalar loop.
    for (; i + 4 <= n; i += 4) {
        const float* r0 = m[i].data();
        const float* r1 = m[i + 1].data();
        const float* r2 = m[i + 2].data();
        const float* r3 = m[i + 3].data();
        V4F acc{};
        for (int j = 0; j < n; ++j) {
            const V4F col{r0[j], r1[j], r2[j], r3[j]};
            acc = Narrow(Widen(acc) + Widen(col) * static_cast<double>(v[j]));
        }
        Store4(out + i, acc);
    }
    for (; i < n; ++i) {
        float s = 0.0f;
        for (int j = 0; j < n; ++j)
            s = SqpMulAdd(s, m[i][j], v[j]);
        out[i] = s;
    }
}

LW_SQP_CLONES float SqpRowAbsMax(const float* row, int count) {
    // A maximum does not round, so lanes may hold their own maxima; a NaN never wins a comparison,
    // as in std::max(s, |x|).
    using V4I = int __attribute__((vector_size(16)));
    const V4I absMask = V4I{} + 0x7FFFFFFF;
    V4F m{};
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        V4I bits;
        const V4F v = Load4(row + j);
        std::memcpy(&bits, &v, sizeof bits);
        bits &= absMask;
        V4F a;
        std::memcpy(&a, &bits, sizeof a);
        m = a > m ? a : m;
    }
    float s = 0.0f;
    for (int l = 0; l < 4; ++l)
        s = std::max(s, m[l]);
    for (; j < count; ++j)
        s = std::max(s, std::fabs(row[j]));
    return s;
}

float NormK(const TSQPDataVector& v, std::size_t k) {
    float s = 0.0f;
    for (std::size_t i = 0; i < k; ++i)
        s = SqpMulAdd(s, v[i], v[i]);
    return s > 0.0f ? std::sqrt(s) : 0.0f;
}

} // namespace lw
