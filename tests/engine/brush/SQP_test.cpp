// The brush solver on small problems with known answers; Eigen gives the reference solutions.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SQP.h"
#include "uErrors.h"

namespace lw {
namespace {

struct Captured {
    std::vector<std::pair<std::string, int>> Lines;
    int Clears = 0;
    void Attach(TSQPSolver& s) {
        s.Console.Display = [this](const std::string& m, int c) { Lines.emplace_back(m, c); };
        s.Console.Clear = [this] { ++Clears; };
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (auto& l : Lines)
            t.push_back(l.first);
        return t;
    }
    bool Has(const std::string& s) const {
        for (auto& l : Lines)
            if (l.first == s) return true;
        return false;
    }
};

// f = 1/2 x'Ax - b'x; constraints C x - d <= 0 (rows of C).
struct QP {
    Eigen::MatrixXd A;
    Eigen::VectorXd b;
    Eigen::MatrixXd C;
    Eigen::VectorXd d;
    TObjectiveFunction Objective() const {
        return [this](TSQPDataVector& g, const TSQPDataVector& x, bool) {
            const int n = int(b.size());
            Eigen::VectorXd v(n);
            for (int i = 0; i < n; ++i)
                v[i] = x[i];
            for (int i = 0; i < C.rows(); ++i)
                g[i] = float(C.row(i).dot(v) - d[i]);
            return float(0.5 * v.dot(A * v) - b.dot(v));
        };
    }
    // The KKT solution with the given constraints treated as equalities.
    Eigen::VectorXd Reference(const std::vector<int>& active) const {
        const int n = int(b.size()), a = int(active.size());
        Eigen::MatrixXd K = Eigen::MatrixXd::Zero(n + a, n + a);
        Eigen::VectorXd r(n + a);
        K.topLeftCorner(n, n) = A;
        r.head(n) = b;
        for (int k = 0; k < a; ++k) {
            K.block(0, n + k, n, 1) = C.row(active[k]).transpose();
            K.block(n + k, 0, 1, n) = C.row(active[k]);
            r[n + k] = d[active[k]];
        }
        return K.fullPivLu().solve(r);
    }
};

QP MakeQP(int n, int p) {
    QP q;
    q.A = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i) {
        q.A(i, i) = 2.0 + 0.5 * i;
        if (i + 1 < n) q.A(i, i + 1) = q.A(i + 1, i) = 0.3;
    }
    q.b = Eigen::VectorXd(n);
    for (int i = 0; i < n; ++i)
        q.b[i] = 1.0 + 0.25 * i;
    q.C = Eigen::MatrixXd::Zero(p, n);
    q.d = Eigen::VectorXd::Zero(p);
    return q;
}

TEST(SQPSolver, ConstructionAndSettings) {
    TSQPSolver s(30, 0, 1, 5);
    EXPECT_EQ(s.ProbCount(), 5);
    EXPECT_EQ(s.ProblemSize(), 31);
    EXPECT_EQ(s.MAX_ITT_SQP, 10);
    EXPECT_FLOAT_EQ(s.SQPTol(), 0.001f);
    EXPECT_TRUE(s.LUPivoted);
    for (int i = 0; i < 5; ++i) {
        auto* pr = s.Problem(i);
        EXPECT_EQ(pr->ProblemIndex, i);
        EXPECT_EQ(pr->Manager(), &s);
        EXPECT_EQ(pr->n, 30);
        EXPECT_EQ(pr->Lxx[3][3], 1.0f);
        EXPECT_EQ(pr->Lxx[3][4], 0.0f);
    }
    EXPECT_THROW(s.SetFD_TOL(0), EAssertionFailed);
    EXPECT_THROW(s.SetMACH_EPS(-1), EAssertionFailed);
    EXPECT_THROW(s.SetSQPTol(0), EAssertionFailed);
    EXPECT_THROW(TSQPProblem::CreateOwned(nullptr, 0, 1, 0, 1), EAssertionFailed);

    s.SetActiveProblemCount(2);
    EXPECT_TRUE(s.Problem(1)->Enabled);
    EXPECT_FALSE(s.Problem(2)->Enabled);
    s.SetContUpdate(true);
    EXPECT_TRUE(s.Problem(4)->ContinuousUpdate());

    Captured c;
    c.Attach(s);
    s.SetVariableCounts(30, 0, 2);
    EXPECT_EQ(c.Texts(), std::vector<std::string>{"Pr n = 30 m = 0 p = 2"});
    EXPECT_FALSE(s.Problem(0)->ContinuousUpdate()); // new problems start without it
    EXPECT_EQ(s.Problem(0)->g0.size(), 2u);
}

TEST(SQPSolver, UnconstrainedQuadraticMatchesReference) {
    const int n = 3;
    QP q = MakeQP(n, 1);
    q.C(0, 0) = 1;
    q.d[0] = 100; // never reached
    TSQPSolver s(n, 0, 1, 1);
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = q.Objective();
    TSQPDataVector x(n, 0.0f);
    EXPECT_EQ(pr->Solve(x, true), 1);
    const Eigen::VectorXd ref = q.A.ldlt().solve(q.b);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], ref[i], 2e-3) << i;
    EXPECT_EQ(pr->ActConstCount, 0);
    EXPECT_EQ(pr->lam_1[0], 0.0f);
    EXPECT_NEAR(pr->ObjectiveFunctionValue, 0.5 * ref.dot(q.A * ref) - q.b.dot(ref), 1e-4);
    EXPECT_GT(pr->LastIttCount, 0);
}

