/*
 * Shows the whole painting in a small tool window that snaps to the main window's edges.
 * TWholeView makes the one window and hands it the host, whose callbacks reach the engine. A
 * refresh reads the thumbnail back into FPicture, and painting draws that kept picture into
 * FSprite, so a repaint needs no new read-back. FSprite and the caches' frames follow the viewer's
 * size and the chosen turn, while a one-second timer holds back the refresh until resizing pauses.
 * Without a MainThumb entry in the host only the grey background and the frame appear.
 */
#include "uImageCodecs.h"
#include "uFormThumbnail.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "uCacheManager.h"
#include "uFormUtils.h"
#include "uGLContext.h"
#include "uIniFile.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uQtTranslate.h"

namespace lw {

// A plain struct without a destructor: the window, made without a parent, is freed only through
// Release.
TWholeView WholeView;

namespace {

constexpr const char* kSection = "FormThumbnail";

// The viewer: paints the kept picture on its sprite with the frame around it.
class TThumbViewer : public QWidget {
public:
    explicit TThumbViewer(std::function<void()> paint, QWidget* parent)
        : QWidget(parent), FPaint(std::move(paint)) {
        // Qt does not clear the background before paintEvent, so PaintViewer has to cover the
        // whole rectangle itself, which its first fillRect does.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override { FPaint(); }

private:
    std::function<void()> FPaint;
};

QImage ToQImage(const TPixels32& p) {
    if (p.Width <= 0 || p.Height <= 0) return {};
    // This QImage only wraps the bytes of p, with rows of Width * 4 bytes. The deep copy below is
    // needed because callers pass a temporary whose pixels die after the call.
    QImage img(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
               QImage::Format_ARGB32);
    return img.copy();
}

} // namespace

TFormThumbnail::TFormThumbnail(TWholeViewHost& Host, QWidget* Parent)
    : QWidget(Parent, Qt::Tool | Qt::FramelessWindowHint), FHost(Host) {
    setObjectName("FormThumbnail");
    setWindowTitle(Tr("Whole View"));
    resize(241, 183);
    setMinimumSize(120, 120);
    auto* border = new QVBoxLayout(this);
    border->setContentsMargins(1, 0, 1, 1); // the frame on the left, right and bottom
    border->setSpacing(0);
    FCaptionBar = new QWidget(this);
    FCaptionBar->setFixedHeight(24);
    auto* cap = new QHBoxLayout(FCaptionBar);
    cap->setContentsMargins(0, 0, 0, 0);
    FCaptionLabel = new QLabel(Tr("Whole View"), FCaptionBar);
    FOptionsButton = new QToolButton(FCaptionBar);
    FOptionsButton->setFixedSize(24, 24);
    FOptionsButton->setToolTip(Tr("More options"));
    FOptionsButton->setText(QString::fromUtf8("\u2026"));
    FCloseButton = new QToolButton(FCaptionBar);
    FCloseButton->setFixedSize(24, 24);
    FCloseButton->setToolTip(Tr("Close"));
    FCloseButton->setText(QString::fromUtf8("\u00d7"));
    cap->addWidget(FCaptionLabel, 1);
    cap->addWidget(FOptionsButton);
    cap->addWidget(FCloseButton);
    border->addWidget(FCaptionBar);
    FViewer = new TThumbViewer([this] { PaintViewer(); }, this);
    FViewer->setObjectName("GLSceneViewer_Thumb");
    FViewer->installEventFilter(this);
    border->addWidget(FViewer, 1);
    // The grip is in no layout; resizeEvent places it in the corner and raises it above the
    // viewer.
    FSizeBox = new QSizeGrip(this);
    FSizeBox->resize(25, 25);
    FSizeBox->hide();
    connect(FCloseButton, &QToolButton::clicked, this, &QWidget::close);
    connect(FOptionsButton, &QToolButton::clicked, this, &QWidget::close);

    // Context menu.
    FPM = new QMenu(this);
    QMenu* aa = FPM->addMenu(Tr("Anti-aliasing"));
    aa->menuAction()->setVisible(false);
    auto* levels = new QActionGroup(this);
    int tag = 0;
    for (const char* n : {N_("Off"), N_("Low"), N_("Mid"), N_("High")}) {
        QAction* a = aa->addAction(Tr(n));
        a->setCheckable(true);
        a->setChecked(tag == 0);
        levels->addAction(a);
        // The value of tag is captured as t, since tag itself moves on with the loop and is gone
        // when the action fires.
        connect(a, &QAction::triggered, this, [this, t = tag] { FAALevel = t; });
        ++tag;
    }
    aa->addSeparator();
    auto* types = new QActionGroup(this);
    for (auto [n, t] : {std::pair{"CSAA", 1}, std::pair{"MSAA", 0}}) {
        QAction* a = aa->addAction(n);
        a->setCheckable(true);
        a->setChecked(t == 1);
        types->addAction(a);
        connect(a, &QAction::triggered, this, [this, t] { FAAType = t; });
    }
    QMenu* tr = FPM->addMenu(Tr("Transform"));
    auto* trans = new QActionGroup(this);
    // The QActionGroup is exclusive, so one turn at a time stays checked; roNone starts checked to
    // agree with FRotation.
    auto addTransform = [&](const char* n, TRotation90 r) {
        QAction* a = tr->addAction(Tr(n));
        a->setCheckable(true);
        a->setChecked(r == roNone);
        trans->addAction(a);
        connect(a, &QAction::triggered, this, [this, r] { SetTransform(r); });
    };
    addTransform(N_("None"), roNone);
    tr->addSeparator();
    addTransform(N_("Mirror"), trMirror);
    tr->addSeparator();
    addTransform(N_("Rotate CW 90"), roCW90);
    addTransform(N_("Rotate CCW 90"), roCCW90);
    addTransform(N_("Rotate 180"), ro180);
    QMenu* rf = FPM->addMenu(Tr("Refresh"));
    auto* modes = new QActionGroup(this);
    auto addMode = [&](const char* n, TUpdateMode m, int interval) {
        QAction* a = rf->addAction(Tr(n));
        a->setCheckable(true);
        a->setChecked(m == umAfterStroke);
        modes->addAction(a);
        connect(a, &QAction::triggered, this, [this, m, interval] { ChooseRefresh(m, interval); });
    };
    addMode(N_("Not while stroking"), umAfterStroke, 0);
    addMode(N_("Slow"), umInteractive, 0);
    // Fast and Real-time share one mode and differ only in the interval, 15 or 5 main-view frames.
    // The two entries above pass 0, which leaves the interval as it was.
    addMode(N_("Fast"), umRealTime, 15);
    addMode(N_("Real-time"), umRealTime, 5);
    FViewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FViewer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FPM->popup(FViewer->mapToGlobal(p)); });

