#pragma once
// The layer list as a screen reader sees it: a list with one item a layer, named by the layer as the
// row shows it, its visibility as the checked state and its opacity as the value (0..1, settable).
// The row's cells are its actions: the eye's click (show or hide), the thumbnail's click (Press: the
// layer becomes the active one) and its double click (the layer properties). Rows report no showing
// state while the list is hidden.
//
// Main thread only.

namespace lw {

// Installs the interface for every layer list (once per program).
void InstallLayerRowsAccessible();

} // namespace lw
