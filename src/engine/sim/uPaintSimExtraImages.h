#pragma once
// What the simulation module's overlay, underlay and reference-image operations need of the layer
// panel and the main window. An empty entry does nothing; the owner binds it when it exists.
#include <functional>

namespace lw {

struct TExtraImageOpsHooks {
    // The layer panel's underlay-clear toggle, given whether the underlay holds a picture.
    std::function<void(bool UnderlayLoaded)> UnderlayToggleClear;
    // The layer panel's underlay controls after the underlay changed (snap-down, fill).
    std::function<void()> UnderlayChanged;
    // The main viewer's buffer, frozen while the painting renders into the underlay.
    std::function<void()> FreezeViewer, MeltViewer;
};

} // namespace lw
