/*
 * Shows a headless TConsole model in a window and remembers where that window was. The model
 * reports each change through one callback, and OnModelChange answers with the matching widget
 * update: a line appended, the log rebuilt, or a label or title replaced. A one-second timer asks
 * the model to drain its buffer. Parking at the left screen edge needs no flag of its own: the
 * window's x position is the state, and Reveal acts on a negative x. Init ties a settings storage
 * to the window; without it, the SavePlacement overload that takes no storage does nothing.
 */
#include "uFormConsole.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "uClock.h"
#include "uFormUtils.h"
#include "uIniFile.h"

namespace lw {

TFormConsole::TFormConsole(TConsole& Model, QWidget* Parent) : QWidget(Parent, Qt::Tool), FModel(Model) {
    setObjectName("Console");
    resize(422, 197);
    setWindowOpacity(1.0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* optionsButton = new QToolButton(this);
    optionsButton->setText(QString::fromUtf8("\u22EE"));
    optionsButton->setFixedSize(25, 24);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(optionsButton);
    layout->addLayout(top);

    FOptData = new QTextEdit(this);
    FOptData->setReadOnly(true);
    FOptData->setLineWrapMode(QTextEdit::NoWrap);
    FOptData->setFixedHeight(105);
    FOptData->setFont(QFont("Monospace"));
    FOptData->hide();
    layout->addWidget(FOptData);

    FMemo = new QTextEdit(this);
    FMemo->setObjectName("Memo");
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QTextEdit::NoWrap);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(FMemo, 1);

    FStatusBar = new QStatusBar(this);
    FSlot0 = new QLabel(this);
    FSlot0->setMinimumWidth(240);
    FStatusBar->addWidget(FSlot0);
    layout->addWidget(FStatusBar);

    FMenu = new QMenu(this);
    auto* clear = FMenu->addAction("Clear");
    clear->setShortcut(QKeySequence(Qt::Key_C));
    // Clears whichever view has the keyboard focus: the solver data when that box has it,
    // otherwise the log. The widgets are not touched here; they follow when the model reports the
    // change.
    connect(clear, &QAction::triggered, this, [this] {
        if (FOptData->hasFocus())
            FModel.ClearOptData();
        else
            FModel.Clear();
    });
    auto* copy = FMenu->addAction("Copy");
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(FMemo->textCursor().selectedText()); });
    FMenu->addSeparator();
    FDebugForces = FMenu->addAction("Debug Forces");
    FDebugForces->setCheckable(true);
    FDebugOptData = FMenu->addAction("Debug Opt Data");
    FDebugOptData->setCheckable(true);
    FPowerNotifications = FMenu->addAction("Display Power Notifications");
    FPowerNotifications->setCheckable(true);
    FPowerNotifications->setChecked(true);
    FWMPointer = FMenu->addAction("Display WM_Pointer readings");
    FWMPointer->setCheckable(true);
    // Both options lead to the same method, because it reads the check marks itself and needs no
    // argument.
    connect(FDebugForces, &QAction::toggled, this, [this] { UpdateSolverTimer(); });
    connect(FDebugOptData, &QAction::toggled, this, [this] { UpdateSolverTimer(); });
    connect(optionsButton, &QToolButton::clicked, this, [this] { FMenu->popup(QCursor::pos()); });
    // The text boxes would otherwise open their own standard context menu, so both are switched to
    // the custom policy and show the same menu as the options button.
    for (auto* w : {static_cast<QWidget*>(FMemo), static_cast<QWidget*>(FOptData)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this] { FMenu->popup(QCursor::pos()); });
    }

    // Started here and not on show, so buffered lines keep reaching the model while the window is
    // hidden.
    FTimerBuffer = new QTimer(this);
    FTimerBuffer->setInterval(1000);
    connect(FTimerBuffer, &QTimer::timeout, this, [this] { FModel.DrainBuffer(); });
    FTimerBuffer->start();

    // The live solver tables need a brush head; until one exists the timer never runs.
    FTimerRealtime = new QTimer(this);
    FTimerRealtime->setInterval(100);

    // Registered only now because OnModelChange writes to the log, the data box and the status
    // label, which must exist by then. Rebuild then catches up on the lines the model already
    // holds.
    FModel.SetOnChange([this](TConsoleChange c) { OnModelChange(c); });
    Rebuild();

    // Moving the mouse over the log reveals a parked console; the frame sees moves only with tracking.
    setMouseTracking(true);
    FMemo->viewport()->setMouseTracking(true);
    // Mouse events over the log go to the memo's viewport, not to this window, so mouseMoveEvent
    // alone would miss them; the filter watches the viewport instead.
    FMemo->viewport()->installEventFilter(this);
    FTimerAutoHide = Clock().CreateTimer();
    // Stays disabled until SetAutoHide turns it on, matching FAutoHide's initial false.
    FTimerAutoHide->SetEnabled(false);
    FTimerAutoHide->SetInterval(AutoHideIntervalMs);
    FTimerAutoHide->OnTimer = [this](TTimer&) { AutoHideTick(); };
}