    FTimerResizing = new QTimer(this);
    FTimerResizing->setInterval(ResizeIntervalMs);
    // A QTimer repeats, so the slot stops it to fire once. Each resize starts it afresh, and a
    // long drag therefore ends in a single refresh, 1000 ms after its last step.
    connect(FTimerResizing, &QTimer::timeout, this, [this] {
        FTimerResizing->stop();
        if (FHost.RefreshSettingsThumbnails) FHost.RefreshSettingsThumbnails();
        RefreshThumbnail();
    });
    FTimerResizeUIVis = new QTimer(this);
    FTimerResizeUIVis->setInterval(SizeGripIntervalMs);
    // Shows or hides the grip by the latest FTargetVis. When the pointer enters and leaves the
    // viewer within 250 ms, only the leaving counts.
    connect(FTimerResizeUIVis, &QTimer::timeout, this, [this] {
        FTimerResizeUIVis->stop();
        FSizeBox->setVisible(FTargetVis);
    });
}

TFormThumbnail::~TFormThumbnail() = default;

// The interval is written to the global WholeView, not to this window, and so outlives it; the
// mode is lost with the window.
void TFormThumbnail::ChooseRefresh(TUpdateMode m, int interval) {
    FUpdateMode = m;
    if (interval > 0) WholeView.RealTimeInterval = interval;
}

