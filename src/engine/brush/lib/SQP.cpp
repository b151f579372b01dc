/*
 * Minimises an objective under constraints g <= 0 by sequential quadratic programming. Each round
 * of Run picks the active constraints, solves a linear system for step and multipliers, shortens
 * the step until a merit value drops, and refines the Hessian estimate Lxx from finite-difference
 * gradients. Solve wraps Run with retries that discard more and more of the kept state. Lxx and
 * the penalty weights live in the problem and carry over between solves, while tolerances, the LU
 * routines and the console belong to the solver that owns the problems.
 */
#include "SQP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "uBrushAssert.h"

namespace lw {

namespace {

constexpr const char* kModule = "SQP";

// Text beyond 255 characters is cut off, so long strings such as the pivot log are appended
// outside this call.
std::string Fmt(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

inline float AbsF(float v) {
    return std::fabs(v);
}

} // namespace

const char* SQPStatusName(int Status) {
    switch (Status) {
    case stSimOK:
        return "SimOK";
    case stIttLimited:
        return "IttLimited";
    case stHessianSingular:
        return "HessianSingular";
    case stDivZero:
        return "DivZero";
    default:
        return "Unknown";
    }
}

// ---------------------------------------------------------------------------------------------------
// TSQPProblem

TSQPProblem::TSQPProblem(int n_Max, int m_Max, int p_Max)
    : Max_n(n_Max), Max_m(m_Max), Max_p(p_Max), n(n_Max), m(m_Max), p(p_Max) {
    const auto N = static_cast<std::size_t>(n_Max);
    const auto P = static_cast<std::size_t>(p_Max);
    SetVectorLength(x0, N);
    SetVectorLength(x1, N);
    SetVectorLength(g0, P);
    SetVectorLength(g1, P);
    SetVectorLength(df0, N);
    SetVectorLength(df1, N);
    SetVectorLength(lam_1, P);
    SetMatrixLength(dg0, P, N);
    SetMatrixLength(dg1, P, N);
    SetMatrixLength(Lxx, N, N);
    SetMatrixLength(dLxx, N, N);
    SetVectorLength(pen, P);
    SetVectorLength(h_bx, N);
    SetVectorLength(dL, N + P);
    SetVectorLength(LastPoint, N);
    ConstActive.assign(P, false);
    Scratch.Resize(n_Max, p_Max);
}

// The list takes ownership; the returned pointer is good only until the list drops the problem,
// which RecreateProblems does for each one.
TSQPProblem* TSQPProblem::CreateOwned(TSQPProblemList* AOwner, int aProblemIndex, int n_Max, int m_Max,
                                      int p_Max) {
    BrushAssert(AOwner != nullptr, kModule, "problem created without a list");
    auto problem = std::make_unique<TSQPProblem>(n_Max, m_Max, p_Max);
    problem->FOwner = AOwner;
    problem->FManager = AOwner->Owner();
    problem->ProblemIndex = aProblemIndex;
    TSQPProblem* raw = problem.get();
    AOwner->Add(std::move(problem));
    return raw;
}

// Forgets what earlier solves learned: the weights, the multipliers and the curvature. The next
// Evaluate is a whole one because the last point no longer counts.
void TSQPProblem::ResetProblem() {
    ZeroVector(pen);
    ZeroVector(lam_1);
    SetIdentity(Lxx);
    std::fill(ConstActive.begin(), ConstActive.end(), false);
    LastPointValid = false;
}

// Uses the partial objective when the point differs from the previous one only up to some index.
// In Gradients, the call for variable 3 restores variable 2 and shifts variable 3, so last is 3
// and whatever depends only on later variables is unchanged. An identical point gives last = -1.
float TSQPProblem::Evaluate(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame) {
    ++EvalCount;
    const bool track = x.size() == LastPoint.size();
    float f;
    if (track && LastPointValid && !IsFirstFrame && ObjectiveFunction.Partial()) {
        int last = static_cast<int>(x.size()) - 1;
        // Bit patterns, not values: 0 and -0 compare equal but need not lead to the same result.
        while (last >= 0 && std::bit_cast<uint32_t>(x[last]) == std::bit_cast<uint32_t>(LastPoint[last]))
            --last;
        f = ObjectiveFunction.Partial()(g, x, last);
    } else {
        f = ObjectiveFunction(g, x, IsFirstFrame);
    }
    // Stored after the call because the comparison above needs the previous point. A point of
    // another length cannot be compared, so it also makes the next evaluation a whole one.
    if (track) std::copy(x.begin(), x.end(), LastPoint.begin());
    LastPointValid = track;
    return f;
}

// An isolated problem queues its lines instead of calling the shared console; FlushConsoleLines
// replays them later in the same order.
void TSQPProblem::Say(const std::string& Msg, int ColorCode) {
    if (!FManager || !FManager->Console.Display) return;
    if (Isolated)
        ConsoleLines.push_back({Msg, ColorCode, false});
    else
        FManager->Console.Display(Msg, ColorCode);
}

void TSQPProblem::Say(const char* Msg, int ColorCode) {
    if (!FManager || !FManager->Console.Display) return;
    if (Isolated)
        ConsoleLines.push_back({Msg, ColorCode, false});
    else
        FManager->Console.Display(Msg, ColorCode);
}

// The clear is queued as an entry of its own, so it keeps its place among the lines around it.
void TSQPProblem::ClearConsole() {
    if (!FManager || !FManager->Console.Clear) return;
    if (Isolated)
        ConsoleLines.push_back({std::string(), 0, true});
    else
        FManager->Console.Clear();
}

void TSQPProblem::FlushConsoleLines() {
    if (FManager)
        for (const TSQPConsoleLine& l : ConsoleLines) {
            if (l.Clear) {
                if (FManager->Console.Clear) FManager->Console.Clear();
            } else if (FManager->Console.Display) {
                FManager->Console.Display(l.Msg, l.ColorCode);
            }
        }
    ConsoleLines.clear();
}

// Returns how many runs were made, not whether the last one succeeded. Starting from the kept Lxx
// the result is 1 to 4; with SetLxxIdentity the second kind of attempt would repeat the first, so
// it is skipped and the result is 1 to 3. Reaching the iteration limit counts as success.
int TSQPProblem::Solve(TSQPDataVector& x, bool SetLxxIdentity) {
    BrushAssert(FManager != nullptr, kModule, "problem solved without a solver");
    BrushAssert(static_cast<bool>(ObjectiveFunction), kModule, "problem solved without an objective");
    const auto ok = [](int s) { return s == stSimOK || s == stIttLimited; };
    const bool talk = FManager->Console.Display != nullptr;

    int status = Run(x, SetLxxIdentity);
    if (ok(status)) return 1;

    int a = 1;
    if (!SetLxxIdentity) {
        if (talk) Say(std::string(SQPStatusName(status)) + "; 1st recovery attempt", 1);
        status = Run(x, true);
        if (ok(status)) return 2;
        a = 2;
    }

    if (talk) Say(std::string(SQPStatusName(status)) + "; 2nd recovery attempt", 1);
    // Also drops the penalty weights, which the identity restart above had kept.
    ResetProblem();
    status = Run(x, true);
    if (ok(status)) return a + 1;

    if (talk) Say(std::string(SQPStatusName(status)) + "; 3rd recovery attempt", 1);
    // A solver-wide reset would touch problems other than this one, so an isolated problem clears
    // only its own state here and leaves a request for ApplyIsolatedResets.
    if (Isolated) {
        WideResetAsked = true;
        Scratch.Zero();
        ResetProblem();
    } else {
        FManager->ResetSolver();
    }
    status = Run(x, true);
    if (talk) Say(std::string(SQPStatusName(status)) + "; Was last attempt", 1);
    return a + 2;
}

// The objective plus a weighted charge for each violated constraint; satisfied ones add nothing.
// With f = 2, g = {0.5, -1} and weights {4, 4} the merit is 4.
float TSQPProblem::Merit(float f, const TSQPDataVector& g) const {
    float psi = f;
    for (int i = 0; i < p; ++i)
        psi = SqpMulAdd(psi, std::max(g[i], 0.0f), pen[i]);
    return psi;
}

// Forward differences, one evaluation for each variable. f and g must be the values at x itself,
// since they are subtracted from each shifted result.
void TSQPProblem::Gradients(const TSQPDataVector& x, float f, const TSQPDataVector& g, TSQPDataVector& df,
                            TSQPMatrix& dg) {
    auto& S = Scratch;
    TSQPDataVector& xt = S.xt;
    TSQPDataVector& gt = S.gt;
    std::copy_n(x.begin(), std::min(xt.size(), x.size()), xt.begin());
    const float fdTol = FManager->FFD_TOL;
    const float machEps = FManager->FMACH_EPS;
    for (int j = 0; j < n; ++j) {
        // The step scales with the variable but has a floor, so x[j] = 0 does not lead to a
        // division by zero. With both settings at 0.001, x = 50 gives 0.05, while x = 0.2 gives
        // 0.0002, raised to 0.001.
        const float h = std::max(AbsF(SqpMul(fdTol, x[j])), machEps);
        xt[j] = SqpAdd(x[j], h);
        const float ft = Evaluate(gt, xt, false);
        // Put back at once, so each evaluation differs from x in a single variable.
        xt[j] = x[j];
        const double invH = 1.0 / static_cast<double>(h);
        df[j] = static_cast<float>((static_cast<double>(ft) - static_cast<double>(f)) * invH);
        for (int i = 0; i < p; ++i)
            dg[i][j] = static_cast<float>((static_cast<double>(gt[i]) - static_cast<double>(g[i])) * invH);
    }
}

// Solves for the step and the multipliers together. The matrix holds Lxx in its upper left, the
// active constraint gradients along both borders and zeros in the lower right; the right side is
// -df0 followed by -g0. Reads ConstActive and ActConstCount, which must agree.
bool TSQPProblem::SolveKKT() {
    auto& S = Scratch;
    const int a = ActConstCount;
    const int N = n + a;
    // The previous factorisation overwrote K in place, and the lower right block is not written
    // below, so it must be cleared here.
    for (int i = 0; i < N; ++i)
        std::fill_n(S.K[i].begin(), N, 0.0f);
    for (int i = 0; i < n; ++i) {
        std::copy_n(Lxx[i].begin(), n, S.K[i].begin());
        S.b[i] = -df0[i];
    }
    int k = 0;
    for (int l = 0; l < p; ++l) {
        if (!ConstActive[l]) continue;
        for (int i = 0; i < n; ++i) {
            S.K[i][n + k] = dg0[l][i];
            S.K[n + k][i] = dg0[l][i];
        }
        S.b[n + k] = -g0[l];
        ++k;
    }

    // On failure both results are zeroed, so no stale step or multiplier remains.
    if (!FManager->FactorLU(S, N)) {
        ZeroVector(h_bx);
        ZeroVector(lam_1);
        return false;
    }
    FManager->SolveLU(S, N);
    for (int j = 0; j < n; ++j)
        h_bx[j] = S.sol[j];
    // Entries past n are not part of the problem; keep them out of the step.
    std::fill(h_bx.begin() + n, h_bx.end(), 0.0f);
    // Inactive constraints keep multiplier 0. The loop below walks the active ones in the same
    // order as the assembly, which is how row n + k finds its constraint again.
    ZeroVector(lam_1);
    k = 0;
    for (int l = 0; l < p; ++l) {
        if (!ConstActive[l]) continue;
        lam_1[l] = S.sol[n + k];
        ++k;
    }
    return true;
}

// Damped BFGS update from the step s and the change y in the Lagrangian's gradient. Both gradients
// use the same multipliers, so y reflects the move alone. Needs the old and the new point side by
// side and returns false, with Lxx untouched, when a divisor would be zero.
bool TSQPProblem::UpdateHessian() {
    auto& S = Scratch;
    for (int j = 0; j < n; ++j) {
        S.s[j] = SqpSub(x1[j], x0[j]);
        float l0 = df0[j];
        float l1 = df1[j];
        for (int l = 0; l < p; ++l) {
            if (!ConstActive[l]) continue;
            l0 = SqpMulAdd(l0, lam_1[l], dg0[l][j]);
            l1 = SqpMulAdd(l1, lam_1[l], dg1[l][j]);
        }
        S.gradL0[j] = l0;
        S.gradL1[j] = l1;
        S.y[j] = SqpSub(l1, l0);
    }
    float sy = 0.0f, sBs = 0.0f;
    SqpMatVec(S.Bs.data(), Lxx, S.s.data(), n);
    for (int i = 0; i < n; ++i) {
        sy = SqpMulAdd(sy, S.s[i], S.y[i]);
        sBs = SqpMulAdd(sBs, S.s[i], S.Bs[i]);
    }
    if (sBs == 0.0f) {
        Say("WARNING: dHd=0: Skip Lxx update", 1);
        return false;
    }
    // Too little or negative curvature would spoil the positive definiteness of Lxx, so y is
    // blended with Bs until sy equals 0.2 * sBs. With sBs = 1 and sy = -1, theta is 0.8 / 2 = 0.4
    // and the new sy is -0.4 + 0.6 = 0.2.
    if (sy < SqpMul(0.2f, sBs)) {
        const float theta = static_cast<float>(0.8 * static_cast<double>(sBs) /
                                               (static_cast<double>(sBs) - static_cast<double>(sy)));
        const double oneMinus = 1.0 - static_cast<double>(theta);
        for (int i = 0; i < n; ++i)
            S.y[i] = static_cast<float>(static_cast<double>(theta) * S.y[i] + oneMinus * S.Bs[i]);
        sy = 0.0f;
        for (int i = 0; i < n; ++i)
            sy = SqpMulAdd(sy, S.s[i], S.y[i]);
    }
    if (sy == 0.0f) {
        Say("WARNING: gd=0: Skip Lxx update", 1);
        return false;
    }
    // Bs was computed in full from the old Lxx, so the rows can now be changed one after another
    // without disturbing each other.
    const double invSy = 1.0 / static_cast<double>(sy);
    const double invSBs = 1.0 / static_cast<double>(sBs);
    for (int k = 0; k < n; ++k)
        SqpRankTwoRow(Lxx[k].data(), dLxx[k].data(), S.y.data(), S.Bs.data(), S.y[k], S.Bs[k], invSy, invSBs, n);
    return true;
}

void TSQPProblem::IterationLine(int k, float r) {
    float dx = 0.0f;
    for (int j = 0; j < n; ++j) {
        const float d = SqpSub(x1[j], x0[j]);
        dx = SqpMulAdd(dx, d, d);
    }
    dx = dx > 0.0f ? std::sqrt(dx) : 0.0f;
    Say(Fmt("%.2d, f=%.4f, |g|=%.4f, |dx|=%.6f, |dL|=%.6f", k, f0, NormK(g0, static_cast<std::size_t>(p)), dx,
            r),
        0);
}

// Hands the result back to the caller. Run passes through here on every exit except a singular
// system, after which x still holds its starting values.
void TSQPProblem::Finish(TSQPDataVector& x, const TSQPDataVector& Point, float Value, int k) {
    LastIttCount = k;
    std::copy_n(Point.begin(), std::min(x.size(), Point.size()), x.begin());
    ObjectiveFunctionValue = Value;
    const int verbal = FManager->Verbal;
    if (verbal > 0) Say(Fmt("# of func. eval. for Tuft %d: %d", ProblemIndex, EvalCount), 0);
    if (verbal > 1) Say(Fmt("n=%d, max n=%d, m=%d max m=%d, p=%d max p=%d", n, Max_n, m, Max_m, p, Max_p), 0);
    auto& S = Scratch;
    if (verbal > 2 && S.PivotCount > 0) {
        std::string rows = S.PivotLog;
        // Each logged row ends in a comma and a space; the last pair is cut off.
        if (rows.size() >= 2) rows.resize(rows.size() - 2);
        Say(Fmt("%d LU pivot swaps at row(s) ", S.PivotCount) + rows, 0);
    }
}

// One attempt from x. Index 0 names the current point and index 1 the trial point; each round ends
// by moving the second onto the first.
int TSQPProblem::Run(TSQPDataVector& x, bool SetLxxIdentity) {
    TSQPSolver& M = *FManager;
    auto& S = Scratch;
    EvalCount = 0;
    // What the objective derived before this run may rest on a base frame, a touch or plastic state
    // that has changed since; the run starts with a whole evaluation.
    LastPointValid = false;
    if (M.Verbal == 1) ClearConsole();
    if (M.Verbal > 0) {
        S.PivotLog.clear();
        S.PivotCount = 0;
    }
    if (SetLxxIdentity) SetIdentity(Lxx);
    ZeroVector(lam_1);

    std::copy_n(x.begin(), std::min(x0.size(), x.size()), x0.begin());
    f0 = Evaluate(g0, x0, true);
    Gradients(x0, f0, g0, df0, dg0);
    int k = 0;

    for (;;) {
        // Active set.
        ActConstCount = 0;
        for (int i = 0; i < p; ++i) {
            // A constraint takes part when it is reached or violated, or when the previous system
            // gave it a positive multiplier. More than n of them would make the system singular,
            // so lower indexes win: with n = 2 and three violated constraints, the third is left
            // out.
            const bool act = (g0[i] >= 0.0f || lam_1[i] > 0.0f) && ActConstCount < n;
            ConstActive[i] = act;
            if (act) ++ActConstCount;
        }

        if (!SolveKKT()) return stHessianSingular;

        // Optimality residual.
        for (int j = 0; j < n; ++j) {
            // The Lagrangian's gradient at x0, which vanishes at an optimum; the entries after it
            // hold the remaining violations, so a small norm means both stationary and feasible.
            float v = df0[j];
            for (int i = 0; i < p; ++i)
                if (ConstActive[i]) v = SqpMulAdd(v, lam_1[i], dg0[i][j]);
            dL[j] = v;
        }
        for (int i = 0; i < p; ++i)
            dL[n + i] = std::max(g0[i], 0.0f);
        const float r = NormK(dL, static_cast<std::size_t>(n + p));

        if (M.FSQPTol >= r) {
            if (M.Verbal > 2) Say(Fmt("norm( dL ) = %.8f", r), 0);
            Finish(x, x0, f0, k);
            return stSimOK;
        }

        // Penalty weights.
        if (k > 0 || M.FContUpdate) {
            for (int i = 0; i < p; ++i) {
                const float al = AbsF(lam_1[i]);
                pen[i] = std::max(al, static_cast<float>((static_cast<double>(al) + pen[i]) * 0.5));
            }
        } else {
            const float ndf = NormK(df0, static_cast<std::size_t>(n));
            for (int i = 0; i < p; ++i) {
                const float ndg = NormK(dg0[i], static_cast<std::size_t>(n));
                pen[i] = static_cast<float>(static_cast<double>(ndf) / std::max(ndg, M.FMACH_EPS));
            }
        }

        // Backtracking line search on the merit function.
        const float psi0 = Merit(f0, g0);
        float alpha = 1.0f;
        // Tries the full step, then 1/3, 1/9 and so on, down to 3^-9. If no trial lowers the
        // merit, the last and shortest one is taken anyway. A NaN merit fails the comparison and
        // so shortens the step too.
        for (int trial = 0; trial < 10; ++trial) {
            AddScaled(x1, x0, alpha, h_bx);
            f1 = Evaluate(g1, x1, false);
            if (psi0 > Merit(f1, g1)) break;
            alpha = static_cast<float>(static_cast<double>(alpha) * (1.0 / 3.0));
        }

        if (M.Verbal > 0) IterationLine(k, r);

        // x1, f1 and g1 still belong to the same trial here, whichever way the loop ended.
        Gradients(x1, f1, g1, df1, dg1);
        // Must come before the copies below, which overwrite the old point and gradients it
        // compares with.
        const bool ok = UpdateHessian();

        f0 = f1;
        std::copy(x1.begin(), x1.end(), x0.begin());
        if (p > 0) std::copy(g1.begin(), g1.end(), g0.begin());
        std::copy(df1.begin(), df1.end(), df0.begin());
        for (int i = 0; i < Max_p; ++i)
            std::copy(dg1[i].begin(), dg1[i].end(), dg0[i].begin());
        ++k;

        // Convergence is tested only at the top of a round, so the step that reaches the limit
        // ends as stIttLimited even if it landed on the optimum.
        if (k < M.MAX_ITT_SQP && ok) continue;

        if (M.Verbal > 2) {
            Say("Max. no. of iterations exceeded", 0);
            IterationLine(k, r);
        }
        Finish(x, x1, f1, k);
        return ok ? stIttLimited : stDivZero;
    }
}

// ---------------------------------------------------------------------------------------------------
// TSQPProblemList

void TSQPProblemList::Clear() {
    for (auto& item : FItems)
        item->FOwner = nullptr;
    FItems.clear();
}

TSQPSolver::TSQPSolver(int n_Max, int m_Max, int p_Max, int aProblemCount) {
    // Set first, because SetVariableCounts creates this many problems. The tolerances can follow,
    // as creating problems does not read them.
    FProblemCount = aProblemCount;
    SetVariableCounts(n_Max, m_Max, p_Max);
    MAX_ITT_SQP = 10;
    FMACH_EPS = FFD_TOL = FSQPTol = 0.001f;
    FContUpdate = false;
    LUPivoted = true;
}

// ---------------------------------------------------------------------------------------------------
// TSQPScratch

void TSQPScratch::Resize(int n_Max, int p_Max) {
    const auto N = static_cast<std::size_t>(n_Max + p_Max);
    const auto nn = static_cast<std::size_t>(n_Max);
    SetMatrixLength(K, N, N);
    SetVectorLength(b, N);
    SetVectorLength(sol, N);
    SetVectorLength(scale, N);
    perm.assign(N, 0);
    for (auto* v : {&s, &y, &Bs, &gradL0, &gradL1, &row, &xt})
        SetVectorLength(*v, nn);
    SetVectorLength(gt, static_cast<std::size_t>(p_Max));
    PivotLog.reserve(4 * N + 16);
}

// perm is left alone because FactorLU rewrites the entries it uses.
void TSQPScratch::Zero() {
    ZeroMatrix(K);
    for (auto* v : {&b, &sol, &scale, &s, &y, &Bs, &gradL0, &gradL1, &row, &xt, &gt})
        ZeroVector(*v);
}

// ---------------------------------------------------------------------------------------------------
// TSQPSolver

void TSQPSolver::RecreateProblems() {
    Problems.Clear();
    for (int i = 0; i < FProblemCount; ++i)
        TSQPProblem::CreateOwned(&Problems, i, MaxN, MaxM, MaxP);
}

void TSQPSolver::SetVariableCounts(int n_Max, int m_Max, int p_Max) {
    BrushAssert(n_Max >= 0 && m_Max >= 0 && p_Max >= 0, kModule, "negative problem size");
    // Stored before RecreateProblems, which reads them; the reset afterwards starts every new
    // problem with an identity Lxx.
    MaxN = n_Max;
    MaxM = m_Max;
    MaxP = p_Max;
    RecreateProblems();
    ResetSolver();
    if (Console.Display) Console.Display(Fmt("Pr n = %d m = %d p = %d", n_Max, m_Max, p_Max), 0);
}

void TSQPSolver::SetProbCount(int Value) {
    FProblemCount = Value;
    RecreateProblems();
}

// Enables the problems with the lowest indexes: a value of 3 out of 5 leaves 0, 1 and 2 enabled.
void TSQPSolver::SetActiveProblemCount(int Value) {
    FActiveProblemCount = Value;
    for (int i = 0; i < Problems.Count(); ++i)
        Problems[i]->Enabled = i < Value;
}

void TSQPSolver::SetContUpdate(bool Value) {
    FContUpdate = Value;
    for (int i = 0; i < Problems.Count(); ++i)
        Problems[i]->FContinuousUpdate = Value;
}

void TSQPSolver::SetFD_TOL(float x) {
    BrushAssert(x > 0.0f, kModule, "FD_TOL must be positive");
    FFD_TOL = x;
}

// Serves as the floor of the difference step and of the divisor in the first penalty weights, so
// zero would allow a division by zero.
void TSQPSolver::SetMACH_EPS(float x) {
    BrushAssert(x > 0.0f, kModule, "MACH_EPS must be positive");
    FMACH_EPS = x;
}

void TSQPSolver::SetSQPTol(float x) {
    BrushAssert(x > 0.0f, kModule, "SQPTol must be positive");
    FSQPTol = x;
}

// Wipes every problem, including those already solved; Solve calls it directly only when the
// problem is not isolated.
void TSQPSolver::ResetSolver() {
    for (int i = 0; i < Problems.Count(); ++i) {
        Problems[i]->Scratch.Zero();
        Problems[i]->ResetProblem();
    }
}

// Gives the state that solving in Order one by one would have left after a solver-wide reset. Only
// the last request matters: its problem and those after it keep their state, the others are reset,
// including problems not in Order. With Order {2, 0, 1} and a request from 0, problem 2 is reset
// while 0 and 1 are kept.
void TSQPSolver::ApplyIsolatedResets(const int* Order, int Count) {
    int last = -1;
    for (int k = 0; k < Count; ++k)
        if (Problem(Order[k])->WideResetAsked) last = k;
    for (int k = 0; k < Count; ++k)
        Problem(Order[k])->WideResetAsked = false;
    if (last < 0) return;
    for (int j = 0; j < Problems.Count(); ++j) {
        bool later = false;
        for (int k = last; k < Count && !later; ++k)
            later = Order[k] == j;
        if (later) continue;
        Problems[j]->Scratch.Zero();
        Problems[j]->ResetProblem();
    }
}

// Factors K in place with scaled row pivoting: multipliers end up below the diagonal, the upper
// triangle on and above it, and the row order in perm. Returns false for a singular matrix, whose
// contents must not go to SolveLU.
bool TSQPSolver::FactorLU(TSQPScratch& S, int N) const {
    if (N <= 0) return true;
    auto& K = S.K;
    auto& P = S.perm;
    auto& scale = S.scale;
    bool failed = false;
    for (int i = 0; i < N; ++i) {
        P[i] = i;
        float s = SqpRowAbsMax(K[i].data(), N);
        if (s == 0.0f) {
            failed = true;
            s = 1.0f;
        }
        // Weighs each row by its largest entry, so a row of big numbers gains no advantage. Of the
        // rows (1, 1000) and (1, 1), the first scores 0.001 and the second 1, so the second
        // becomes the pivot.
        scale[i] = static_cast<float>(1.0 / static_cast<double>(s));
    }
    for (int i = 0; i < N - 1; ++i) {
        int f = i;
        float best = SqpMul(AbsF(K[i][i]), scale[i]);
        for (int j = i + 1; j < N; ++j) {
            const float v = SqpMul(AbsF(K[j][i]), scale[j]);
            if (v > best) {
                best = v;
                f = j;
            }
        }
        if (best == 0.0f) {
            failed = true;
            continue;
        }
        if (LUPivoted && f > i) {
            if (Verbal > 2) {
                S.PivotLog += std::to_string(f);
                S.PivotLog += ", ";
                ++S.PivotCount;
            }
            // The columns left of i already hold multipliers, which must travel with their row to
            // stay in step with perm.
            std::swap(K[f], K[i]); // whole rows: every one of the N columns
            std::swap(P[f], P[i]);
            std::swap(scale[f], scale[i]);
        }
        if (K[i][i] == 0.0f) {
            // Without row exchanges the usable pivot may lie in another row; this column cannot be
            // eliminated, so the system has no factorisation here.
            failed = true;
            continue;
        }
        SqpEliminateBelow(K, i, N, 1.0 / static_cast<double>(K[i][i]));
    }
    // The loop stops one row short, so the last pivot is checked here; SolveLU divides by it.
    if (K[N - 1][N - 1] == 0.0f) failed = true;
    return !failed;
}

// Needs a successful FactorLU with the same N. b is read through perm and stays unchanged; the
// solution lands in sol.
void TSQPSolver::SolveLU(TSQPScratch& S, int N) const {
    auto& K = S.K;
    auto& P = S.perm;
    auto& b = S.b;
    auto& z = S.sol;
    // Forward substitution (unit lower triangle); y is kept in z. Column by column: once z[j] is final it
    // is taken off every row below, so each row still subtracts its terms in the order j = 0, 1, ...
    // (the same roundings as a row's running sum) while the rows' sums no longer wait on each other.
    for (int i = 0; i < N; ++i)
        z[i] = b[P[i]];
    for (int j = 0; j < N; ++j) {
        const float zj = z[j];
        for (int i = j + 1; i < N; ++i)
            z[i] = SqpMulSub(z[i], K[i][j], zj);
    }
    // Backward substitution.
    for (int i = N - 1; i >= 0; --i) {
        // Rows are taken from the bottom up, so each z[k] used here is already final.
        float v = z[i];
        for (int k = i + 1; k < N; ++k)
            v = SqpMulSub(v, K[i][k], z[k]);
        z[i] = static_cast<float>(static_cast<double>(v) / static_cast<double>(K[i][i]));
    }
}

} // namespace lw
