/*
 * Turns mouse drags on a small translucent pad into pitch and roll changes of the brush. An event
 * filter on the client and border panels converts the mouse events to client coordinates and hands
 * them to the three ClientPanelMouse methods, which remember the last point and report the
 * difference through RotateBrushDelta. The callbacks belong to the owner and may be left unset.
 * The window's placement goes to and comes from its own ini section.
 */
#include "uFormHUDBrushTilt.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "uIniFile.h"
#include "uQtTranslate.h"

namespace lw {

namespace {
constexpr const char* kSection = "FormHUDBrushTilt";
}

TFormHUDBrushTilt::TFormHUDBrushTilt(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("FormHUDBrushTilt");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetCaption(Tr("Brush tilt control pad"));
    setAccessibleName(Tr("Brush tilt control pad"));
    CloseButton()->setAccessibleName(Tr("Close"));
    setWindowOpacity(128.0 / 255.0);
    SetUseResizeBox(true);
    setMinimumSize(100, 100);
    QWidget* client = ClientPanel();
    client->setCursor(Qt::PointingHandCursor);
    client->setAccessibleName(Tr("Drag here to adjust brush tilt"));
    // Relies on the base form giving its client panel a QVBoxLayout; with another layout type this
    // cast would be undefined behaviour.
    auto* col = static_cast<QVBoxLayout*>(client->layout());
    col->setContentsMargins(6, 4, 6, 6);
    Label_Hint = new QLabel(Tr("Drag here to adjust brush tilt"), client);
    Label_Hint->setObjectName("Label_Hint");
    Label_Hint->setWordWrap(true);
    Label_Hint->setAlignment(Qt::AlignCenter);
    // The label lets the drag through to the panel.
    Label_Hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(Label_Hint, 1);
    client->installEventFilter(this);
    BorderPanel()->installEventFilter(this);
    // 152 x 117 of client area, with the caption bar above it; wider when the caption (in the
    // interface language, at the screen's font) would not fit.
    const int caption = LabelCaption()->fontMetrics().horizontalAdvance(Caption()) + 10 +
                        CloseButton()->width() + 2 * BorderFrameWidth() + 8;
    resize(std::max(152, caption), 117 + CaptionBar()->sizeHint().height());
}

void TFormHUDBrushTilt::ShowInit(bool) {
    Init();
    show();
}

// Storing the point here makes the first move report just the distance from the press, not from
// the end of an earlier drag.
void TFormHUDBrushTilt::ClientPanelMouseDown(int X, int Y) {
    TiltUIMouseDown = true;
    Lastx = X;
    Lasty = Y;
    if (ShowImmediately) ShowImmediately();
}

void TFormHUDBrushTilt::ClientPanelMouseMove(int X, int Y) {
    if (!TiltUIMouseDown) return;
    // Screen y grows downwards, so last minus current makes up and left positive: from (50, 60) to
    // (47, 55) gives pitch 5, roll 3 and turn 0.
    if (RotateBrushDelta) RotateBrushDelta(float(Lasty - Y), float(Lastx - X), 0.0f);
    // Moves on even without a callback, so each report covers one step and not the whole drag.
    Lastx = X;
    Lasty = Y;
}

void TFormHUDBrushTilt::ClientPanelMouseUp(int, int) {
    TiltUIMouseDown = false;
}

bool TFormHUDBrushTilt::eventFilter(QObject* Watched, QEvent* E) {
    const QEvent::Type t = E->type();
    if ((Watched == ClientPanel() || Watched == BorderPanel()) &&
        (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease)) {
        auto* m = static_cast<QMouseEvent*>(E);
        // Going through global coordinates gives both panels the same origin, so a drag that
        // starts on the border counts like one on the client area.
        const QPoint p = ClientPanel()->mapFromGlobal(m->globalPosition()).toPoint();
        if (t == QEvent::MouseButtonPress)
            ClientPanelMouseDown(p.x(), p.y());
        else if (t == QEvent::MouseMove)
            ClientPanelMouseMove(p.x(), p.y());
        else
            ClientPanelMouseUp(p.x(), p.y());
        // The panels do not see these events. The button is not looked at, so releasing one ends
        // the drag even while another is held.
        return true;
    }
    return TSCFormBase::eventFilter(Watched, E);
}

void TFormHUDBrushTilt::closeEvent(QCloseEvent* E) {
    // A window closed in mid-drag may get no release, so the drag is ended here.
    TiltUIMouseDown = false;
    TSCFormBase::closeEvent(E);
    if (OnClosed) OnClosed();
}

void TFormHUDBrushTilt::SaveToStorage(TIniFile& Ini) const {
    const QRect g = geometry();
    Ini.WriteInteger(kSection, "Left", g.x());
    Ini.WriteInteger(kSection, "Top", g.y());
    Ini.WriteInteger(kSection, "Width", g.width());
    Ini.WriteInteger(kSection, "Height", g.height());
}

bool TFormHUDBrushTilt::RestoreFromStorage(const TIniFile& Ini) {
    // Width and Height decide whether a placement counts as stored; Left and Top fall back to the
    // present position.
    const bool placed = Ini.ValueExists(kSection, "Width") && Ini.ValueExists(kSection, "Height");
    if (placed) {
        // A stored 5000 becomes 1200 and a stored 20 becomes 100.
        const int w = std::clamp(Ini.ReadInteger(kSection, "Width", width()), 100, 1200);
        const int h = std::clamp(Ini.ReadInteger(kSection, "Height", height()), 100, 1200);
        setGeometry(Ini.ReadInteger(kSection, "Left", x()), Ini.ReadInteger(kSection, "Top", y()), w, h);
    }
    return placed;
}

} // namespace lw
