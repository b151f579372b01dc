#pragma once
// The layer list as a screen reader sees it: a list with one item a layer, named by the layer, its
// visibility as the checked state (toggled by the item's action, as the eye's click does) and its
// opacity as the value (0..1, settable). Rows report no showing state while the list is hidden.
//
// Main thread only.

namespace lw {

// Installs the interface for every layer list (once per program).
void InstallLayerRowsAccessible();

} // namespace lw