TEST(SQPSolver, ActiveLinearConstraintsMatchKKTReference) {
    // One and two active constraints (each an equality at the optimum), one inactive.
    const int n = 5;
    QP q = MakeQP(n, 3);
    q.C.row(0) << 1, 1, 1, 1, 1;
    q.d[0] = 0.5;
    q.C.row(1) << 1, -1, 0, 0.5, 0;
    q.d[1] = -0.1;
    q.C.row(2) << 0, 0, 1, 0, 0;
    q.d[2] = 50;
    const Eigen::VectorXd ref = q.Reference({0, 1});
    // The reference is feasible for the inactive one and the multipliers are positive.
    ASSERT_GT(ref[n], 0);
    ASSERT_GT(ref[n + 1], 0);

    TSQPSolver s(n, 0, 3, 1);
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = q.Objective();
    TSQPDataVector x(n, 0.0f);
    const int attempts = pr->Solve(x, true);
    EXPECT_EQ(attempts, 1);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], ref[i], 3e-3) << i;
    EXPECT_NEAR(pr->lam_1[0], ref[n], 1e-2);
    EXPECT_NEAR(pr->lam_1[1], ref[n + 1], 1e-2);
    EXPECT_EQ(pr->lam_1[2], 0.0f);
    EXPECT_EQ(pr->ActConstCount, 2);
    EXPECT_TRUE(pr->ConstActive[0] && pr->ConstActive[1] && !pr->ConstActive[2]);
}

TEST(SQPSolver, NonlinearConstraintAndUnpivotedLU) {
    // Nearest point of the unit disk to (2, 1.5), from outside (from inside the constraint stays inactive
    // and the boundary is only approached as the penalty decays).
    for (bool pivoted : {true, false}) {
        TSQPSolver s(2, 0, 1, 1);
        s.LUPivoted = pivoted;
        auto* pr = s.Problem(0);
        pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
            g[0] = x[0] * x[0] + x[1] * x[1] - 1.0f;
            return (x[0] - 2) * (x[0] - 2) + (x[1] - 1.5f) * (x[1] - 1.5f);
        };
        TSQPDataVector x{1.6f, 1.2f};
        EXPECT_EQ(pr->Solve(x, true), 1) << pivoted;
        EXPECT_NEAR(x[0], 0.8f, 5e-3) << pivoted;
        EXPECT_NEAR(x[1], 0.6f, 5e-3) << pivoted;
        EXPECT_NEAR(pr->lam_1[0], 1.5f, 5e-2) << pivoted; // grad f = -2 (1.2, 0.9) = -lam * 2 (0.8, 0.6)
    }
}

