#pragma once
// The colour-loading presets of the colour panel: a preset of the "Colors" kind holds the base
// loading gradient (the brush loading's SaveColorGradient / LoadColorGradient keys), its thumbnail
// shows that gradient, the keys 0..9 select the first ten, and a change of preset is recorded as 'C'
// and replayed.
//
// Main thread only.
#include <QImage>

#include <string>

#include "uGradientRamp.h"
#include "uPresetStorages.h"
#include "uProfileManager.h"

namespace lw {

class TFormMain;
class TFormSettings;
class TProfileSets;

// The gradient drawn over the transparency checker into Width x Height, framed in grey $808080.
// Throws ELumiwash for a size below 3 x 3 (the caller reports it).
QImage GenerateColorProfileThumbnail(const TGradientRamp& Gradient, int Width, int Height);

// Binds the "Colors" kind to the colour panel (before the sets' Init): its storage, thumbnails,
// the panel's preset handlers, the keys 0..9 and the recorder's 'C'.
void BindColorLoadingPresets(TFormMain& Main, TFormSettings& Settings, TProfileSets& Sets);
// After the preset frames exist: the thumbnails built so far, and the keys suspended while a
// quick-access name is edited.
void BindColorLoadingPresetFrame(TFormMain& Main, TFormSettings& Settings);

} // namespace lw
