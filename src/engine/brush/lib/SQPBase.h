#pragma once
// Vector and matrix helpers of the brush solver: dynamic arrays of 32-bit floats.
//
// Arithmetic rule of the solver: every stored value is a 32-bit float; a product or a sum is formed in
// double precision and rounded when it is stored, and running sums accumulate in 32 bits. The inline
// helpers below are the only place that rule is spelled out.
#include <cstddef>
#include <vector>

namespace lw {

using TSQPDataVector = std::vector<float>;
using TSQPMatrix = std::vector<TSQPDataVector>; // rows; an r x c matrix has r rows of length c
using TConstraintFlags = std::vector<bool>;

// a + t * b, rounded once to 32 bits.
inline float SqpMulAdd(float a, float t, float b) {
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(t) * static_cast<double>(b));
}
// a - t * b, rounded once to 32 bits.
inline float SqpMulSub(float a, float t, float b) {
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(t) * static_cast<double>(b));
}
// a * b, rounded to 32 bits.
inline float SqpMul(float a, float b) {
    return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
}
// a - b, rounded to 32 bits.
inline float SqpSub(float a, float b) {
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}
// a + b, rounded to 32 bits.
inline float SqpAdd(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

void SetVectorLength(TSQPDataVector& v, std::size_t len);                // new entries zero
void SetMatrixLength(TSQPMatrix& m, std::size_t rows, std::size_t cols); // new entries zero
void SetIdentity(TSQPMatrix& m);                                         // asserts square
void ZeroMatrix(TSQPMatrix& m);
void ZeroVector(TSQPDataVector& v);
// dst takes src's length and entries.
void CopyVector(TSQPDataVector& dst, const TSQPDataVector& src);
// Asserts equal lengths, then copies min(lengths) entries.
void CopyVectorChecked(TSQPDataVector& dst, const TSQPDataVector& src);
// Asserts equal row counts and equal lengths of row 0, then copies row by row (no reallocation when the
// rows already have the source's lengths).
void CopyMatrix(TSQPMatrix& dst, const TSQPMatrix& src);
// A vector of the length of row 0 holding row `row`.
TSQPDataVector GetRow(const TSQPMatrix& m, std::size_t row);
// r[i] := a[i] + t * b[i] for every entry of r.
void AddScaled(TSQPDataVector& r, const TSQPDataVector& a, float t, const TSQPDataVector& b);
// The solver's hot loops over whole rows, with the arithmetic of the helpers above done on several
// entries at once (the same operations and roundings, lane by lane, so the results are the same bits).
//
// dst[k] := SqpMulSub(dst[k], t, src[k]) for k < count.
void SqpRowMulSub(float* dst, const float* src, float t, int count);
// One column of an LU elimination: for every row j in (i, N) of K, factor := (float)(K[j][i] * inv)
// is stored in K[j][i] and, when it is not zero, SqpRowMulSub(K[j] + i + 1, K[i] + i + 1, factor,
// N - i - 1).
void SqpEliminateBelow(TSQPMatrix& K, int i, int N, double inv);
// The rank-two update of a row of the Hessian approximation, for l < count:
// d[l] := (float)(yk * y[l] * invSy - bk * b[l] * invSb), L[l] := SqpAdd(L[l], d[l]).
void SqpRankTwoRow(float* L, float* d, const float* y, const float* b, float yk, float bk, double invSy,
                   double invSb, int count);
// out[i] := the 32-bit running sum over j < n of SqpMulAdd(sum, m[i][j], v[j]), for i < n.
void SqpMatVec(float* out, const TSQPMatrix& m, const float* v, int n);
// max over j < count of |row[j]|, NaN entries left out (as std::max(s, |row[j]|) from s = 0 does).
float SqpRowAbsMax(const float* row, int count);
// sqrt of the sum of squares of the first k entries (32-bit running sum); 0 when the sum is not positive.
float NormK(const TSQPDataVector& v, std::size_t k);

} // namespace lw
