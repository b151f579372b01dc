#pragma once
// The dripper: the sprayer's behaviour on the second particle manager, for a brush in dripper mode.
#include "uSprayer.h"

namespace lw {

class TDripper : public TSprayer {};

// Made by the simulation module's CreateSimulationObjects, freed by DestroyPaintObjects.
extern TDripper* Dripper;

} // namespace lw
