/*
 * Draws and runs one message box that is created on first use and shared by all the Show
 * functions. Each call first resets the box to its plain layout, then shows either the fixed
 * buttons picked by flags or a list of buttons made for that call. exec() returns the result code
 * carried by the pressed button, or the escape result when the box is dismissed. Once shown, the
 * box grows until its text fits. Pictures on the buttons and beside the text are painted in code,
 * so no image files are needed.
 */
#include "uDialogMessage.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "uTranslate.h"

namespace lw {

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

constexpr int ButtonWidth = 118;
constexpr int ButtonGlyphSize = 16;

// The small picture of a button kind, in the button's text colour.
QIcon ButtonGlyph(TMessageButton::TKind Kind, QColor C) {
    // A plain button gets a null icon, so just its caption is shown.
    if (Kind == TMessageButton::bkPlain) return {};
    QImage img(ButtonGlyphSize, ButtonGlyphSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(C, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (Kind) {
    case TMessageButton::bkOK:
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case TMessageButton::bkStop: {
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            // Eight corners 45 degrees apart; the half step of 22.5 puts flat sides at the top,
            // bottom, left and right. The first corner is at about (14.0, 10.5).
            const double a = (i * 45 + 22.5) * M_PI / 180;
            oct << QPointF(8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a));
        }
        p.setBrush(C);
        p.drawPolygon(oct);
        // The octagon is filled with the text colour, so the bar across it needs white to stand
        // out.
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(5, 8), QPointF(11, 8));
        break;
    }
    case TMessageButton::bkQuit:
        p.drawPolyline(QPolygonF({QPointF(9, 3), QPointF(3, 3), QPointF(3, 13), QPointF(9, 13)}));
        p.drawLine(QPointF(6, 8), QPointF(14, 8));
        p.drawPolyline(QPolygonF({QPointF(11, 5), QPointF(14, 8), QPointF(11, 11)}));
        break;
    case TMessageButton::bkSave:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawRect(QRectF(5, 2.5, 6, 4));
        p.drawRect(QRectF(4.5, 9, 7, 4.5));
        break;
    case TMessageButton::bkDiscard:
        p.drawLine(QPointF(2.5, 4), QPointF(13.5, 4));
        p.drawLine(QPointF(6, 2.5), QPointF(10, 2.5));
        p.drawPolyline(QPolygonF({QPointF(4, 4), QPointF(5, 14), QPointF(11, 14), QPointF(12, 4)}));
        break;
    case TMessageButton::bkCancel:
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TMessageButton::bkFolder:
        p.drawPolygon(QPolygonF({QPointF(2, 4), QPointF(6, 4), QPointF(7.5, 5.5), QPointF(14, 5.5),
                                 QPointF(14, 13), QPointF(2, 13)}));
        break;
    case TMessageButton::bkPlain:
        break;
    }
    return QIcon(QPixmap::fromImage(img));
}

// The holder is a local static, so it exists from the first call on and starts out empty.
// Creation, lookup and release all go through this one pointer.
std::unique_ptr<TMessageForm>& SharedForm() {
    static std::unique_ptr<TMessageForm> form;
    return form;
}

} // namespace

// ---- glyph image ------------------------------------------------------------------------------------

TCharGlyphImage::TCharGlyphImage(QWidget* Parent) : QWidget(Parent) {
    setFixedWidth(72);
}

void TCharGlyphImage::SetGlyphIndex(int G) {
    if (G == FGlyph) return;
    FGlyph = G;
    update();
}

void TCharGlyphImage::SetGlyphColor(QColor C) {
    if (C == FColor) return;
    FColor = C;
    update();
}

void TCharGlyphImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At most 40 pixels across, with 4 pixels of margin on each side if the widget is small: a
    // height of 40 gives 32, a height of 144 gives 40.
    const double d = std::min(40, std::min(width(), height()) - 8);
    const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(FColor);
    if (FGlyph == giStop) {
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45 + 22.5) * M_PI / 180;
            oct << r.center() + QPointF(d / 2 * std::cos(a), d / 2 * std::sin(a));
        }
        p.drawPolygon(oct);
    } else if (FGlyph == giWarning) {
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
    } else {
        p.drawEllipse(r);
    }
    p.setPen(QPen(Qt::white, d / 10, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    // The strokes scale with the shape. At d = 40, u is 8: the cross reaches 8 pixels from the
    // centre each way, the stop bar 10.4, and the pen is 4 wide.
    const double u = d / 5;
    switch (FGlyph) {
    case giError:
        p.drawLine(c + QPointF(-u, -u), c + QPointF(u, u));
        p.drawLine(c + QPointF(u, -u), c + QPointF(-u, u));
        break;
    case giStop:
        p.drawLine(c + QPointF(-1.3 * u, 0), c + QPointF(1.3 * u, 0));
        break;
    default: {
        QFont f("Segoe UI");
        f.setBold(true);
        f.setPixelSize(int(d * 0.6));
        p.setFont(f);
        p.setPen(Qt::white);
        const char* ch = FGlyph == giConfirm ? "?" : FGlyph == giWarning ? "!" : "i";
        // Lowering just the top edge moves the centred "!" down by half of d / 6, about 3 pixels
        // at d = 40, towards the wider part of the triangle.
        p.drawText(FGlyph == giWarning ? r.adjusted(0, d / 6, 0, 0) : r, Qt::AlignCenter, ch);
    }
    }
}

// ---- buttons ----------------------------------------------------------------------------------------

TMessageButton::TMessageButton(const QString& Caption, int Result, TKind Kind, QWidget* Parent)
    : QPushButton(Caption, Parent), FResult(Result), FKind(Kind) {
    setMinimumWidth(ButtonWidth); // wider when a translated caption needs it
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    // The icon is a finished picture in the palette's current text colour; it is redrawn when the
    // kind changes, not when the palette does.
    setIcon(ButtonGlyph(Kind, palette().color(QPalette::ButtonText)));
}

void TMessageButton::SetKind(TKind K) {
    if (K == FKind) return;
    FKind = K;
    setIcon(ButtonGlyph(K, palette().color(QPalette::ButtonText)));
}

// ---- the box ----------------------------------------------------------------------------------------

TMessageForm::TMessageForm(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("MessageForm");
    // Qt hides a visible window when its flags change, so this belongs in the constructor, before
    // the box is first shown.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(480, 194);
    setMinimumSize(450, 160);
    setMaximumSize(780, 255);

    auto* body = new QWidget(ClientPanel());
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);
    FMessageImage = new TCharGlyphImage(body);
    FMessageImage->setObjectName("MessageImage");
    row->addWidget(FMessageImage);
    FMessageLabel = new QLabel(body);
    FMessageLabel->setObjectName("MessageLabel");
    FMessageLabel->setWordWrap(true);
    FMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FMessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(FMessageLabel, 1);
    ClientPanel()->layout()->addWidget(body);

    FPanelBottom = new QWidget(ClientPanel());
    FPanelBottom->setObjectName("scGPPanel_Bottom");
    FPanelBottom->setFixedHeight(50);
    auto* buttons = new QHBoxLayout(FPanelBottom);
    buttons->setContentsMargins(8, 9, 8, 9);
    buttons->setSpacing(6);
    // The stretch comes first in the row and pushes the buttons added after it to the right.
    buttons->addStretch(1);
    ClientPanel()->layout()->addWidget(FPanelBottom);

    // Left to right as they stand in the row.
    FButtonOpenFolder = AddButton("Button_OpenFolder", "Open Folder", mrOpenFolder, TMessageButton::bkFolder);
    FButtonSave = AddButton("Button_Save", "&Save", mrYes, TMessageButton::bkSave);
    FButtonDiscard = AddButton("Button_Discard", "&Discard", mrNo, TMessageButton::bkDiscard);
    FButtonQuit = AddButton("Button_Quit", "&Quit", mrYes, TMessageButton::bkQuit);
    FButtonOK = AddButton("Button_OK", "OK", mrOk, TMessageButton::bkOK);
    FButtonCancel = AddButton("Button_Cancel", "&Cancel", mrCancel, TMessageButton::bkCancel);
    // The captions above go in as source texts and get translated here. The later reset and
    // preparation steps set the others again, but "Open Folder" depends on this call.
    TranslateComponent(ClientPanel());
}

