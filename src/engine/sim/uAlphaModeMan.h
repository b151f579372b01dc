#pragma once
// The artwork's alpha mode, program-wide (AlphaModeMan): how the paint shaders read and write alpha,
// the brush loading's premultiplied flag that follows it, and the artwork-wide conversions between
// modes. Main thread only; the GPU operations need the simulation module started.
#include <functional>

#include "uArtworkAlphaMode.h"

namespace lw {

class TBrushLoading;

class TAlphaModeMan {
public:
    using TChangeEvent = std::function<void(void* Sender)>;

    TArtworkAlphaMode GetAlphaMode() const { return FAlphaMode; }
    // Stores the mode, sets the brush loading's premultiplied flag (on for the two premultiplied
    // modes) and raises the change event with a nil sender; nothing when the mode is the present one.
    void SetAlphaMode(TArtworkAlphaMode mode);
    void SetOnChange(TChangeEvent e) { FOnChange = std::move(e); }
    // Asks the colour panel for a refresh of its alpha-mode controls.
    void RequestRefresh() { FRefreshRequest = true; }
    bool RefreshRequested() const { return FRefreshRequest; }
    void ClearRefreshRequest() { FRefreshRequest = false; }

    // Multiplies alpha into (or divides it out of) the active layer's paint and dry-paint maps,
    // ping then copied to pong.
    void MultiplyAlphaPaintMaps();
    void UnmultiplyAlphaPaintMaps();
    // Converts the stored colour of every layer to premultiplied RGBA (value scales the alpha the
    // conversion derives from the colour) as one undoable step, then switches to laPreMultipliedRGBA.
    void ConvertToRGBA(float value);

    // Puts the present mode into a brush loading made after the last change.
    void ApplyTo(TBrushLoading& loading) const;

private:
    void MultiplyAlpha(bool inverse);
    TArtworkAlphaMode FAlphaMode = laStraightRGBA;
    TChangeEvent FOnChange;
    bool FRefreshRequest = false;
};

extern TAlphaModeMan AlphaModeMan;

} // namespace lw
