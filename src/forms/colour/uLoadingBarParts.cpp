/*
 * Builds the loading bar's glyph buttons and gradient ramps with their fixed sizes and translated
 * texts, so both bars that use them look alike; each widget is owned by aParent and comes back
 * without signals or handlers connected.
 */
#include "uLoadingBarParts.h"

#include <QString>
#include <QToolButton>

#include "uGradientEditor.h"
#include "uQtTranslate.h"

namespace lw {

QToolButton* NewLoadingBarButton(QWidget* aParent, const char* aName, const char* aGlyph, const char* aHint,
                                 bool aToggle) {
    auto* b = new QToolButton(aParent);
    b->setObjectName(aName);
    // The glyph's bytes are decoded as UTF-8, so a caller has to pass it in that encoding.
    b->setText(QString::fromUtf8(aGlyph));
    b->setToolTip(Tr(aHint));
    b->setAccessibleName(Tr(aHint));
    b->setCheckable(aToggle);
    b->setAutoRaise(true);
    b->setFixedSize(22, 20);
    return b;
}

TGradientEditor* NewLoadingRampEditor(QWidget* aParent, const char* aName, const char* aAccName) {
    auto* e = new TGradientEditor(aParent);
    e->setObjectName(aName);
    e->setAccessibleName(Tr(aAccName));
    e->SetRampHeight(12);
    e->SetColorBoxSize(11);
    e->SetTransparency(true);
    e->SetRampAlignClient(true);
    return e;
}

} // namespace lw
