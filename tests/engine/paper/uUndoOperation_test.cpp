// Undo operations without GL: building, opposites, the fitted dry-mask rectangle.
#include <gtest/gtest.h>

#include "uUndoOperation.h"

namespace lw {
namespace {

TEST(UndoOperation, MakeFillsFiveFieldsAndKeepsTheRest) {
    TUndoOperation op;
    // These three fields are set beforehand because the in-place MakeUndoOperation must leave them
    // alone; the last three checks look for the same values.
    op.Param2 = 7;
    op.FloatParam = 0.25f;
    op.Delta.Assign(1, 2, 3, 4);
    MakeUndoOperation(op, uaSettle, TMyRect{1, 2, 3, 4}, true, qtBottomLeft, 9);
    EXPECT_EQ(op.ActionType, uaSettle);
    EXPECT_EQ(op.DryMaskRect, (TMyRect{1, 2, 3, 4}));
    EXPECT_TRUE(op.WholeDryMask);
    EXPECT_EQ(op.Quarter, qtBottomLeft);
    EXPECT_EQ(op.Param, 9);
    EXPECT_EQ(op.Param2, 7);
    EXPECT_EQ(op.FloatParam, 0.25f);
    EXPECT_EQ(op.Delta, (TMargin4i{1, 2, 3, 4}));
}

TEST(UndoOperation, OppositesPairUpAndSelectActiveLayerExchangesIndices) {
    const std::pair<TUndoAction, TUndoAction> pairs[] = {
        {uaLayerCycle, uaLayerCycleRev},
        {uaLayerMove, uaLayerMoveRev},
        {uaSnapDown, uaSnapDownRev},
        {uaSettle, uaSettleRev},
        {uaLiftGlobal, uaLiftGlobalRev},
        {uaLift, uaLiftRev},
        {uaLayerAdd, uaLayerAddRev},
        {uaLayerDelete, uaLayerDeleteRev},
        {uaLayerDuplicate, uaLayerDuplicateRev},
        {uaToRGBAMode, uaToRGBAModeRev},
        {uaToRGBMode, uaToRGBModeRev},
    };
    int paired = 0;
    for (int i = 0; i < UndoActionCount; ++i) {
        const auto a = static_cast<TUndoAction>(i);
        // Param 2 and Param2 5 differ so that an exchange of the two shows up in the result.
        TUndoOperation op = MakeUndoOperation(a, kWholeTextureRect, false, qtUndefined, 2);
        op.Param2 = 5;
        const TUndoOperation r = ReverseUndoOperation(op);
        // An action found in no pair must be its own opposite.
        TUndoAction expected = a;
        for (auto [x, y] : pairs) {
            if (a == x) expected = y;
            if (a == y) expected = x;
        }
        paired += expected != a;
        EXPECT_EQ(r.ActionType, expected) << UndoActionName(a);
        // Reversing twice must lead back to the starting action, paired or not.
        EXPECT_EQ(ReverseUndoOperation(r).ActionType, a);
        // uaSelectActiveLayer keeps its action, so its reversal lies in the swap: 2 and 5 become 5
        // and 2.
        EXPECT_EQ(r.Param, a == uaSelectActiveLayer ? 5 : 2);
        EXPECT_EQ(r.Param2, a == uaSelectActiveLayer ? 2 : 5);
    }
    // Eleven pairs, counted from both sides; the sum also needs every paired action to lie below
    // UndoActionCount.
    EXPECT_EQ(paired, 22);
    EXPECT_EQ(UndoActionName(uaSelectActiveLayer), "uaSelectActiveLayer");
    EXPECT_EQ(UndoActionName(uaLayerDuplicateRev), "uaLayerDuplicateRev");
}

TEST(UndoOperation, FitGrowsToTheMinimumAndStaysInsideTheTexture) {
    const TDim2D tex{1024, 768};
    // Sides shorter than 76 grow from the left and top, and clipping comes after: -20 to 10
    // becomes -20 to 56, then 0 to 56. The row {-1, 0, 0, 0} stands for the whole texture; plain
    // growth would end it at 75 by 76.
    const struct {
        TMyRect In, Out;
    } cases[] = {
        {{10, 20, 30, 25}, {10, 20, 86, 96}},
        {{-1, 0, 0, 0}, {0, 0, 1024, 768}},
        {{0, 0, 0, 0}, {0, 0, 76, 76}},
        {{100, 100, 300, 200}, {100, 100, 300, 200}},
        {{1000, 740, 1010, 750}, {1000, 740, 1024, 768}}, // clipped at the edges
        {{-20, -5, 10, 10}, {0, 0, 56, 71}},
        {{2000, 10, 2010, 20}, {1024, 10, 1024, 86}}, // wholly outside: empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitUndoRect(c.In, tex), c.Out);
}

TEST(UndoOperation, ActiveLayerRestoreAndLayerBufferSets) {
    int restore = 0, buffers = 0;
    for (int i = 0; i < UndoActionCount; ++i) {
        // Each bool adds 0 or 1, so the sums are the sizes of the two sets.
        restore += RequireActiveLayerRestore(static_cast<TUndoAction>(i));
        buffers += UsesLayerBuffers(static_cast<TUndoAction>(i));
    }
    EXPECT_EQ(restore, 14);
    EXPECT_EQ(buffers, 17);
    // The totals don't show which actions belong, so a few are checked by name.
    EXPECT_TRUE(RequireActiveLayerRestore(uaClearAll));
    EXPECT_FALSE(UsesLayerBuffers(uaUnderlayOnly));
    EXPECT_TRUE(UsesLayerBuffers(uaLayerDelete));
}

} // namespace
} // namespace lw