TFormConsole::~TFormConsole() {
    // The callback captures this window and the model outlives it, so a change reported after
    // destruction would otherwise run on freed widgets.
    FModel.SetOnChange(nullptr);
}

bool TFormConsole::DebugWMPointerMode() const {
    return FWMPointer->isChecked();
}

bool TFormConsole::FormInFocus() const {
    return isActiveWindow() && QApplication::activeWindow() != nullptr;
}

void TFormConsole::HideAtScreenEdge() {
    // Takes x = 0 as the screen's left edge. A console 422 pixels wide goes to x = -406, which
    // leaves its last 16 columns in view; y is kept.
    move(16 - width(), y());
}

void TFormConsole::Reveal() {
    // A window at x = 0 or further right is left alone, so this can be called on each mouse move
    // without disturbing a console the user has placed.
    if (x() < 0) move(0, y());
}

// Compares against the untouched copy, since Form moves along the way. Where opposite edges both
// match, the later test wins: bottom over top, left over right. Example: Last is 1920x1080 and
// Next 1280x1024, both at 0,0; a 422 wide form at x = 1498 touches the right edge (1498 + 422 =
// 1920) and goes to x = 1280 - 422 = 858. The size never changes.
QRect RealignRectOnScreenChange(QRect Form, const QRect& Last, const QRect& Next) {
    // Right and bottom edges as exclusive coordinates (left + width), as window bounds are kept.
    auto right = [](const QRect& r) { return r.x() + r.width(); };
    auto bottom = [](const QRect& r) { return r.y() + r.height(); };
    const QRect old = Form;
    if (old.y() == Last.y()) Form.moveTop(Next.y());
    if (bottom(old) == bottom(Last)) Form.moveTop(bottom(Next) - Form.height());
    if (right(old) == right(Last)) Form.moveLeft(right(Next) - Form.width());
    if (old.x() == Last.x()) Form.moveLeft(Next.x());
    return Form;
}

void TFormConsole::RealignOnScreenChange(const QRect& LastRect, const QRect& NewRect) {
    // The frame's rectangle is used because move() positions a top-level window by its frame
    // corner, so the result can be passed on as it is.
    QRect r = RealignRectOnScreenChange(frameGeometry(), LastRect, NewRect);
    if (r.topLeft() != frameGeometry().topLeft()) move(r.topLeft());
}

void TFormConsole::SetAutoHide(bool On) {
    FAutoHide = On;
    FTimerAutoHide->SetEnabled(On);
}

// Catches what leaveEvent cannot report, such as a console shown or moved while the mouse is
// elsewhere. FAutoHide is tested again because the method is public and may be called without the
// timer.
void TFormConsole::AutoHideTick() {
    if (FAutoHide && isVisible() && !IsMouseOverForm(this)) HideAtScreenEdge();
}

void TFormConsole::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    Reveal();
}

void TFormConsole::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (FAutoHide) HideAtScreenEdge();
}

void TFormConsole::mouseMoveEvent(QMouseEvent* e) {
    QWidget::mouseMoveEvent(e);
    Reveal();
}

// Only observes: the event goes on to the base class, so selecting and scrolling in the log still
// work.
bool TFormConsole::eventFilter(QObject* Watched, QEvent* e) {
    if (Watched == FMemo->viewport() && (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter))
        Reveal();
    return QWidget::eventFilter(Watched, e);
}

namespace {
const char* const kSection = "Console";
}

void TFormConsole::Init(TIniFile& Storage) {
    // The model is initialised before the placement is restored. The storage is kept by pointer
    // for the later SavePlacement without arguments.
    FModel.Init();
    FStorage = &Storage;
    RestorePlacement(Storage);
}

