#pragma once
// The deposition-blend popup: one slider (256 x 50 at 96 DPI) bound to the colour panel's deposition
// blend row, so a change here reaches the painting and the recorder as the panel's own slider does,
// and a change in the panel shows here. The quick colour picker holds one at its bottom.
//
// Main thread only.
#include <QWidget>

#include <QImage>

namespace lw {

class TFrameImageSlider;

// The picture at an end of a blend slider: a minus (Up false) or a plus.
QImage BlendStepPicture(bool Up);
class TSettingsModel;

class TUIColorBlend : public QWidget {
    Q_OBJECT
public:
    // Model: the settings behind the slider (nullptr: the slider stands alone at 0.5).
    explicit TUIColorBlend(TSettingsModel* Model, QWidget* Parent = nullptr);
    TFrameImageSlider* FrameImageSlider_Color_Blend = nullptr;

protected:
    // The slider takes the row's value again.
    void showEvent(QShowEvent* E) override;

private:
    TSettingsModel* FModel;
};

} // namespace lw