// Measured in the picture's own orientation: after a quarter turn the viewer's height limits the
// picture's width. The 6 pixels leave 3 free on either side.
int TFormThumbnail::ThumbnailFrameWidth() const {
    return (FlippedXY() ? FViewer->height() : FViewer->width()) - 6;
}

int TFormThumbnail::ThumbnailFrameHeight() const {
    return (FlippedXY() ? FViewer->width() : FViewer->height()) - 6;
}

// The caches serve the layer panel too, so each side takes the larger need, doubled. With a frame
// of 233 x 152 here and no panel they get 466 x 304. A viewer too small for its margin gives 0 and
// leaves the caches alone.
void TFormThumbnail::SetThumbnailFrames() {
    const TDim2D panel = FHost.LayerPanelThumbFrame ? FHost.LayerPanelThumbFrame() : TDim2D{};
    const int w = 2 * std::max(panel.Width, ThumbnailFrameWidth());
    const int h = 2 * std::max(panel.Height, ThumbnailFrameHeight());
    if (FHost.SetThumbnailFrames && w > 0 && h > 0) FHost.SetThumbnailFrames(w, h);
}

// Fits the picture into the viewer and centres it. FSprite is the box as seen on the screen, so a
// quarter turn swaps its sides. A viewer of 239 x 158 turned by 90 degrees gives a frame of 152 x
// 233; if that is filled, FSprite becomes 233 x 152 at (3, 3).
void TFormThumbnail::UpdateThumbnailDimensions() {
    const TDim2D frame{std::max(1, ThumbnailFrameWidth()), std::max(1, ThumbnailFrameHeight())};
    const TDim2D d = FHost.EmbeddedDim ? FHost.EmbeddedDim(frame) : frame;
    FSprite = QRect((FViewer->width() - d.Width) / 2, (FViewer->height() - d.Height) / 2, d.Width, d.Height);
    if (FlippedXY())
        FSprite =
            QRect((FViewer->width() - d.Height) / 2, (FViewer->height() - d.Width) / 2, d.Height, d.Width);
    FCheckerScale = static_cast<float>(std::max(d.Width, d.Height)) / 100.0f;
}

void TFormThumbnail::SetTransform(TRotation90 r) {
    // FRotation must be set first, because both calls below read it through FlippedXY.
    FRotation = r;
    SetThumbnailFrames();
    UpdateThumbnailDimensions();
    FTimerResizing->start();
    FViewer->update();
}

void TFormThumbnail::RefreshThumbnail() {
    // Guards against a refresh that starts inside another, should the read-back come round to here
    // again.
    if (FRefreshing) return;
    FRefreshing = true;
    try {
        // FPicture is assigned only after the read-back succeeded; when it throws, the former
        // picture stays and the flag is still cleared below.
        if (FHost.MainThumb) FPicture = ToQImage(FHost.MainThumb());
        FViewer->update();
    } catch (...) {
    }
    FRefreshing = false;
}

