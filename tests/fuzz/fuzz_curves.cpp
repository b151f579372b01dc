// Pressure curves (.acv, version 4 curves).
#include "FuzzEntry.h"
#include "uDialogPressureCurve.h"

LW_FUZZ_TARGET(curves) {
    using namespace lw;
    const auto file = fuzz::WriteInput("in.acv", data, size);
    TAdjustmentCurve curve;
    // Nothing is caught here, so an exception thrown by the load leaves the target.
    curve.LoadFromFile(file);
    return 0;
}
