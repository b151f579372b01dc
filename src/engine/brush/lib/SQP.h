#pragma once
// Sequential quadratic programming solver that bends every tuft of the brush each frame.
//
// It minimises f(x) subject to p inequality constraints g_i(x) <= 0: forward-difference gradients, a
// damped BFGS approximation of the Hessian of the Lagrangian, an equality-constrained quadratic
// subproblem on the active constraints solved by an LU factorisation with implicit row scaling, an
// exact-penalty merit function with backtracking, and a fixed iteration limit. Failed runs are retried
// with stronger resets. All arithmetic follows the float rule of SQPBase.h.
//
// Every array is sized by TSQPSolver::SetVariableCounts; a solve allocates nothing (console texts aside).
// Each problem has its own working space and touches no other problem, so the solves of different
// problems may run side by side when their runs are isolated (TSQPProblem::Isolated); a solver-wide
// reset or a console line is then left to the caller (after the runs) instead of done at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SQPBase.h"

namespace lw {

class TSQPSolver;
class TSQPProblemList;

// f(x), with g(x) written into g[0 .. p-1].
using TObjectiveFunction =
    std::function<float(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame)>;

// f(x) for a point that equals the point of the problem's previous evaluation in every entry past
// LastChanged (-1: in every entry), with g(x) as above; the result must be the full objective's, bit for
// bit. The solver calls it only between evaluations of its own run, so an objective that keeps state
// from one evaluation to the next may derive again only what the changed entries reach.
using TPartialObjectiveFunction =
    std::function<float(TSQPDataVector& g, const TSQPDataVector& x, int LastChanged)>;

// A problem's objective: the whole function and, optionally, its partial form. Assigning a whole
// function alone drops the partial form, so the two always belong together.
class TSQPObjective {
public:
    TSQPObjective& operator=(TObjectiveFunction f) {
        FFull = std::move(f);
        FPartial = nullptr;
        return *this;
    }
    void Set(TObjectiveFunction f, TPartialObjectiveFunction partial) {
        FFull = std::move(f);
        FPartial = std::move(partial);
    }
    explicit operator bool() const { return static_cast<bool>(FFull); }
    float operator()(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame) const {
        return FFull(g, x, IsFirstFrame);
    }
    const TPartialObjectiveFunction& Partial() const { return FPartial; }

private:
    TObjectiveFunction FFull;
    TPartialObjectiveFunction FPartial;
};

// Where the solver's console texts go: a line with a colour code (0 black, 1 red, 2 green, 3 blue, ...),
// and a request to clear the view. Either may be left empty.
struct TSQPConsole {
    std::function<void(const std::string& Msg, int ColorCode)> Display;
    std::function<void()> Clear;
};

// Working space of one problem's run, sized for N = MaxN + MaxP. Nothing in it outlives a run: every
// entry is written before it is read.
struct TSQPScratch {
    TSQPMatrix K; // KKT matrix, factored in place
    TSQPDataVector b, sol, scale;
    std::vector<int> perm;
    TSQPDataVector s, y, Bs, gradL0, gradL1, row, xt; // MaxN
    TSQPDataVector gt;                                // MaxP
    std::string PivotLog;
    int PivotCount = 0;

    void Resize(int n_Max, int p_Max);
    void Zero();
};

// A console line kept by an isolated run; Clear stands for a request to clear the view.
struct TSQPConsoleLine {
    std::string Msg;
    int ColorCode = 0;
    bool Clear = false;
};

// Outcome of one run; a run succeeds with stSimOK or stIttLimited.
enum TSQPStatus : int { stSimOK = 0, stIttLimited = 1, stHessianSingular = 2, stDivZero = 3 };
// "SimOK", "IttLimited", "HessianSingular", "DivZero".
const char* SQPStatusName(int Status);

class TSQPProblem {
public:
    TSQPProblem(int n_Max, int m_Max, int p_Max);
    // Creates a problem, appends it to AOwner (asserted) and binds it to AOwner's solver.
    static TSQPProblem* CreateOwned(TSQPProblemList* AOwner, int aProblemIndex, int n_Max, int m_Max,
                                    int p_Max);

    // Minimises from x, writes the result into x and returns the number of runs needed (1 to 4).
    int Solve(TSQPDataVector& x, bool SetLxxIdentity);
    // pen := 0, lam_1 := 0, Lxx := identity, every constraint inactive.
    void ResetProblem();
    // Hands the console lines kept while isolated to the solver's console, in the order they were
    // said, and forgets them.
    void FlushConsoleLines();
    float Evaluate(TSQPDataVector& g, const TSQPDataVector& x, bool IsFirstFrame);

    bool ContinuousUpdate() const { return FContinuousUpdate; }
    void SetContinuousUpdate(bool Value) { FContinuousUpdate = Value; }
    TSQPSolver* Manager() const { return FManager; }
    TSQPProblemList* Owner() const { return FOwner; }