void TFormThumbnail::PaintViewer() {
    QPainter p(FViewer);
    p.fillRect(FViewer->rect(), QColor(160, 160, 164)); // medium grey
    if (FSprite.isEmpty()) return;
    // The sprite's own (unturned) size, turned about its centre.
    const QSize own = FlippedXY() ? QSize(FSprite.height(), FSprite.width()) : FSprite.size();
    p.save();
    // QRect::center() names a whole pixel, so half a pixel leads to its middle: a sprite 11 wide
    // at 0 gives 5, and its true middle is 5.5.
    p.translate(FSprite.center() + QPointF(0.5, 0.5));
    switch (FRotation) {
    case roCW90:
        p.rotate(90);
        break;
    case roCCW90:
        p.rotate(-90);
        break;
    case ro180:
        p.rotate(180);
        break;
    case trMirror:
        p.scale(-1, 1);
        break;
    default:
        break;
    }
    const QRectF target(-own.width() / 2.0, -own.height() / 2.0, own.width(), own.height());
    if (!FPicture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, FPicture);
    }
    p.restore();
    const QRectF frame(FSprite.adjusted(-1, -1, 0, 0));
    DrawHUDSpriteFrame(p, frame.center(), frame.size(), false, 1.0f, Qt::black);
}

bool TFormThumbnail::SaveThumbnailToFile(const std::string& Filename, int aQuality) {
    const auto t0 = std::chrono::steady_clock::now();
    // The caches have to render before the read-backs, or the file would get an older picture.
    if (FHost.RenderThumbnailCaches) FHost.RenderThumbnailCaches();
    RefreshThumbnail();
    bool ok = false;
    if (FHost.MainThumb) {
        TPixels32 p = FHost.MainThumb();
        ok = p.Width > 0 && SaveBitmap32AsJPEG(p, Filename, aQuality);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    char line[96];
    std::snprintf(line, sizeof line, "SaveThumbnailToFile Time: %.0f ms", ms);
    if (FHost.Console) FHost.Console(line, 2);
    return ok;
}

void TFormThumbnail::SavePlacement() const {
    if (!FHost.Storage) return;
    TIniFile& s = *FHost.Storage;
    s.WriteInteger(kSection, "Left", x());
    s.WriteInteger(kSection, "Top", y());
    s.WriteInteger(kSection, "Width", width());
    s.WriteInteger(kSection, "Height", height());
    s.WriteInteger(kSection, "AALevel", FAALevel);
    s.WriteInteger(kSection, "AAType", FAAType);
}

void TFormThumbnail::RestorePlacement() {
    if (!FHost.Storage) return;
    const TIniFile& s = *FHost.Storage;
    const int w = s.ReadInteger(kSection, "Width", width()), h = s.ReadInteger(kSection, "Height", height());
    // Width and height are taken together or not at all; a stored size below the minimum or above
    // 16384 keeps the present one.
    if (w >= minimumWidth() && h >= minimumHeight() && w <= 16384 && h <= 16384) resize(w, h);
    move(s.ReadInteger(kSection, "Left", x()), s.ReadInteger(kSection, "Top", y()));
    FAALevel = s.ReadInteger(kSection, "AALevel", FAALevel);
    FAAType = s.ReadInteger(kSection, "AAType", FAAType);
}

void TFormThumbnail::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    UpdateThumbnailDimensions();
    RefreshThumbnail();
}

void TFormThumbnail::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FSizeBox->move(width() - FSizeBox->width(), height() - FSizeBox->height());
    FSizeBox->raise();
    SetThumbnailFrames();
    UpdateThumbnailDimensions();
    FTimerResizing->start();
}

void TFormThumbnail::closeEvent(QCloseEvent* e) {
    SavePlacement();
    QWidget::closeEvent(e);
    if (FHost.Closed) FHost.Closed();
}

