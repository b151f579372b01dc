/*
 * Shows a console model as coloured text in a floating panel. Display hands a line to the model,
 * the model reports its changes through the callback set in the constructor, and OnModelChange
 * appends the newest line or rebuilds the whole memo. A timer has the model drain its buffer once
 * a second. EnsureUserConsole creates the one window and runs Init, which must come before the
 * placement is of use; FreeUserConsole saves the placement and then deletes the window.
 */
#include "uUserConsole.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "uFormUtils.h"
#include "uQtTranslate.h"

namespace lw {

namespace {
// Becomes null by itself when the window is deleted, even by its owner, so UserConsole gives no
// dangling pointer and EnsureUserConsole can create the window anew.
QPointer<TUserConsole> TheUserConsole;

// Takes the colour as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. Higher bits are
// ignored.
QColor Q(uint32_t c) {
    return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}
} // namespace

TUserConsole::TUserConsole(QWidget* Owner) : TFormDockableRollUp(Owner) {
    setObjectName("UserConsole");
    SetCaption(Tr("User Console"));
    setWindowTitle(Caption());
    FModel.SetCaptionText("User Console");
    // QWIDGETSIZE_MAX means no limit, so a maximum width set earlier is lifted and the log can be
    // pulled wide.
    setMaximumWidth(QWIDGETSIZE_MAX);
    resize(346, 299 + CaptionBar()->height());

    auto* content = new QWidget(this);
    content->setObjectName("UserConsoleContent");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FMemo = new QTextEdit(content);
    FMemo->setObjectName("Memo");
    FMemo->setReadOnly(true);
    FMemo->setLineWrapMode(QTextEdit::NoWrap);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FMemo->setAccessibleName(Tr("User console log"));
    layout->addWidget(FMemo, 1);
    FStatusBar = new QStatusBar(content);
    FStatusBar->setObjectName("StatusBar");
    FStatusBar->setSizeGripEnabled(false);
    FStatus0 = new QLabel(FStatusBar);
    FStatus0->setObjectName("StatusPanel0");
    FStatus0->setMinimumWidth(240);
    FStatus0->setWordWrap(true);
    FStatus0->setAccessibleName(Tr("Status"));
    FStatusBar->addWidget(FStatus0, 1);
    FStatusBar->setAccessibleName(Tr("Status"));
    layout->addWidget(FStatusBar);
    SetContentFrame(content);

    // The log's own menu.
    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName("PopupMenu");
    QAction* clear = FPopupMenu->addAction(Tr("Clear"));
    clear->setObjectName("MenuClear");
    connect(clear, &QAction::triggered, this, [this] { FModel.Clear(); });
    QAction* copy = FPopupMenu->addAction(Tr("Copy"));
    copy->setObjectName("MenuCopy");
    connect(copy, &QAction::triggered, this, [this] {
        // Without a selection the whole log is copied.
        const QString sel = FMemo->textCursor().selectedText();
        QApplication::clipboard()->setText(sel.isEmpty() ? FMemo->toPlainText() : sel);
    });
    FMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, hence the mapping through the
    // viewport and not the memo.
    connect(FMemo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { FPopupMenu->popup(FMemo->viewport()->mapToGlobal(p)); });

    // The panel menu keeps its fade items; each of them applies the alpha at once.
    for (QAction* a : {AutoRollup1(), DockasTab1(), RefreshUI1()})
        a->setVisible(false);
    for (QAction* a : {MenuItemOff(), MenuItemFadeLow(), MenuItemFadeHigh()})
        connect(a, &QAction::triggered, this, [this] { ApplyAlpha(); });

    FTimerBuffer = new QTimer(this);
    FTimerBuffer->setInterval(1000);
    connect(FTimerBuffer, &QTimer::timeout, this, [this] { FModel.DrainBuffer(); });
    FTimerBuffer->start();
    // Connected once the widgets exist, because OnModelChange writes into FMemo.
    FModel.SetOnChange([this](TConsoleChange c) { OnModelChange(c); });
    TranslateComponent(ClientPanel());
}

TUserConsole::~TUserConsole() {
    // The callback holds this; once it is detached, a change in the model can no longer reach a
    // window that is being destroyed.
    FModel.SetOnChange(nullptr);
}

void TUserConsole::Init(TPanelStorage* Storage) {
    TFormDockableRollUp::Init(0, Storage, 200);
    FModel.Init();
    RestorePlacement();
    // A place off every screen (a monitor gone since) comes back onto one.
    KeepFormOnScreen(this);
    // The opacity follows the fade degree, so it is set after RestorePlacement has brought that
    // back.
    ApplyAlpha();
}

void TUserConsole::Display(const std::string& Msg, uint8_t colorCode, bool NoDuplicate) {
    FModel.Display(Msg, colorCode >= 1 && colorCode <= 7 ? colorCode : 0, NoDuplicate);
}

void TUserConsole::ApplyAlpha() {
    FAppliedAlpha = FadeAlphaValue();
    // The alpha runs from 0 to 255 and the opacity from 0 to 1: 255 is opaque, 51 gives 0.2.
    setWindowOpacity(FAppliedAlpha / 255.0);
}

void TUserConsole::SetStatus(const QString& Text) {
    FStatus0->setText(Text);
}

QString TUserConsole::Status() const {
    return FStatus0->text();
}

void TUserConsole::closeEvent(QCloseEvent* E) {
    SavePlacement();
    TFormDockableRollUp::closeEvent(E);
}

void TUserConsole::OnModelChange(TConsoleChange C) {
    switch (C) {
    case TConsoleChange::ccLineAdded: {
        // No repaint of the whole log: the line is appended where the log ends.
        const TConsoleLine& l = FModel.Lines().back();
        QTextCharFormat f;
        f.setForeground(Q(l.Color));
        QTextCursor c(FMemo->document());
        c.movePosition(QTextCursor::End);
        // An empty document already has one block, which takes the first line; a new block there
        // would leave a blank line on top.
        if (!FMemo->document()->isEmpty()) c.insertBlock();
        c.insertText(QString::fromStdString(l.Text), f);
        FMemo->verticalScrollBar()->setValue(FMemo->verticalScrollBar()->maximum());
        break;
    }
    case TConsoleChange::ccLinesReset:
        Rebuild();
        break;
    default:
        break;
    }
}

void TUserConsole::Rebuild() {
    FMemo->clear();
    QTextCursor c(FMemo->document());
    bool first = true;
    for (const TConsoleLine& l : FModel.Lines()) {
        QTextCharFormat f;
        f.setForeground(Q(l.Color));
        // The flag, not the text so far, decides on a new block, so an empty first line keeps a
        // block of its own.
        if (!first) c.insertBlock();
        c.insertText(QString::fromStdString(l.Text), f);
        first = false;
    }
}

TUserConsole* UserConsole() {
    return TheUserConsole.data();
}

TUserConsole* EnsureUserConsole(TPanelStorage* Storage, QWidget* Owner) {
    if (!TheUserConsole) {
        TheUserConsole = new TUserConsole(Owner);
        TheUserConsole->Init(Storage);
    }
    return TheUserConsole.data();
}

void FreeUserConsole() {
    if (TheUserConsole) {
        TheUserConsole->SavePlacement();
        delete TheUserConsole.data();
    }
}

} // namespace lw
