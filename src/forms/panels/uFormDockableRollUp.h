#pragma once
// The tool panels whose rolled-up state still shows a strip under the caption (the tool frame's
// preset bar) and that keep a minimum width while floating.
#include "uFormDockable.h"

namespace lw {

class TFormDockableRollUp : public TFormDockable {
    Q_OBJECT
public:
    using TFormDockable::Init;
    using TFormDockable::TFormDockable;
    // RollUpHeight and UndockMinWidth at 96 DPI.
    void Init(int RollUpHeight, TPanelStorage* Storage, int UndockMinWidth);
};

} // namespace lw
