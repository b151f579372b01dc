/*
 * Shows a console model that it does not own: a coloured log, a data pane hidden at first, a
 * status label and a menu with debug switches. The menu's Clear and the one-second buffer timer
 * act on the model alone; the model answers through the callback set in the constructor, and
 * OnModelChange updates the widget concerned. The model must outlive the window, since the
 * destructor still calls it to detach that callback.
 */
#include "uFormConsole.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "uFormUtils.h"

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
    connect(clear, &QAction::triggered, this, [this] {
        // One menu serves both panes, so the focus decides which of them is cleared; without focus
        // in the data pane it is the log.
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
    connect(FDebugForces, &QAction::toggled, this, [this] { UpdateSolverTimer(); });
    connect(FDebugOptData, &QAction::toggled, this, [this] { UpdateSolverTimer(); });
    connect(optionsButton, &QToolButton::clicked, this, [this] { FMenu->popup(QCursor::pos()); });
    for (auto* w : {static_cast<QWidget*>(FMemo), static_cast<QWidget*>(FOptData)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this] { FMenu->popup(QCursor::pos()); });
    }

    FTimerBuffer = new QTimer(this);
    FTimerBuffer->setInterval(1000);
    connect(FTimerBuffer, &QTimer::timeout, this, [this] { FModel.DrainBuffer(); });
    FTimerBuffer->start();

    // The live solver tables need a brush head; until one exists the timer never runs.
    FTimerRealtime = new QTimer(this);
    FTimerRealtime->setInterval(100);

    FModel.SetOnChange([this](TConsoleChange c) { OnModelChange(c); });
    // The model may already hold lines from before the window existed; no change will be reported
    // for those, so the log is built from them once here.
    Rebuild();
}

TFormConsole::~TFormConsole() {
    // The callback holds this while the model lives on; left in place, the next change would call
    // into a deleted window.
    FModel.SetOnChange(nullptr);
}

bool TFormConsole::DebugWMPointerMode() const {
    return FWMPointer->isChecked();
}

bool TFormConsole::FormInFocus() const {
    return isActiveWindow() && QApplication::activeWindow() != nullptr;
}

void TFormConsole::HideAtScreenEdge() {
    // Leaves a strip of 16 pixels to the right of coordinate 0: a window 422 wide moves to x =
    // -406.
    move(16 - width(), y());
}

void TFormConsole::Reveal() {
    // Undoes HideAtScreenEdge; a window that does not reach past the left edge stays where it is.
    if (x() < 0) move(0, y());
}

void TFormConsole::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    KeepFormOnScreen(this);
    // Lines added while the window was hidden did not scroll the log, so it catches up here.
    FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
}

void TFormConsole::UpdateSolverTimer() {
    // Both debug switches lead here, but only Debug Opt Data decides whether the pane is seen.
    FOptData->setVisible(FDebugOptData->isChecked());
    // No brush head yet: nothing to show, so the timer stays off.
}

void TFormConsole::AppendLine(const TConsoleLine& L) {
    QTextCharFormat f;
    // fromRgb reads 0xRRGGBB and ignores the alpha byte, so a colour stored with alpha 0 is still
    // drawn opaque.
    f.setForeground(QColor::fromRgb(L.Color));
    QTextCursor c(FMemo->document());
    c.movePosition(QTextCursor::End);
    // The first line takes the block an empty document already has; each one after it starts a new
    // block.
    if (!FMemo->document()->isEmpty()) c.insertBlock();
    c.insertText(QString::fromStdString(L.Text), f);
}

void TFormConsole::Rebuild() {
    FMemo->clear();
    for (auto& l : FModel.Lines())
        AppendLine(l);
    // The title is set here too, since a caption given to the model before the callback was in
    // place was not reported to this window.
    setWindowTitle(QString::fromStdString(FModel.Caption()));
}

void TFormConsole::OnModelChange(TConsoleChange C) {
    switch (C) {
    case TConsoleChange::ccLineAdded:
        if (!FModel.Lines().empty()) AppendLine(FModel.Lines().back());
        // Scrolling is left out while hidden; showEvent moves to the end later.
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
        // Only the first slot has a label; with no slots it is blanked.
        FSlot0->setText(FModel.Slots().empty() ? QString() : QString::fromStdString(FModel.Slots()[0]));
        break;
    case TConsoleChange::ccCaptionChanged:
        setWindowTitle(QString::fromStdString(FModel.Caption()));
        break;
    }
}

} // namespace lw