TEST(SQPSolver, StartAtOptimumReturnsAfterOneGradient) {
    TSQPSolver s(3, 0, 1, 1);
    auto* pr = s.Problem(0);
    // Linear-free quadratic about (1, 2, 3); at the optimum the forward-difference gradient is h, which
    // stays under the tolerance.
    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = -1;
        return 0.01f * ((x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2) + (x[2] - 3) * (x[2] - 3));
    };
    TSQPDataVector x{1, 2, 3};
    EXPECT_EQ(pr->Solve(x, true), 1);
    EXPECT_EQ(pr->EvalCount, 1 + 3);
    EXPECT_EQ(pr->LastIttCount, 0);
    EXPECT_EQ(x, (TSQPDataVector{1, 2, 3}));
}

TEST(SQPSolver, FirstDirectionIsNegativeGradientWithIdentityHessian) {
    TSQPSolver s(3, 0, 1, 1);
    s.MAX_ITT_SQP = 1;
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = -5;
        return 3 * x[0] + x[1] * x[1] - 2 * x[2];
    };
    TSQPDataVector x{0, 1, 0};
    EXPECT_EQ(pr->Solve(x, true), 1); // iteration limit reached counts as success
    EXPECT_EQ(pr->LastIttCount, 1);
    EXPECT_NEAR(pr->h_bx[0], -3, 1e-2);
    EXPECT_NEAR(pr->h_bx[1], -2, 1e-2);
    EXPECT_NEAR(pr->h_bx[2], 2, 1e-2);
}

TEST(SQPSolver, ActiveSetRules) {
    // g exactly 0 is active; with one variable only one of two violated constraints becomes active.
    TSQPSolver s(1, 0, 2, 1);
    s.MAX_ITT_SQP = 1;
    auto* pr = s.Problem(0);
    int calls = 0;
    pr->ObjectiveFunction = [&](TSQPDataVector& g, const TSQPDataVector& x, bool first) {
        if (first) ++calls;
        g[0] = x[0] - 1;   // 0 at the start
        g[1] = -10 - x[0]; // inactive
        return (x[0] - 3) * (x[0] - 3);
    };
    TSQPDataVector x{1};
    pr->Solve(x, true);
    EXPECT_EQ(calls, 1); // only the first evaluation of a run is flagged
    EXPECT_TRUE(pr->ConstActive[0]);
    EXPECT_FALSE(pr->ConstActive[1]);
    EXPECT_NEAR(x[0], 1.0f, 1e-4); // the linearised constraint holds the point
    EXPECT_GT(pr->lam_1[0], 0);

    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = x[0] - 1;
        g[1] = 2 * x[0] - 1;
        return x[0] * x[0];
    };
    x = {5};
    pr->Solve(x, true);
    EXPECT_EQ(pr->ActConstCount, 1);
    EXPECT_TRUE(pr->ConstActive[0]);
    EXPECT_FALSE(pr->ConstActive[1]);
}

TEST(SQPSolver, SingularKKTRecoveryLadder) {
    // An active constraint with a zero gradient gives a zero KKT row: every run fails with status 2 and
    // leaves x untouched.
    for (bool identity : {false, true}) {
        TSQPSolver s(2, 0, 1, 2);
        Captured c;
        c.Attach(s);
        auto* pr = s.Problem(0);
        s.Problem(1)->Lxx[0][1] = 7; // the last rung resets every problem of the solver
        pr->LastIttCount = 42;
        pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
            g[0] = 0.5f;
            return x[0] * x[0] + x[1] * x[1];
        };
        TSQPDataVector x{0.25f, -0.5f};
        const int attempts = pr->Solve(x, identity);
        EXPECT_EQ(attempts, identity ? 3 : 4);
        EXPECT_EQ(x, (TSQPDataVector{0.25f, -0.5f}));
        EXPECT_EQ(pr->LastIttCount, 42);
        EXPECT_EQ(pr->h_bx[0], 0.0f);
        EXPECT_EQ(s.Problem(1)->Lxx[0][1], 0.0f);
        std::vector<std::string> want;
        if (!identity) want.push_back("HessianSingular; 1st recovery attempt");
        want.push_back("HessianSingular; 2nd recovery attempt");
        want.push_back("HessianSingular; 3rd recovery attempt");
        want.push_back("HessianSingular; Was last attempt");
        EXPECT_EQ(c.Texts(), want);
    }
}