TMessageButton* TMessageForm::AddButton(const QString& Name, const QString& Caption, int Result,
                                        TMessageButton::TKind Kind) {
    // The button starts hidden and the caller decides whether to show it. The click handler asks
    // for the result at the moment of the click, so a later SetResult, as for Yes and No, takes
    // effect without a new connection.
    auto* b = new TMessageButton(Caption, Result, Kind, FPanelBottom);
    b->setObjectName(Name);
    b->hide();
    FPanelBottom->layout()->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, b] { done(b->Result()); });
    return b;
}

std::vector<TMessageButton*> TMessageForm::VisibleButtons() const {
    std::vector<TMessageButton*> out;
    auto* lay = FPanelBottom->layout();
    for (int i = 0; i < lay->count(); ++i)
        if (auto* b = qobject_cast<TMessageButton*>(lay->itemAt(i)->widget()); b && !b->isHidden())
            out.push_back(b);
    return out;
}

QColor TMessageForm::FrameColor() const {
    // ResetToLayout puts the glyph colour into this palette role, so the frame matches the kind of
    // message.
    return BorderPanel()->palette().color(QPalette::Mid);
}

void TMessageForm::ResetToLayout(const QString& Caption, const QString& Text, int Glyph, QColor GlyphColor,
                                 bool Acrylic) {
    // Buttons made for the previous call are deleted, which also takes them out of the layout. The
    // pointers must be cleared with them, since the box is reused.
    for (TMessageButton* b : FOwnButtons)
        delete b;
    FOwnButtons.clear();
    for (TMessageButton* b :
         {FButtonOpenFolder, FButtonSave, FButtonDiscard, FButtonQuit, FButtonOK, FButtonCancel})
        b->hide();
    // An earlier call may have turned these two into Yes and No, so text, result and picture all
    // go back to their starting values.
    FButtonOK->setText(Tr("OK"));
    FButtonOK->SetResult(mrOk);
    FButtonOK->SetKind(Glyph == giError ? TMessageButton::bkStop : TMessageButton::bkOK);
    FButtonCancel->setText(Tr("&Cancel"));
    FButtonCancel->SetResult(mrCancel);
    FEscapeResult = mrCancel;

    // Short texts in a larger font; the layout's own otherwise.
    QFont f("Tahoma");
    // A text of 49 characters still gets the larger font, one of 50 does not.
    if (Text.size() < 50)
        f.setPointSize(11);
    else
        f.setPixelSize(13);
    FMessageLabel->setFont(f);

    SetAcrylicBlur(Acrylic);
    LabelCaption()->SetText(Caption); // the window text stays the program's
    // A long path or word may break anywhere after a separator, so it wraps instead of running out
    // of the box.
    QString shown;
    int run = 0;
    for (QChar c : Text) {
        shown += c;
        // Counts the characters since the last space. Once a run is longer than 24, a zero-width
        // space follows each separator: a slash as the 25th character gets one, as the 24th it
        // does not. The count goes on after a break, so later separators in the same run get one
        // too.
        run = c.isSpace() ? 0 : run + 1;
        if (run > 24 && (c == '/' || c == '\\' || c == '_' || c == '-' || c == '.')) shown += QChar(0x200B);
    }
    FMessageLabel->setText(shown);
    // FitToText may have widened the box and raised its maximum height for the previous text; both
    // limits and size start afresh here.
    setMaximumSize(780, 255);
    resize(480, 194);
    FMessageImage->SetGlyphIndex(Glyph);
    FMessageImage->SetGlyphColor(GlyphColor);
    QPalette pal = BorderPanel()->palette();
    pal.setColor(QPalette::Mid, GlyphColor);
    BorderPanel()->setPalette(pal);
    BorderPanel()->update();
}