// Stores the frame position with the client size, the same pair that move() and resize() take
// back, so the window does not grow by its frame with each save and restore. The WM_Pointer option
// is not stored and starts unchecked.
void TFormConsole::SavePlacement(TIniFile& Storage) const {
    Storage.WriteInteger(kSection, "Left", x());
    Storage.WriteInteger(kSection, "Top", y());
    Storage.WriteInteger(kSection, "Width", width());
    Storage.WriteInteger(kSection, "Height", height());
    Storage.WriteBool(kSection, "MenuDebugOptData.Checked", FDebugOptData->isChecked());
    Storage.WriteBool(kSection, "MenuDebugForces.Checked", FDebugForces->isChecked());
    Storage.WriteBool(kSection, "DisplayPowerNotifications1.Checked", FPowerNotifications->isChecked());
}

void TFormConsole::SavePlacement() const {
    if (FStorage) SavePlacement(*FStorage);
}

// Each read falls back to the current value, so a missing entry changes nothing. The position is
// not checked while the window is hidden; showEvent brings it on screen later.
void TFormConsole::RestorePlacement(const TIniFile& Storage) {
    const int w = Storage.ReadInteger(kSection, "Width", width());
    const int h = Storage.ReadInteger(kSection, "Height", height());
    // A damaged entry must not make the console vanish: sizes below a usable minimum are ignored.
    if (w >= 100 && h >= 50 && w <= 16384 && h <= 16384) resize(w, h);
    move(Storage.ReadInteger(kSection, "Left", x()), Storage.ReadInteger(kSection, "Top", y()));
    FDebugOptData->setChecked(
        Storage.ReadBool(kSection, "MenuDebugOptData.Checked", FDebugOptData->isChecked()));
    FDebugForces->setChecked(
        Storage.ReadBool(kSection, "MenuDebugForces.Checked", FDebugForces->isChecked()));
    FPowerNotifications->setChecked(
        Storage.ReadBool(kSection, "DisplayPowerNotifications1.Checked", FPowerNotifications->isChecked()));
    // The toggled signal fires only when a check mark really changes, so the data box is brought
    // in line explicitly.
    UpdateSolverTimer();
    if (isVisible()) KeepFormOnScreen(this);
}

void TFormConsole::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    KeepFormOnScreen(this);
    // OnModelChange scrolls only while the window is visible, so lines added in the meantime are
    // caught up with here.
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

void TFormConsole::UpdateSolverTimer() {
    FOptData->setVisible(FDebugOptData->isChecked());
    // No brush head yet: nothing to show, so the timer stays off.
}

// Writes through a cursor of its own, which leaves the user's selection in the memo alone. The
// block is inserted before the text, not after it, so the log has no blank line at its end.
void TFormConsole::AppendLine(const TConsoleLine& L) {
    QTextCharFormat f;
    f.setForeground(QColor::fromRgb(L.Color));
    QTextCursor c(FMemo->document());
    c.movePosition(QTextCursor::End);
    if (!FMemo->document()->isEmpty()) c.insertBlock();
    c.insertText(QString::fromStdString(L.Text), f);
}

void TFormConsole::Rebuild() {
    FMemo->clear();
    for (auto& l : FModel.Lines())
        AppendLine(l);
    setWindowTitle(QString::fromStdString(FModel.Caption()));
}

void TFormConsole::OnModelChange(TConsoleChange C) {
    switch (C) {
    // Appends just the model's last line, so the model has to report once for each line it adds;
    // other changes to the list need ccLinesReset.
    case TConsoleChange::ccLineAdded:
        if (!FModel.Lines().empty()) AppendLine(FModel.Lines().back());
        if (isVisible()) FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
        break;
    case TConsoleChange::ccLinesReset:
        Rebuild();
        break;
    case TConsoleChange::ccOptDataChanged: {
        QString t;
        for (auto& s : FModel.OptDataLines())
            t += QString::fromStdString(s) + "\n";
        FOptData->setPlainText(t);
        break;
    }
    case TConsoleChange::ccStatusChanged:
        // Only the first status slot is displayed; with no slots the label is emptied.
        FSlot0->setText(FModel.Slots().empty() ? QString() : QString::fromStdString(FModel.Slots()[0]));
        break;
    case TConsoleChange::ccCaptionChanged:
        setWindowTitle(QString::fromStdString(FModel.Caption()));
        break;
    }
}

} // namespace lw