TEST(SQPSolver, DependentActiveConstraintsAreSingular) {
    TSQPSolver s(2, 0, 2, 1);
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = x[0] + x[1] - 1;
        g[1] = x[0] + x[1] - 1;
        return x[0] * x[0] + x[1] * x[1];
    };
    TSQPDataVector x{1, 1};
    EXPECT_EQ(pr->Solve(x, true), 3);
    EXPECT_EQ(x, (TSQPDataVector{1, 1}));
}

TEST(SQPSolver, ZeroPivotWithoutRowExchangesFailsTheRun) {
    // A Hessian with a zero first diagonal entry is regular, but only a row exchange reaches its pivot.
    // Unpivoted, the run must stop with status 2 before any step (a division by the zero pivot would
    // hand the objective non-finite points) and leave x alone; the identity retry then solves it.
    struct Case {
        bool Pivoted;
        int Attempts;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        SCOPED_TRACE(c.Pivoted);
        TSQPSolver s(2, 0, 1, 1);
        s.LUPivoted = c.Pivoted;
        Captured log;
        log.Attach(s);
        auto* pr = s.Problem(0);
        pr->Lxx = {{0, 1}, {1, 0}};
        std::vector<TSQPDataVector> starts; // x at the first evaluation of each run
        bool finite = true;
        pr->ObjectiveFunction = [&](TSQPDataVector& g, const TSQPDataVector& x, bool first) {
            if (first) starts.push_back(x);
            finite = finite && std::isfinite(x[0]) && std::isfinite(x[1]);
            g[0] = -1;
            return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
        };
        TSQPDataVector x{0.5f, 0.25f};
        EXPECT_EQ(pr->Solve(x, false), c.Attempts);
        EXPECT_TRUE(finite);
        ASSERT_EQ(int(starts.size()), c.Attempts);
        for (const auto& st : starts)
            EXPECT_EQ(st, (TSQPDataVector{0.5f, 0.25f}));
        EXPECT_NEAR(x[0], 1.0f, 5e-3);
        EXPECT_NEAR(x[1], 2.0f, 5e-3);
        EXPECT_EQ(log.Has("HessianSingular; 1st recovery attempt"), !c.Pivoted);
    }
}

TEST(SQPSolver, VariablesPastNStayPut) {
    // A first solve over all four variables leaves a full step behind; with n = 2 afterwards the last
    // two entries of x are not part of the problem and must come back exactly as given.
    TSQPSolver s(4, 0, 1, 1);
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = -1;
        float f = 0;
        for (int i = 0; i < 4; ++i)
            f += (x[i] - float(i + 1)) * (x[i] - float(i + 1));
        return f;
    };
    s.MAX_ITT_SQP = 1;
    TSQPDataVector x(4, 0.0f);
    pr->Solve(x, true);
    ASSERT_NE(pr->h_bx[2], 0.0f);
    ASSERT_NE(pr->h_bx[3], 0.0f);

    s.MAX_ITT_SQP = 10;
    pr->n = 2;
    x = {0, 0, 7, -3};
    EXPECT_EQ(pr->Solve(x, true), 1);
    EXPECT_NEAR(x[0], 1.0f, 5e-3);
    EXPECT_NEAR(x[1], 2.0f, 5e-3);
    EXPECT_EQ(x[2], 7.0f);
    EXPECT_EQ(x[3], -3.0f);
}

// Evaluations of one run: 1 start, n gradient, then 10 line-search trials.
struct TrappedLineSearch {
    TSQPProblem* pr;
    float c;
    bool linear = false; // f = -c x instead of (x - c)^2
    float operator()(TSQPDataVector& g, const TSQPDataVector& x, bool) const {
        g[0] = -1;
        const float f = linear ? -c * x[0] : (x[0] - c) * (x[0] - c);
        const int e = pr->EvalCount; // already counted
        return (e >= 3 && e <= 12) ? f + 1000.0f : f;
    }
};

