#pragma once
// The pressure-curve dialog "Stylus Pressure Adjustment": the global pressure curve drawn in a
// 272 x 272 image where a left click adds or drags a point and a right click deletes one, presets
// saved under the program's "Curves" folder, and two bars showing the pen pressure going in and the
// remapped pressure coming out while the dialog sits in the stylus's packet chain.
#include <QDialog>
#include <QImage>

#include "uInputRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lw {

class TStylusHandler;
class TAdjustmentCurve;
struct TCurvePoint;

class TfrmCurves : public QDialog {
public:
    // The stylus handler whose packet event the dialog chains into while shown (may be null).
    explicit TfrmCurves(TStylusHandler* Stylus, QWidget* parent = nullptr);
    ~TfrmCurves() override;

    // Image pixel to curve point: (X - 8, 263 - Y), each clamped to 0..255.
    static TCurvePoint ImageToCurvePoint(int X, int Y);

    void DrawCurve();
    void OnProcessTabletPacket(const TTablet6DOF& Tablet6DOF, int Button, bool ignoreOrientation,
                               bool EraserMode, bool MouseMode, uint64_t CursorID);
    void imgCurveMouseDown(int X, int Y, bool Left, bool Right);
    void imgCurveMouseMove(int X, int Y, bool Left);
    void imgCurveMouseUp();
    void btnAddClick();
    void cbPresetChange();
    void btnResetClick();
    void CheckBox_DisableClick();
    void OnCurveChange(TAdjustmentCurve* Sender);

    const QImage& CurveImage() const { return FImage; }

    QLabel* labPreset;
    QComboBox* cbPreset;
    QPushButton* btnAdd;
    QLabel* imgCurve;
    QProgressBar* ProgressBar_Input;
    QProgressBar* ProgressBar_Output;
    QLabel* Label1;
    QPushButton* OKBtn;
    QPushButton* btnReset;
    QCheckBox* CheckBox_Disabled_Curve;
    TProcessPacketEvent FSaveTabletEvent;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Unchain();
    TStylusHandler* FStylus;
    QImage FImage;
    bool FChained = false;
};

// Creates the dialog on first use and shows it (not modal); the brush panel's curve button.
TfrmCurves& ShowPressureCurveDialog(TStylusHandler* Stylus, QWidget* parent = nullptr);

} // namespace lw
