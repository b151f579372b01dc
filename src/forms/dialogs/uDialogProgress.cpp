/*
 * Builds the progress window, moves its bars and texts, and wraps it as the reporter that file
 * operations call. Messages, details and the secondary fraction end in Redirect, which feeds the
 * redirect callback and then handles pending events; ShowProgress and IncrementProgress handle
 * events themselves. Those events are how a click on Abort arrives during an operation, so
 * UserAbort can change inside such a call. Showing and hiding the window both clear that flag, so
 * an operation has to read it while the window is still up. The reporter passes its dialog work
 * through Update, which restores the caller's context afterwards.
 */
#include "uDialogProgress.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "GLMatLibPingPong.h"
#include "uGLMaterial.h"
#include "uProcessMessages.h"
#include "uTranslate.h"
#include "uWin7Taskbar.h"

namespace lw {

namespace {

QString Tr(const char* Text) {
    return QString::fromUtf8(_(Text));
}

const QColor clProgressGreen(0x00, 0xB7, 0x2E);

// Sizes the font in pixels, in keeping with the fixed pixel sizes of the window and its panels.
QFont FontPx(const char* Family, int Px) {
    QFont f(Family);
    f.setPixelSize(Px);
    return f;
}

} // namespace

// ---- circular indicator -------------------------------------------------------------------------------

TCircledProgressBar::TCircledProgressBar(QWidget* Parent) : QWidget(Parent), FColor(clProgressGreen) {
    setFixedSize(61, 61);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The maximum is set first because the value is clamped to it: with value 80, SetMax(50) leaves
// 50. A negative maximum becomes 0, which keeps the clamp's range valid and draws the track alone.
void TCircledProgressBar::SetMax(int M) {
    FMax = std::max(0, M);
    FValue = std::clamp(FValue, 0, FMax);
    update();
}

void TCircledProgressBar::SetValue(int V) {
    FValue = std::clamp(V, 0, FMax);
    update();
}

void TCircledProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 5 pixel pen reaches 2.5 pixels outside the path, so an inset of 4 keeps the whole ring
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    QColor track = palette().color(QPalette::Mid);
    track.setAlpha(80);
    p.setPen(QPen(track, 5));
    p.drawEllipse(r);
    if (FMax > 0 && FValue > 0) {
        p.setPen(QPen(FColor, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and counterclockwise.
        // So 90 * 16 starts at the top and the minus sign turns clockwise: 25 of 100 gives -1440,
        // a quarter turn.
        p.drawArc(r, 90 * 16, -int(std::lround(360.0 * 16 * FValue / FMax)));
    }
}

// ---- the dialog ---------------------------------------------------------------------------------------

TDialogProgress::TDialogProgress(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogProgress");
    SetCaption(Tr("Progress"));
    setWindowTitle(Tr("Progress"));
    CloseButton()->hide();
    resize(558, 219 + CaptionBar()->height());
    if (Owner) SetInitPositionFlag(true);

    // The cast is unchecked: the base form's client panel must already have a QVBoxLayout.
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* messageArea = new QWidget(ClientPanel());
    auto* area = new QVBoxLayout(messageArea);
    // The side margins of 16 and 16 are the 32 pixels that ShowMessageLoading takes off the
    // window's width before the first show.
    area->setContentsMargins(16, 8, 16, 4);
    FMessagePanel = new QLabel(messageArea);
    FMessagePanel->setObjectName("MessagePanel");
    FMessagePanel->setWordWrap(true);
    FMessagePanel->setAlignment(Qt::AlignCenter);
    FMessagePanel->setFont(FontPx("Segoe UI", 16));
    area->addWidget(FMessagePanel, 1);
    // A child of the message label but in no layout, so it floats over the text and
    // ShowProgressSecondary has to centre it by hand.
    FCircled = new TCircledProgressBar(FMessagePanel);
    FCircled->setObjectName("scGPCircledProgressBar1");
    FCircled->hide();
    FLabelDetail = new QLabel(messageArea);
    FLabelDetail->setObjectName("Label_Detail");
    FLabelDetail->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    FLabelDetail->setForegroundRole(QPalette::PlaceholderText);
    FLabelDetail->setFont(FontPx("Segoe UI", 15));
    FLabelDetail->hide();
    area->addWidget(FLabelDetail);
    client->addWidget(messageArea, 1);

    auto* buttonPanel = new QWidget(ClientPanel());
    buttonPanel->setObjectName("Panel_Button");
    buttonPanel->setFixedHeight(53);
    auto* row = new QHBoxLayout(buttonPanel);
    row->addStretch(1);
    FButtonAbort = new QPushButton(Tr("Abort") + "  ", buttonPanel);
    FButtonAbort->setObjectName("Button_Abort");
    FButtonAbort->setFixedSize(154, 32);
    FButtonAbort->setFont(FontPx("Tahoma", 15));
    row->addWidget(FButtonAbort);
    row->addStretch(1);
    client->addWidget(buttonPanel);

    FProgressBar = new QProgressBar(ClientPanel());
    FProgressBar->setObjectName("ProgressBar");
    FProgressBar->setFixedHeight(8);
    FProgressBar->setTextVisible(false);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    QPalette pal = FProgressBar->palette();
    QColor bar = clProgressGreen;
    bar.setAlpha(250);
    pal.setColor(QPalette::Highlight, bar);
    FProgressBar->setPalette(pal);
    client->addWidget(FProgressBar);

    connect(FButtonAbort, &QPushButton::clicked, this, [this] { DoAbort(); });
    TranslateComponent(ClientPanel());
    FMessagePanel->setFocus();
}

TDialogProgress::~TDialogProgress() {
    SetTaskbarProgressState(tpsNone);
}

void TDialogProgress::SetCustomCaption(const QString& C) {
    FCustomCaption = C;
    SetCaption(C);
    setWindowTitle(C);
}

// Passes on the stored message and fractions, so callers must store their new value before calling
// this. Events are handled in both modes, with or without a callback.
void TDialogProgress::Redirect(const QString& Detail) {
    if (FRedirectMode && OnRedirect)
        OnRedirect(*this, FCustomCaption, FMainMessage, Detail, FMainProgress, FSecondProgress);
    ProcessMessages();
}

void TDialogProgress::ShowMessage(const QString& Msg) {
    FMessagePanel->setText(Msg);
    FMainMessage = Msg;
    Redirect(DetailText());
}

void TDialogProgress::ShowMessageLoading(const QString& ItemName) {
    // The panel's width once laid out; the window's less its margins before the first show.
    const int panel =
        FMessagePanel->testAttribute(Qt::WA_Resized) || isVisible() ? FMessagePanel->width() : width() - 32;
    // Leaves 20 pixels for the text around the name, and never asks for less than 40. Before the
    // first show, a 558 wide window gives 558 - 32 = 526, so the name gets 506.
    const QString name =
        MinimizeFileName(ItemName, QFontMetrics(FMessagePanel->font()), std::max(40, panel - 20));
    QString text = Tr("Loading [%s]");
    text.replace(text.indexOf("%s"), 2, name);
    ShowMessage(text + "...");
}

void TDialogProgress::ShowMessageSaving(const QString& ItemName, const QString& Suffix) {
    // The name goes into the translated text; the suffix follows it as it stands (it may hold "%").
    QString text = Tr("Saving [%s]");
    // A translation without the placeholder gives -1 here and is then shown without the name.
    const int at = text.indexOf("%s");
    if (at >= 0) text.replace(at, 2, ItemName);
    ShowMessage(text + Suffix + "...");
}

// An empty text hides the line. Up to 80 characters are set in 11 points, longer texts in 10.
void TDialogProgress::SetDetailText(const QString& T) {
    FLabelDetail->setText(T);
    FLabelDetail->setVisible(!T.isEmpty());
    QFont f = FLabelDetail->font();
    f.setPointSize(T.size() <= 80 ? 11 : 10);
    FLabelDetail->setFont(f);
    Redirect(T);
}

void TDialogProgress::MirrorToTaskbar() {
    SetTaskbarProgress(FProgressBar->value(), FProgressBar->maximum());
}

// Scales the fraction to the bar's present maximum: 0.5 of 8 steps sets 4. Values outside 0..1 are
// clamped on the bar, but FMainProgress keeps X as given. The callback is not called here; it gets
// the new fraction with the next message, detail or secondary update.
void TDialogProgress::ShowProgress(float X) {
    if (FProgressBar->maximum() == 0) FProgressBar->setMaximum(100);
    const int max = FProgressBar->maximum();
    FProgressBar->setValue(std::clamp(int(std::lround(double(X) * max)), 0, max));
    MirrorToTaskbar();
    FMainProgress = X;
    ProcessMessages();
}

void TDialogProgress::ShowProgressSecondary(float X) {
    if (FCircled->Max() == 0) FCircled->SetMax(100);
    const int v = int(std::lround(double(X) * FCircled->Max()));
    FCircled->SetValue(v);
    // Tests the rounded value: with a maximum of 100, 0.004 becomes 0 and 0.996 becomes 100, and
    // both hide the ring.
    FCircled->setVisible(v > 0 && v < 100);
    // Asks whether the ring would show within this dialog, so it is also centred while the dialog
    // itself is hidden.
    if (FCircled->isVisibleTo(this))
        FCircled->move((FMessagePanel->width() - FCircled->width()) / 2,
                       (FMessagePanel->height() - FCircled->height()) / 2);
    FSecondProgress = X;
    MirrorToTaskbar();
    Redirect(DetailText());
}

void TDialogProgress::SetStepCount(int Count) {
    FProgressBar->setMaximum(std::max(0, Count));
}

// A maximum of 0 means no steps are known: Step then stays at 0, and ShowProgress sets the maximum
// to 100 first.
void TDialogProgress::ResetSteps() {
    FProgressBar->setMaximum(0);
    FProgressBar->setValue(0);
}

void TDialogProgress::IncrmentStepCount(int Count) {
    SetStepCount(FProgressBar->maximum() + Count);
}

void TDialogProgress::IncrmentTextureCount(const TGLMaterialLibrary& ML) {
    IncrmentStepCount(ML.Count());
}

void TDialogProgress::IncrmentTextureCount(const TGLMatLibPingPong& ML) {
    IncrmentStepCount(ML.TextureCount());
}

// Stops at the maximum, so surplus steps change nothing. It handles no events; IncrementProgress
// does that once after its whole batch.
void TDialogProgress::Step() {
    FProgressBar->setValue(std::min(FProgressBar->value() + 1, FProgressBar->maximum()));
    MirrorToTaskbar();
}

void TDialogProgress::IncrementProgress(int Count) {
    for (int i = 0; i < Count; ++i)
        Step();
    ProcessMessages();
}

// The flag is set before either callback runs, so both already see the abort. The button keeps its
// new caption until FormClose puts the old one back.
void TDialogProgress::DoAbort() {
    UserAbort = true;
    FButtonAbort->setText(Tr("Aborting..."));
    if (FRedirectMode && OnRedirect)
        OnRedirect(*this, FCustomCaption, FMainMessage, Tr("Aborting..."), FMainProgress, FSecondProgress);
    if (OnAbortPressed) OnAbortPressed();
}

// The update handles pending events, so a click on Abort during it is seen by the check right
// after, and the exception leaves from here.
void TDialogProgress::OnPNGEncode(QObject*, int Percent) {
    ShowProgressSecondary(float(Percent) / 100.0f);
    if (UserAbort) throw EUserAbort();
}

// Each show starts a new run: an abort flag or detail text set beforehand is lost, so set them
// after showing.
void TDialogProgress::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    UserAbort = false;
    SetTaskbarProgressState(tpsNone);
    FLabelDetail->clear();
    FLabelDetail->hide();
}

void TDialogProgress::hideEvent(QHideEvent* E) {
    TSCFormBase::hideEvent(E);
    FormClose();
}

// Runs on every hide, however it came about, and drops the step count and the abort flag with it.
void TDialogProgress::FormClose() {
    SetTaskbarProgressState(tpsNone);
    ResetSteps();
    UserAbort = false;
    FButtonAbort->setText(Tr("Abort"));
}

// ---- the file operations' reporter --------------------------------------------------------------------

TDialogProgressReporter::TDialogProgressReporter(QWidget* Owner) : FDialog(new TDialogProgress(Owner)) {}

TDialogProgressReporter::~TDialogProgressReporter() {
    // A dialog without an owner is ours to free; an owned one goes with its owner.
    if (FDialog && !FDialog->parent()) delete FDialog.data();
}

// The guard's destructor calls RestoreContext on normal return and while an exception such as
// EUserAbort unwinds. RestoreContext itself must not throw, since an exception leaving a
// destructor ends the program. Without a dialog neither it nor F runs.
template <class F> void TDialogProgressReporter::Update(F&& f) {
    if (!FDialog) return;
    struct TRestore {
        const std::function<void()>& R;
        ~TRestore() {
            if (R) R();
        }
    } restore{RestoreContext};
    f(*FDialog);
}

void TDialogProgressReporter::ResetSteps() {
    TProgressReporter::ResetSteps();
    Update([](TDialogProgress& d) { d.ResetSteps(); });
}

void TDialogProgressReporter::IncrmentStepCount(int n) {
    TProgressReporter::IncrmentStepCount(n);
    Update([n](TDialogProgress& d) { d.IncrmentStepCount(n); });
}

void TDialogProgressReporter::IncrementProgress(int n) {
    TProgressReporter::IncrementProgress(n);
    Update([n](TDialogProgress& d) { d.IncrementProgress(n); });
}

// The text is looked up as a translation key here, while the loading and saving variants take an
// item name and leave it untranslated.
void TDialogProgressReporter::ShowMessage(const std::string& text) {
    TProgressReporter::ShowMessage(text);
    Update([&text](TDialogProgress& d) { d.ShowMessage(QString::fromUtf8(_(text.c_str()))); });
}

void TDialogProgressReporter::ShowMessageSaving(const std::string& text) {
    TProgressReporter::ShowMessage(text);
    Update([&text](TDialogProgress& d) { d.ShowMessageSaving(QString::fromStdString(text)); });
}

void TDialogProgressReporter::ShowMessageLoading(const std::string& text) {
    TProgressReporter::ShowMessage(text);
    Update([&text](TDialogProgress& d) { d.ShowMessageLoading(QString::fromStdString(text)); });
}

void TDialogProgressReporter::SetDetailText(const std::string& text) {
    TProgressReporter::SetDetailText(text);
    Update([&text](TDialogProgress& d) { d.SetDetailText(QString::fromUtf8(_(text.c_str()))); });
}

void TDialogProgressReporter::ShowProgressSecondary(float fraction) {
    TProgressReporter::ShowProgressSecondary(fraction);
    Update([fraction](TDialogProgress& d) { d.ShowProgressSecondary(fraction); });
}

// The Abort button writes only the dialog's flag, so that one answers as long as the dialog
// exists.
bool TDialogProgressReporter::UserAbort() const {
    return FDialog ? FDialog->UserAbort : TProgressReporter::UserAbort();
}

void TDialogProgressReporter::SetUserAbort(bool v) {
    TProgressReporter::SetUserAbort(v);
    if (FDialog) FDialog->UserAbort = v;
}

// Takes 0..100: for 42.6 the base gets 0.426 and the dialog the rounded 43. An abort raised by the
// dialog passes through Update to the caller, with the context restored on the way.
void TDialogProgressReporter::OnPNGEncode(float percent) {
    if (!FDialog) return TProgressReporter::OnPNGEncode(percent);
    TProgressReporter::ShowProgressSecondary(percent / 100.0f);
    Update([percent](TDialogProgress& d) { d.OnPNGEncode(nullptr, static_cast<int>(std::lround(percent))); });
}

// Showing the dialog clears its abort flag. Handling events at once lets the window paint before
// the operation starts its work.
void TDialogProgressReporter::OperationStarted() {
    if (!FDialog || FDialog->RedirectMode()) return;
    Update([](TDialogProgress& d) {
        d.show();
        d.raise();
        ProcessMessages();
    });
}

// In redirect mode the dialog was not shown by OperationStarted, and a hidden dialog is left alone
// here.
void TDialogProgressReporter::OperationEnded() {
    if (FDialog && FDialog->isVisible()) Update([](TDialogProgress& d) { d.close(); });
}

QString MinimizeFileName(const QString& Path, const QFontMetrics& Metrics, int Width) {
    if (Metrics.horizontalAdvance(Path) <= Width) return Path;
    QStringList parts = Path.split('/');
    // Fewer than three parts means there is no folder between root and name to drop, so the whole
    // path is elided at its end.
    if (parts.size() < 3) return Metrics.elidedText(Path, Qt::ElideRight, Width);
    // parts: root ("" for an absolute path), folders..., name.
    const QString root = parts.front();
    const QString name = parts.back();
    QStringList folders = parts.mid(1, parts.size() - 2);
    // Drops folders from the root's side and takes the first result that fits, keeping those
    // nearest the file: "/a/b/c/x.png" is tried as "/.../b/c/x.png", "/.../c/x.png" and
    // "/.../x.png".
    while (!folders.isEmpty()) {
        folders.removeFirst();
        QStringList shown{root, "..."};
        shown += folders;
        shown << name;
        const QString candidate = shown.join('/');
        if (Metrics.horizontalAdvance(candidate) <= Width) return candidate;
    }
    const QString last = root + "/.../" + name;
    if (Metrics.horizontalAdvance(last) <= Width) return last;
    return Metrics.elidedText(name, Qt::ElideRight, Width);
}

} // namespace lw