void TFormThumbnail::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    QWidget* main = FHost.MainForm ? FHost.MainForm() : nullptr;
    // The move() below sends another move event, which FSnapping lets pass without snapping again.
    if (!main || FSnapping) return;
    const QRect m = main->frameGeometry(), r = frameGeometry();
    QPoint to = r.topLeft();
    // The two axes snap independently, and on each the first match wins. QRect::right() is the
    // last pixel inside, hence the + 1: a main window at 100 and 800 wide has right() 899, so a
    // left edge from 890 to 910 goes to 900.
    auto near = [](int a, int b) { return std::abs(a - b) <= SnapArea; };
    if (near(r.left(), m.right() + 1))
        to.setX(m.right() + 1);
    else if (near(r.right() + 1, m.left()))
        to.setX(m.left() - r.width());
    else if (near(r.left(), m.left()))
        to.setX(m.left());
    else if (near(r.right(), m.right()))
        to.setX(m.right() - r.width() + 1);
    if (near(r.top(), m.bottom() + 1))
        to.setY(m.bottom() + 1);
    else if (near(r.bottom() + 1, m.top()))
        to.setY(m.top() - r.height());
    else if (near(r.top(), m.top()))
        to.setY(m.top());
    else if (near(r.bottom(), m.bottom()))
        to.setY(m.bottom() - r.height() + 1);
    if (to != r.topLeft()) {
        FSnapping = true;
        move(to);
        FSnapping = false;
    }
}

void TFormThumbnail::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    FSizeBox->show();
}

void TFormThumbnail::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    FSizeBox->hide();
}

bool TFormThumbnail::eventFilter(QObject* o, QEvent* e) {
    if (o == FViewer && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
        FTargetVis = e->type() == QEvent::Enter;
        FTimerResizeUIVis->start();
    }
    return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------------
// TWholeView

void TWholeView::Show() {
    // Creates the window but does not make it visible. Closing later only hides it, so the Window
    // pointer stays valid until Release.
    if (Window) return;
    Window = new TFormThumbnail(Host);
    Window->setAttribute(Qt::WA_DeleteOnClose, false);
    Window->RestorePlacement();
    Window->SetThumbnailFrames();
}

void TWholeView::Release() {
    delete Window;
    Window = nullptr;
}

TUpdateMode TWholeView::GetUpdateMode() const {
    return Window ? Window->UpdateMode() : umAfterStroke;
}

void TWholeView::RefreshIfShowing() {
    if (Window && Window->isVisible()) Window->RefreshThumbnail();
}

void TWholeView::Refresh(bool IsStroking, bool RenderCaches) {
    // In the after-stroke mode nothing happens during a stroke, not even the caches' rendering.
    // Without a window that mode is assumed too.
    if (GetUpdateMode() == umAfterStroke && IsStroking) return;
    if (RenderCaches && Host.RenderThumbnailCaches) Host.RenderThumbnailCaches();
    RefreshIfShowing();
}

bool TWholeView::SaveThumbnailToFile(const std::string& Filename, int aQuality) {
    // Ensures that Window exists, so a thumbnail can be saved although the user never opened the
    // view.
    Show();
    Window->RestorePlacement();
    return Window->SaveThumbnailToFile(Filename, aQuality);
}

// The entries keep a reference to Sim, which must outlive them. The small helper is copied into
// them instead, because it is local to this call.
void TWholeView::BindEngine(TModPaintSim& Sim) {
    // The window's timers, resizes and paints reach the GPU from Qt's event loop, where another
    // context may be current: the program's first.
    auto current = [] {
        if (TGLContext* gl = TGLContext::Main()) gl->EnsureCurrent();
    };
    Host.MainThumb = [&Sim, current] {
        current();
        TGLLibMaterial* m = Sim.MLThumbnails.Find("MainThumb");
        return m && m->Texture.Width() > 0 ? m->Texture.ToPixels32() : TPixels32{};
    };
    Host.EmbeddedDim = [](TDim2D frame) {
        return Thumbnailing ? Thumbnailing->GetEmbeddedDim(frame) : frame;
    };
    Host.SetThumbnailFrames = [current](int w, int h) {
        current();
        // Either cache may be absent or not yet initialised and is then passed over.
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c && c->Initialized()) c->SetFrameDim(w, h);
    };
    Host.RenderThumbnailCaches = [current] {
        current();
        for (TThumbnailViewCache* c : {Thumbnailing, Thumbnailing2})
            if (c && c->Initialized()) c->RenderNow(false);
    };
}

} // namespace lw