TEST(SQPSolver, FailedLineSearchGoesOnWithSmallestStep) {
    TSQPSolver s(1, 0, 1, 1);
    s.MAX_ITT_SQP = 1;
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = TrappedLineSearch{pr, 0.0f};
    TSQPDataVector x{1.0f};
    EXPECT_EQ(pr->Solve(x, true), 1);
    // h = -df ~ -2; alpha = 3^-9 after nine reductions in 32-bit steps.
    float alpha = 1.0f;
    for (int i = 0; i < 9; ++i)
        alpha = float(double(alpha) * (1.0 / 3.0));
    EXPECT_NEAR(x[0], 1.0f + alpha * pr->h_bx[0], 1e-7);
    EXPECT_LT(x[0], 1.0f);
    EXPECT_EQ(pr->EvalCount, 1 + 1 + 10 + 1);
}

TEST(SQPSolver, ZeroStepSkipsHessianUpdate) {
    // f = -0.002 x at x = 2: the step 3^-9 x 0.002 is below half an ulp of 2, so x1 = x0, s = 0 and
    // sBs = 0: status 3 on every run.
    TSQPSolver s(1, 0, 1, 1);
    Captured c;
    c.Attach(s);
    auto* pr = s.Problem(0);
    pr->ObjectiveFunction = TrappedLineSearch{pr, 0.002f, true};
    TSQPDataVector x{2.0f};
    EXPECT_EQ(pr->Solve(x, false), 4);
    EXPECT_EQ(x[0], 2.0f);
    EXPECT_EQ(pr->LastIttCount, 1);
    const std::vector<std::string> want{"WARNING: dHd=0: Skip Lxx update", "DivZero; 1st recovery attempt",
                                        "WARNING: dHd=0: Skip Lxx update", "DivZero; 2nd recovery attempt",
                                        "WARNING: dHd=0: Skip Lxx update", "DivZero; 3rd recovery attempt",
                                        "WARNING: dHd=0: Skip Lxx update", "DivZero; Was last attempt"};
    EXPECT_EQ(c.Texts(), want);
}

TEST(SQPSolver, VerboseLinesAndPivotLog) {
    TSQPSolver s(2, 0, 1, 1);
    s.Verbal = 3;
    Captured c;
    c.Attach(s);
    auto* pr = s.Problem(0);
    // A steep constraint gradient makes the constraint row the better scaled pivot of column 0.
    pr->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
        g[0] = 10 * x[0] - 1;
        return (x[0] - 2) * (x[0] - 2) + (x[1] - 1) * (x[1] - 1);
    };
    TSQPDataVector x{0.5f, 0};
    EXPECT_EQ(pr->Solve(x, true), 1);
    EXPECT_NEAR(x[0], 0.1f, 1e-3);
    EXPECT_NEAR(x[1], 1.0f, 2e-3);
    EXPECT_TRUE(c.Has("# of func. eval. for Tuft 0: " + std::to_string(pr->EvalCount)));
    EXPECT_TRUE(c.Has("n=2, max n=2, m=0 max m=0, p=1 max p=1"));
    bool pivots = false, iter = false;
    for (auto& t : c.Texts()) {
        if (t.find("LU pivot swaps at row(s) 2") != std::string::npos) pivots = true;
        if (t.rfind("00, f=", 0) == 0) iter = true;
    }
    EXPECT_TRUE(pivots);
    EXPECT_TRUE(iter);
    EXPECT_EQ(c.Clears, 0);
    s.Verbal = 1;
    pr->Solve(x, true);
    EXPECT_EQ(c.Clears, 1);
}