void TMessageForm::Prepare(const QString& Caption, const QString& Text, int Flags, int Glyph,
                           QColor GlyphColor, bool Acrylic) {
    ResetToLayout(Caption, Text, Glyph, GlyphColor, Acrylic);
    // Yes and No borrow the OK and Cancel buttons. The escape result stays mrCancel, so Escape in
    // a Yes/No box returns mrCancel and not mrNo.
    if (Flags & mbfYes) {
        FButtonOK->setText(Tr("Yes"));
        FButtonOK->SetResult(mrYes);
    }
    if (Flags & mbfNo) {
        FButtonCancel->setText(Tr("No"));
        FButtonCancel->SetResult(mrNo);
    }
    FButtonOK->setVisible(Flags & (mbfOK | mbfYes));
    FButtonCancel->setVisible(Flags & (mbfCancel | mbfNo));
    FButtonQuit->setVisible(Flags & mbfQuit);
    FButtonDiscard->setVisible(Flags & mbfDiscard);
    FButtonSave->setVisible(Flags & mbfSave);
    FButtonOpenFolder->setVisible(Flags & mbfOpenFolder);
    FButtonQuit->setText(Tr("&Quit"));
    FButtonDiscard->setText(Tr("&Discard"));
    FButtonSave->setText(Tr("&Save"));
    const auto shown = VisibleButtons();
    // The first shown button in row order takes the focus: Save for Save, Discard and Cancel, but
    // Open Folder when it stands beside OK.
    if (!shown.empty()) shown.front()->setFocus();
}

void TMessageForm::PrepareButtons(const QString& Caption, const QString& Text,
                                  const std::vector<TPromptButton>& Buttons, int DefaultResult,
                                  int EscapeResult, int Glyph, QColor GlyphColor, bool Acrylic) {
    ResetToLayout(Caption, Text, Glyph, GlyphColor, Acrylic);
    // Has to follow ResetToLayout, which sets the escape result to mrCancel.
    FEscapeResult = EscapeResult;
    // An empty list still yields one OK button, so the box can be answered.
    const auto list = Buttons.empty() ? std::vector<TPromptButton>{StandardButton(mrOk)} : Buttons;
    TMessageButton* focus = nullptr;
    for (const TPromptButton& pb : list) {
        auto kind = pb.Result == mrOk ? (Glyph == giError ? TMessageButton::bkStop : TMessageButton::bkOK)
                    : pb.Result == mrCancel ? TMessageButton::bkCancel
                                            : TMessageButton::bkPlain;
        auto* b = AddButton("", QString::fromStdString(_(pb.Caption)), pb.Result, kind);
        b->show();
        FOwnButtons.push_back(b);
        if (!focus) focus = b;
    }
    // The first button whose result equals DefaultResult wins, also if several share it. Without a
    // match the focus stays on the first button of the list.
    for (TMessageButton* b : FOwnButtons)
        if (b->Result() == DefaultResult) {
            focus = b;
            break;
        }
    if (focus) {
        focus->setDefault(true);
        focus->setFocus();
    }
}

void TMessageForm::showEvent(QShowEvent* E) {
    // The base class goes first, so the fitting measures the box as it is shown.
    TSCFormBase::showEvent(E);
    FitToText();
}

void TMessageForm::FitToText() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Leaves 40 pixels of the screen's available height free; without a known screen the limit is
    // 1000.
    const int tallest = screen ? screen->availableGeometry().height() - 40 : 1000;
    // Normally one pass widens the box, the next adds height and a further one confirms the fit.
    // The fixed count keeps the loop finite if the layout does not settle.
    for (int pass = 0; pass < 4; ++pass) {
        // Layouts are otherwise updated later, and the label would still report its width and
        // height from before the last resize.
        if (layout()) layout()->activate();
        if (ClientPanel()->layout()) ClientPanel()->layout()->activate();
        const int need = FMessageLabel->heightForWidth(FMessageLabel->width());
        const int missing = need - FMessageLabel->height();
        if (missing <= 0) return;
        if (width() < maximumWidth()) {
            resize(maximumWidth(), height()); // wider first: fewer lines
            continue;
        }
        // Adds just the missing height: a box 194 high that lacks 30 pixels becomes 224. When the
        // screen limit leaves no room to grow, the next line ends the fitting.
        const int h = std::min(height() + missing, std::max(tallest, minimumHeight()));
        if (h <= height()) return;
        // The maximum must be raised before the resize, which would otherwise be cut off at the
        // old limit of 255.
        setMaximumHeight(std::max(maximumHeight(), h));
        resize(width(), h);
    }
}

