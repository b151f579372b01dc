#pragma once
// The plain controls inside the value frames: a numeric spin edit that reports every change of its
// shown text, a track bar that reports every move of its position (by the user or by a write), and
// a clickable bar that shows a position. The frames (uFrBarSpinEdit, uFrameSlider, ...) build their
// change-notice rules on these reports, so none of them follows Qt's own signal conventions.
//
// Main thread only.
#include <QColor>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace lw {

// Every change event of the frames: the frame (or the inner control) that raised it.
using TFrameNotifyEvent = std::function<void(QObject* Sender)>;
// A key typed into an edit (the character code; Enter is 13).
using TFrameKeyPressEvent = std::function<void(QObject* Sender, int& Key)>;

enum class TValueType { scvtInteger, scvtFloat };

// A one-line numeric editor with small up and down buttons. It holds a 64-bit value inside its
// limits (a whole number for scvtInteger) and shows it with Decimals decimals; typing stores each
// number that parses (clamped) without rewriting the text. Enter and leaving the edit reshow the
// value. The mouse wheel is ignored.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* Parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double V); // clamped (rounded for integers), then reshown
    double MinValue() const { return FMin; }
    double MaxValue() const { return FMax; }
    void SetMinValue(double V);
    void SetMaxValue(double V);
    TValueType ValueType() const { return FValueType; }
    void SetValueType(TValueType T);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int D);
    double Increment() const { return FIncrement; }
    void SetIncrement(double I) { FIncrement = I; }
    QColor EditColor() const { return FEditColor; }
    void SetEditColor(QColor C);
    // The value plus N increments.
    void StepBy(int N);
    QString Text() const;
    // The text the value is shown with.
    QString FormatValue(double V) const;
    QLineEdit* LineEdit() const { return FEdit; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

signals:
    void Changed(); // the shown text changed: typed, stepped or written
    void KeyDown(int Key);
    void KeyPressed(int Key); // after KeyDown, for keys that produce a character (Enter is 13)
    void Clicked();
    void DoubleClicked();
    void Exited();
    void MousePressed(int X);
    void MouseMoved(int X);
    void MouseReleased(int X);
    void MouseLeft();

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;

private:
    void Store(double V);
    void Reshow(); // the text from the value; reports when it differs
    void Typed(const QString& Text);

    QLineEdit* FEdit;
    QToolButton* FUp;
    QToolButton* FDown;
    double FValue = 0;
    double FMin = 0;
    double FMax = 100;
    TValueType FValueType = TValueType::scvtFloat;
    int FDecimals = 2;
    double FIncrement = 0.1;
    QColor FEditColor;
    bool FPressed = false;
};

// A horizontal track bar: positions Min..Max, a thumb that jumps to a click and follows a drag.
// Changed is raised whenever the position moves, by the user or by a write; writes that leave it
// where it is raise nothing. The wheel is ignored.
class TTrackBar : public QWidget {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* Parent = nullptr);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetPosition(int P);
    // Range and position in one write: the position is clamped into the range, and Changed is raised
    // once when it ends elsewhere than it was.
    void SetParams(int Min, int Max, int Position);
    void SetMax(int Max) { SetParams(FMin, Max, FPosition); }
    void SetMin(int Min) { SetParams(Min, FMax, FPosition); }
    // The position a click at x (widget pixels) gives.
    int PositionAt(int X) const;
    // x of the thumb's centre for a position.
    int XOf(int Position) const;
    void SetColors(QColor Track, QColor Progress, QColor Thumb);
    static constexpr int ThumbWidth = 10;
    // A track is never squeezed under 80 px by its row.
    QSize minimumSizeHint() const override { return {80, 16}; }

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void wheelEvent(QWheelEvent* E) override;

private:
    int FMin = 0;
    int FMax = 10;
    int FPosition = 0;
    bool FDragging = false;
    QColor FTrack, FProgress, FThumb;
};

// A bar filled to Position / Max (minimum 0) that reports presses, drags and releases with the
// mouse x; it holds no rule of its own about what they mean.
class TValueBar : public QWidget {
    Q_OBJECT
public:
    explicit TValueBar(QWidget* Parent = nullptr);
    int Min() const { return 0; }
    int Max() const { return FMax; }
    int Position() const { return FPosition; }
    void SetMax(int Max);
    void SetPosition(int P); // clamped, no report
    void SetProgressColor(QColor C);
    QColor ProgressColor() const { return FProgress; }

signals:
    void MousePressed(int X);
    void MouseMoved(int X);
    void MouseReleased(int X);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;

private:
    int FMax = 2000;
    int FPosition = 0;
    bool FPressed = false;
    QColor FProgress;
};

// Round to nearest, halves to even (the rounding of every value widget).
int RoundEven(double V);

} // namespace lw