// The row kernels against the scalar helpers, bit for bit, for lengths around the four-lane blocks
// (remainders included) and values that round differently in float and double.
TEST(SQPSolver, RowKernelsMatchTheScalarHelpers) {
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (float(seed >> 8) / float(1u << 24) - 0.5f) * 3.7f;
    };
    for (int n : {0, 1, 3, 4, 5, 8, 11, 31, 32}) {
        std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            a[size_t(i)] = rnd(), b[size_t(i)] = rnd(), y[size_t(i)] = rnd();
        const float t = rnd() / 3.0f;

        std::vector<float> v = a;
        SqpRowMulSub(v.data(), b.data(), t, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(bits(v[size_t(i)]), bits(SqpMulSub(a[size_t(i)], t, b[size_t(i)]))) << n << " " << i;

        std::vector<float> L = a, d(static_cast<size_t>(n));
        const double isy = 1.0 / 0.37, isb = 1.0 / 1.9;
        SqpRankTwoRow(L.data(), d.data(), y.data(), b.data(), y.empty() ? 0.3f : y[0], 0.7f, isy, isb, n);
        for (int i = 0; i < n; ++i) {
            const float yk = y.empty() ? 0.3f : y[0];
            const float di = float(double(yk) * y[size_t(i)] * isy - double(0.7f) * b[size_t(i)] * isb);
            EXPECT_EQ(bits(d[size_t(i)]), bits(di)) << n << " " << i;
            EXPECT_EQ(bits(L[size_t(i)]), bits(SqpAdd(a[size_t(i)], di))) << n << " " << i;
        }

        TSQPMatrix M;
        SetMatrixLength(M, size_t(n), size_t(n));
        for (auto& r : M)
            for (float& e : r)
                e = rnd();
        // The row maxima: NaN entries are left out as std::max leaves them out, -0 counts as 0.
        if (n > 2) v[1] = std::nanf(""), v[size_t(n) - 1] = -0.0f;
        float want = 0.0f;
        for (int i = 0; i < n; ++i)
            want = std::max(want, std::fabs(v[size_t(i)]));
        EXPECT_EQ(bits(SqpRowAbsMax(v.data(), n)), bits(want)) << n;

        std::vector<float> out(static_cast<size_t>(n));
        SqpMatVec(out.data(), M, b.data(), n);
        for (int i = 0; i < n; ++i) {
            float s = 0.0f;
            for (int j = 0; j < n; ++j)
                s = SqpMulAdd(s, M[size_t(i)][size_t(j)], b[size_t(j)]);
            EXPECT_EQ(bits(out[size_t(i)]), bits(s)) << n << " " << i;
        }

        // One column of the elimination, at the first, a middle and the last column; a row with a zero
        // entry in the column is left alone.
        for (int i : {0, n / 2, n - 2}) {
            if (i < 0 || i + 1 >= n) continue;
            TSQPMatrix E = M, W = M;
            E[size_t(n) - 1][size_t(i)] = W[size_t(n) - 1][size_t(i)] = 0.0f;
            const double inv = 1.0 / double(E[size_t(i)][size_t(i)]);
            SqpEliminateBelow(E, i, n, inv);
            for (int j = i + 1; j < n; ++j) {
                const float f = float(double(W[size_t(j)][size_t(i)]) * inv);
                W[size_t(j)][size_t(i)] = f;
                for (int k = i + 1; f != 0.0f && k < n; ++k)
                    W[size_t(j)][size_t(k)] = SqpMulSub(W[size_t(j)][size_t(k)], f, W[size_t(i)][size_t(k)]);
            }
            for (int j = 0; j < n; ++j)
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ(bits(E[size_t(j)][size_t(k)]), bits(W[size_t(j)][size_t(k)])) << n << " " << i;
        }
    }
}