// Dismissing the box through reject() gives the same result as the Escape key, which a caller of
// PrepareButtons can choose.
void TMessageForm::reject() {
    done(FEscapeResult);
}

void TMessageForm::keyPressEvent(QKeyEvent* E) {
    if (E->key() == Qt::Key_Escape) {
        done(FEscapeResult);
        return;
    }
    if (E->text() == "r") {
        BorderPanel()->update();
        return;
    }
    TSCFormBase::keyPressEvent(E);
}

// ---- the shared box and its kinds ---------------------------------------------------------------------

TMessageForm* MessageForm() {
    return SharedForm().get();
}

TMessageForm* CreateMessageForm() {
    if (!SharedForm()) SharedForm() = std::make_unique<TMessageForm>();
    return SharedForm().get();
}

void FreeMessageForm() {
    // A widget must be gone before the QApplication is, and the static holder would outlive it, so
    // the box is released explicitly. A later CreateMessageForm builds a new one.
    SharedForm().reset();
}

int ShowMessageForm(const QString& Caption, const QString& Text, int Flags, int Glyph, QColor GlyphColor,
                    bool Acrylic) {
    TMessageForm* form = CreateMessageForm();
    // Rewrites the shared box, so a call made while it is still open would change the message on
    // screen; IsMessageFormShowing tells whether it is.
    form->Prepare(Caption, Text, Flags, Glyph, GlyphColor, Acrylic);
    return form->exec();
}

int ShowInfoMessage(const QString& Caption, const QString& Text, bool Acrylic) {
    return ShowMessageForm(Caption, Text, mbfOK, giInformation, clMessageBlue, Acrylic);
}

int ShowErrorMessage(const QString& Caption, const QString& Text, bool Acrylic) {
    // giError also changes the picture on the OK button from a tick to a stop sign.
    return ShowMessageForm(Caption, Text, mbfOK, giError, clMessageRed, Acrylic);
}

int ShowConfirmMessage(const QString& Caption, const QString& Text, bool Acrylic) {
    // Returns mrOk or mrCancel, Escape counting as mrCancel.
    return ShowMessageForm(Caption, Text, mbfOK | mbfCancel, giConfirm, clMessageBlue, Acrylic);
}

int ShowSaveDiscardCancelMessage(const QString& Caption, const QString& Text, bool Acrylic) {
    // Save returns mrYes and Discard mrNo; Cancel and Escape return mrCancel.
    return ShowMessageForm(Caption, Text, mbfSave | mbfDiscard | mbfCancel, giInformation, clMessageBlue,
                           Acrylic);
}

int ShowQuitCancelMessage(const QString& Caption, const QString& Text, bool Acrylic) {
    // Quit returns mrYes, the same code as Save in the box above.
    return ShowMessageForm(Caption, Text, mbfQuit | mbfCancel, giInformation, clMessageBlue, Acrylic);
}

int ShowUserAbortedMessage(const QString& Text, bool Acrylic) {
    // Uses the stop glyph beside the text, while the OK button keeps its tick, since ResetToLayout
    // changes that for giError alone.
    return ShowMessageForm(Tr("User Aborted"), Text, mbfOK, giStop, clMessageRed, Acrylic);
}

bool IsMessageFormShowing() {
    // Asks for the existing box without creating one, so the check has no side effect.
    return MessageForm() && MessageForm()->isVisible();
}

QString GetConfirmCaption() {
    return "Lumiwash - " + Tr("Confirm");
}

} // namespace lw