    TSQPProblemList* FOwner = nullptr;
    TSQPSolver* FManager = nullptr;
    int ProblemIndex = -1;
    int EvalCount = 0;
    bool FContinuousUpdate = false;
    int Max_n = 0, Max_m = 0, Max_p = 0;
    float f0 = 0, f1 = 0;
    TSQPDataVector x0, x1;   // Max_n
    TSQPDataVector g0, g1;   // Max_p
    TSQPDataVector df0, df1; // Max_n
    TSQPDataVector lam_1;    // Max_p
    TSQPMatrix dg0, dg1;     // Max_p x Max_n
    TSQPMatrix Lxx;          // Max_n x Max_n
    TSQPMatrix dLxx;         // Max_n x Max_n
    TSQPDataVector pen;      // Max_p
    TSQPDataVector h_bx;     // Max_n
    TSQPDataVector dL;       // Max_n + Max_p
    bool Enabled = true;
    // The partial form, when set, serves the evaluations after the first of a run (the finite
    // differences change one entry at a time).
    TSQPObjective ObjectiveFunction;
    float ObjectiveFunctionValue = 0;
    int ActConstCount = 0;
    TConstraintFlags ConstActive; // Max_p
    TSQPDataVector LastPoint;     // Max_n: the point of the previous evaluation
    bool LastPointValid = false;  // only within a run
    int LastIttCount = 0;
    int n = 0, m = 0, p = 0;
    TSQPScratch Scratch;
    // While set, a solve touches this problem alone: its console lines are kept in ConsoleLines (see
    // FlushConsoleLines), and where a failed run would reset the whole solver it resets only this
    // problem and sets WideResetAsked; the caller then resets the problems solved before this one, as
    // the solver-wide reset would have (ResetProblem), once the runs are over.
    bool Isolated = false;
    bool WideResetAsked = false;
    std::vector<TSQPConsoleLine> ConsoleLines;

private:
    int Run(TSQPDataVector& x, bool SetLxxIdentity);
    void Gradients(const TSQPDataVector& x, float f, const TSQPDataVector& g, TSQPDataVector& df,
                   TSQPMatrix& dg);
    bool SolveKKT();
    bool UpdateHessian();
    void Finish(TSQPDataVector& x, const TSQPDataVector& Point, float Value, int k);
    float Merit(float f, const TSQPDataVector& g) const;
    void IterationLine(int k, float r);
    void Say(const std::string& Msg, int ColorCode);
    void Say(const char* Msg, int ColorCode);
    void ClearConsole();
};

// Owns its problems.
class TSQPProblemList {
public:
    explicit TSQPProblemList(TSQPSolver* aOwner) : FOwner(aOwner) {}
    ~TSQPProblemList() { Clear(); }
    TSQPProblemList(const TSQPProblemList&) = delete;
    TSQPProblemList& operator=(const TSQPProblemList&) = delete;

    TSQPSolver* Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TSQPProblem* GetSQPProblem(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    TSQPProblem* operator[](int Index) const { return GetSQPProblem(Index); }
    void Add(std::unique_ptr<TSQPProblem> Problem) { FItems.push_back(std::move(Problem)); }
    // Detaches each problem from the list, frees it, then empties the list.
    void Clear();

private:
    TSQPSolver* FOwner;
    std::vector<std::unique_ptr<TSQPProblem>> FItems;
};

class TSQPSolver {
public:
    TSQPSolver(int n_Max, int m_Max, int p_Max, int aProblemCount);
    TSQPSolver(const TSQPSolver&) = delete;
    TSQPSolver& operator=(const TSQPSolver&) = delete;

    // Stores the maxima, resizes the scratch space, recreates ProbCount problems and resets everything.
    // New problems start with ContinuousUpdate false; their objectives must be bound again.
    void SetVariableCounts(int n_Max, int m_Max, int p_Max);
    void SetProbCount(int Value);
    void SetActiveProblemCount(int Value);
    void SetContUpdate(bool Value);
    void SetFD_TOL(float x);
    void SetMACH_EPS(float x);
    void SetSQPTol(float x);
    // Zeroes every problem's working space and resets every problem.
    void ResetSolver();
    // After isolated solves of the problems Order[0 .. Count) (in the order in which one solve after the
    // other would have run them) does what their solver-wide resets would have done then: every
    // problem but those from the last one that asked for a reset onwards is reset. The problems after
    // it start their runs from the same state either way unless the continuous Hessian update is on,
    // so isolated solves are for runs without it. Clears the requests.
    void ApplyIsolatedResets(const int* Order, int Count);

    int ProbCount() const { return FProblemCount; }
    int ActiveProblemCount() const { return FActiveProblemCount; }
    bool ContUpdate() const { return FContUpdate; }
    float FD_TOL() const { return FFD_TOL; }
    float MACH_EPS() const { return FMACH_EPS; }
    float SQPTol() const { return FSQPTol; }
    int ProblemSize() const { return MaxN + MaxM + MaxP; }
    TSQPProblem* Problem(int Index) const { return Problems.GetSQPProblem(Index); }

    int MaxN = 0, MaxM = 0, MaxP = 0;
    int MAX_ITT_SQP = 10;
    int Verbal = 0;        // console verbosity 0..3 (debugging)
    bool LUPivoted = true; // allow row exchanges in the LU factorisation
    TSQPConsole Console;
    TSQPProblemList Problems{this};

private:
    friend class TSQPProblem;

    void RecreateProblems();
    // LU factorisation of the leading N x N block of S.K with scaled partial pivoting.
    bool FactorLU(TSQPScratch& S, int N) const;
    void SolveLU(TSQPScratch& S, int N) const;

    float FMACH_EPS = 0.001f;
    float FFD_TOL = 0.001f;
    float FSQPTol = 0.001f;
    int FProblemCount = 0;
    bool FContUpdate = false;
    int FActiveProblemCount = 0;
};

} // namespace lw
