/*
 * Runs a simulation benchmark on demand and turns its rate into a whole-number score, then offers
 * to send a report. The work itself comes from two callbacks that OnBenchmarkFormCreated can fill
 * in when the single window is made. PerformBenchmarking shows the window first, blocks during the
 * run and ends by uncovering the send question, which each show event hides again.
 */
#include "uFormBenchmarkInfo.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

#include "uQtTranslate.h"

namespace lw {

std::function<void(TFormBenchmarkInfo&)> OnBenchmarkFormCreated;

namespace {
// A QPointer turns null when the window is deleted, so the functions below cannot hand out a
// dangling pointer.
QPointer<TFormBenchmarkInfo> TheForm;
constexpr int kWidth = 414, kHeightAsk = 156, kHeightPlain = 116;
} // namespace

TFormBenchmarkInfo::TFormBenchmarkInfo(QWidget* Parent) : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName("FormBenchmarkInfo");
    // Closing only hides the window; it stays alive for the next run until FreeBenchmarkForm
    // deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 14, 12, 12);
    v->setSpacing(10);
    Label_Benchmark_Score = new QLabel(this);
    Label_Benchmark_Score->setObjectName("Label_Benchmark_Score");
    Label_Benchmark_Score->setAlignment(Qt::AlignCenter);
    QFont f = Label_Benchmark_Score->font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    Label_Benchmark_Score->setFont(f);
    v->addWidget(Label_Benchmark_Score);
    ProgressBar_Benchmark = new QProgressBar(this);
    ProgressBar_Benchmark->setObjectName("ProgressBar_Benchmark");
    ProgressBar_Benchmark->setRange(0, 100);
    ProgressBar_Benchmark->setFixedSize(300, 9);
    ProgressBar_Benchmark->setTextVisible(false);
    ProgressBar_Benchmark->hide();
    v->addWidget(ProgressBar_Benchmark, 0, Qt::AlignHCenter);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    v->addWidget(Label1);
    Button_Send = new QPushButton(this);
    Button_Send->setObjectName("Button_Send");
    v->addWidget(Button_Send, 0, Qt::AlignHCenter);
    v->addStretch();
    // The report is sent while the window is still open, and the window closes even when no sender
    // is bound.
    connect(Button_Send, &QPushButton::clicked, this, [this] {
        if (SendSystemInfo) SendSystemInfo();
        close();
    });
    Retranslate();
    Label_Benchmark_Score->setText(Tr("Score: N/A"));
    ShowAskSend(false);
}

// Sets the fixed texts only. The score text is left out, so a change of language does not wipe a
// result.
void TFormBenchmarkInfo::Retranslate() {
    setWindowTitle(Tr("Benchmark"));
    Label_Benchmark_Score->setAccessibleName(Tr("Benchmark score"));
    ProgressBar_Benchmark->setAccessibleName(Tr("Benchmark progress"));
    Button_Send->setText(Tr("Send"));
    Button_Send->setToolTip(Tr("This helps the developer to better support this app"));
    Label1->setText(Tr("Send the score to the developer to help improve this app?"));
}

void TFormBenchmarkInfo::ShowAskSend(bool DoShow) {
    FAskShown = DoShow;
    Label1->setVisible(DoShow);
    Button_Send->setVisible(DoShow);
    setFixedSize(kWidth, DoShow ? kHeightAsk : kHeightPlain);
}

// Each show starts without the send question, so the height is settled before the window is
// centred by its own size. With no screen at all the position stays as it is.
void TFormBenchmarkInfo::showEvent(QShowEvent* E) {
    QWidget::showEvent(E);
    ShowAskSend(false);
    Retranslate();
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormBenchmarkInfo::changeEvent(QEvent* E) {
    QWidget::changeEvent(E);
    if (E->type() == QEvent::LanguageChange) Retranslate();
}

void TFormBenchmarkInfo::PerformBenchmarking() {
    show();
    raise();
    Label_Benchmark_Score->setText(Tr("Benchmarking..."));
    // The benchmark runs in this same call and keeps the event loop waiting, so the label must be
    // painted now or its new text might not be seen during the run.
    Label_Benchmark_Score->repaint();
    const float rate = RunSimulationBenchmark ? RunSimulationBenchmark(1024, 768, ProgressBar_Benchmark) : 0.0f;
    // The score is ten times the rate, rounded to the nearest whole number: 61.26 gives 613. Under
    // the default rounding mode a tie goes to the even number, so 12.25 gives 122. Without a
    // benchmark bound the rate and the score are 0.
    LastBenchmarkScore = static_cast<int>(std::nearbyint(static_cast<double>(rate) * 10.0));
    Label_Benchmark_Score->setText(Tr("Score:") + QString(" %1").arg(LastBenchmarkScore));
    ShowAskSend(true);
}

TFormBenchmarkInfo* CreateBenchmarkForm() {
    if (!TheForm) {
        TheForm = new TFormBenchmarkInfo;
        // Called once for each window made, before the caller gets it, so the callbacks are in
        // place for the first run.
        if (OnBenchmarkFormCreated) OnBenchmarkFormCreated(*TheForm);
    }
    return TheForm.data();
}

TFormBenchmarkInfo* BenchmarkForm() {
    return TheForm.data();
}

// Deleting null does nothing, so a second call is harmless. TheForm clears itself, and a later
// CreateBenchmarkForm makes and binds a new window.
void FreeBenchmarkForm() {
    delete TheForm.data();
}

} // namespace lw
