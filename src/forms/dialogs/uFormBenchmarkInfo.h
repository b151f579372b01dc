#pragma once
// The benchmark window: runs the simulation benchmark with its progress bar, shows the score and
// asks whether to send it with the system report. One window for the program's life, made on first
// use; it stays on top, centred on the screen.
//
// Main thread only.
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lw {

class TFormBenchmarkInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFormBenchmarkInfo(QWidget* Parent = nullptr);

    // The benchmark itself: steps per second at Width x Height, moving Bar when given.
    std::function<float(int Width, int Height, QProgressBar* Bar)> RunSimulationBenchmark;
    // The report with the score, sent at once (the send button).
    std::function<void()> SendSystemInfo;

    // Shows the window, runs the benchmark at 1024 x 768 and shows its score with the send question.
    void PerformBenchmarking();
    // The window's height with the send question (156) or without (116).
    void ShowAskSend(bool DoShow);
    int LastBenchmarkScore = 0;

    QLabel* Label_Benchmark_Score;
    QProgressBar* ProgressBar_Benchmark;
    QPushButton* Button_Send;
    QLabel* Label1;

protected:
    void showEvent(QShowEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    void Retranslate();
    bool FAskShown = false;
};

// The one benchmark window (made when missing); nullptr after FreeBenchmarkForm.
TFormBenchmarkInfo* CreateBenchmarkForm();
TFormBenchmarkInfo* BenchmarkForm();
void FreeBenchmarkForm();
// Binds a new benchmark window (the composition root's).
extern std::function<void(TFormBenchmarkInfo&)> OnBenchmarkFormCreated;

} // namespace lw