// Problems solved isolated, in any order, then the requested resets applied and the kept console
// lines handed on: the same results, problem states and console as one solve after the other, with a
// problem in the middle whose runs all fail (its last rung resets the whole solver). Runs start from
// the identity Hessian, as they do without the continuous update (the only mode solved isolated).
TEST(SQPSolver, IsolatedSolvesMatchOneAfterTheOther) {
    struct TRun {
        std::vector<TSQPDataVector> X;
        std::vector<int> Attempts;
        std::vector<std::vector<float>> State;
        std::vector<std::string> Lines;
    };
    auto play = [](bool isolated) {
        TSQPSolver s(2, 0, 1, 4);
        Captured c;
        c.Attach(s);
        for (int i = 0; i < 4; ++i) {
            if (i == 1) {
                s.Problem(i)->ObjectiveFunction = [](TSQPDataVector& g, const TSQPDataVector& x, bool) {
                    g[0] = 0.5f; // active, with a zero gradient: a singular KKT system
                    return x[0] * x[0];
                };
            } else {
                const float k = 1.0f + float(i);
                s.Problem(i)->ObjectiveFunction = [k](TSQPDataVector& g, const TSQPDataVector& x, bool) {
                    g[0] = x[0] + x[1] - 0.5f;
                    return k * (x[0] - 1) * (x[0] - 1) + (x[1] + 0.3f) * (x[1] + 0.3f) + x[0] * x[1];
                };
            }
            s.Problem(i)->Lxx[0][1] = 7; // left over from an earlier frame
            s.Problem(i)->pen[0] = 3;
        }
        // Problems 0 .. 2 are solved this frame, problem 3 is not.
        const int order[] = {0, 1, 2};
        TRun r;
        r.X.assign(3, TSQPDataVector{0.2f, 0.1f});
        r.Attempts.assign(3, 0);
        if (isolated) {
            for (int i : order)
                s.Problem(i)->Isolated = true;
            for (int k = 2; k >= 0; --k) // another order than the one they stand for
                r.Attempts[size_t(k)] = s.Problem(order[k])->Solve(r.X[size_t(k)], true);
            s.ApplyIsolatedResets(order, 3);
            EXPECT_TRUE(c.Lines.empty()) << "isolated runs keep their lines";
            for (int i : order) {
                s.Problem(i)->Isolated = false;
                s.Problem(i)->FlushConsoleLines();
            }
        } else {
            for (int k = 0; k < 3; ++k)
                r.Attempts[size_t(k)] = s.Problem(order[k])->Solve(r.X[size_t(k)], true);
        }
        for (int i = 0; i < 4; ++i) {
            const TSQPProblem& p = *s.Problem(i);
            EXPECT_FALSE(p.WideResetAsked);
            r.State.push_back({p.Lxx[0][0], p.Lxx[0][1], p.Lxx[1][1], p.pen[0], p.lam_1[0],
                               float(p.ConstActive[0]), float(p.ActConstCount)});
        }
        r.Lines = c.Texts();
        return r;
    };
    const TRun serial = play(false), isolated = play(true);
    EXPECT_EQ(serial.Attempts[1], 3);
    EXPECT_EQ(serial.State[3][1], 0.0f) << "the failed run reset a problem it does not own";
    EXPECT_EQ(serial.X, isolated.X);
    EXPECT_EQ(serial.Attempts, isolated.Attempts);
    EXPECT_EQ(serial.State, isolated.State);
    EXPECT_EQ(serial.Lines, isolated.Lines);
}

// The partial form of an objective serves the finite differences: told the last entry that changed
// since the previous evaluation of the run, and the solve is the same as with the whole function
// alone. Assigning a whole function drops the partial form.
TEST(SQPSolver, PartialObjectiveServesTheDifferencesOfARun) {
    const int n = 4;
    QP q = MakeQP(n, 1);
    q.C(0, 0) = 1;
    q.d[0] = 0.1;
    TSQPSolver plain(n, 0, 1, 1), partial(n, 0, 1, 1);
    plain.Problem(0)->ObjectiveFunction = q.Objective();
    std::vector<int> told;
    const TObjectiveFunction whole = q.Objective();
    partial.Problem(0)->ObjectiveFunction.Set(whole,
                                              [&](TSQPDataVector& g, const TSQPDataVector& x, int last) {
                                                  told.push_back(last);
                                                  return whole(g, x, false);
                                              });
    TSQPDataVector a(n, 0.5f), b(n, 0.5f);
    EXPECT_EQ(plain.Problem(0)->Solve(a, true), 1);
    EXPECT_EQ(partial.Problem(0)->Solve(b, true), 1);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(a[size_t(i)]), std::bit_cast<uint32_t>(b[size_t(i)])) << i;
    // The first gradient of the run: entries 0, 1, 2, 3 in turn, each the last that changed.
    ASSERT_GE(told.size(), size_t(n));
    for (int j = 0; j < n; ++j)
        EXPECT_EQ(told[size_t(j)], j);

    told.clear();
    partial.Problem(0)->ObjectiveFunction = q.Objective();
    TSQPDataVector c(n, 0.5f);
    partial.Problem(0)->Solve(c, true);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(std::bit_cast<uint32_t>(c[0]), std::bit_cast<uint32_t>(a[0]));
}

} // namespace
} // namespace lw
