/*
 * Builds a small panel around one image slider and ties it to a settings row. The constructor
 * prepares the slider first and binds it last, if a model was given. After that the binding
 * carries the value, and each show asks it to refresh.
 */
#include "uUIColorBlend.h"

#include <QPainter>
#include <QVBoxLayout>

#include "uFrameImageSlider.h"
#include "uQtTranslate.h"
#include "uSettingBinding.h"
#include "uSettingsModel.h"

namespace lw {

// The pictures at a blend slider's ends: a click steps it down or up.
QImage BlendStepPicture(bool Up) {
    QImage img(48, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Both strokes are 12 units long and cross at (24, 12), the middle of the 48 x 24 picture.
    p.drawLine(QPointF(18, 12), QPointF(30, 12));
    if (Up) p.drawLine(QPointF(24, 6), QPointF(24, 18));
    return img;
}

TUIColorBlend::TUIColorBlend(TSettingsModel* Model, QWidget* Parent) : QWidget(Parent), FModel(Model) {
    setObjectName("UIColorBlend");
    resize(256, 50);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(6, 6, 6, 6);
    FrameImageSlider_Color_Blend = new TFrameImageSlider(this);
    FrameImageSlider_Color_Blend->setObjectName("FrameImageSlider_Color_Blend");
    FrameImageSlider_Color_Blend->SetHint(Tr("Deposition Blend"));
    FrameImageSlider_Color_Blend->setAccessibleName(Tr("Deposition Blend"));
    FrameImageSlider_Color_Blend->SetBitmap0(BlendStepPicture(false));
    FrameImageSlider_Color_Blend->SetBitmap1(BlendStepPicture(true));
    // Set before the binding exists, so this starting value does not pass through it to the
    // settings.
    FrameImageSlider_Color_Blend->SetValue(0.5f);
    l->addWidget(FrameImageSlider_Color_Blend, 0, Qt::AlignTop);
    if (FModel) BindSetting(*FModel, TColorsCtl::FrameImageSlider_Color_Blend, FrameImageSlider_Color_Blend);
}

void TUIColorBlend::showEvent(QShowEvent* E) {
    QWidget::showEvent(E);
    if (FModel) {
        // No pointer to the binding is kept: it is looked up among the slider's children, and
        // without one the slider keeps its value.
        if (auto* b = FrameImageSlider_Color_Blend->findChild<TSettingBinding*>()) b->Refresh();
    }
}

} // namespace lw
