/*
 * Runs the base set-up first, then stores the scaled minimum width and rolled-up height, caption
 * included.
 */
#include "uFormDockableRollUp.h"

namespace lw {

void TFormDockableRollUp::Init(int RollUpHeight, TPanelStorage* Storage, int UndockMinWidth) {
    TFormDockable::Init(Storage);
    SetUndockMinWidth(ScaleByDPI(UndockMinWidth));
    SetRollUpHeight(CaptionBar()->height() + ScaleByDPI(RollUpHeight));
}

} // namespace lw
