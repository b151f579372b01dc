/*
 * Edits the global pressure curve by mouse and shows live how it changes the pen's pressure. Mouse
 * events on the picture arrive through an event filter, become curve points and go to
 * GlobalPressureCurve, after which the picture is drawn again. While visible, the dialog puts
 * itself in front of the stylus's packet handler and passes each packet on; hiding or destroying
 * it puts the former handler back. Presets are .acv files in one folder, listed by name.
 */
#include "uFormCurves.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "uConsole.h"
#include "uControlUtils.h"
#include "uDialogPressureCurve.h"
#include "uInput.h"
#include "uLibLoading.h"
#include "uPrompter.h"
#include "uTranslate.h"
#include "uUsageLog.h"

namespace lw {

namespace {
// Turns null when the dialog is destroyed, be it by its parent or at quit, so the next
// ShowPressureCurveDialog makes a new one.
QPointer<TfrmCurves> CurvesDialog;
}

TfrmCurves::TfrmCurves(TStylusHandler* Stylus, QWidget* parent) : QDialog(parent), FStylus(Stylus) {
    setWindowTitle(QString::fromUtf8(_("Stylus Pressure Adjustment")));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(437, 372);

    labPreset = new QLabel(QString::fromUtf8(_("Preset:")), this);
    labPreset->setGeometry(40, 10, 60, 23);
    cbPreset = new QComboBox(this);
    cbPreset->setGeometry(100, 10, 200, 23);
    cbPreset->setMaxVisibleItems(20);
    cbPreset->setInsertPolicy(QComboBox::InsertAlphabetically);
    btnAdd = new QPushButton("+", this);
    btnAdd->setGeometry(306, 10, 25, 23);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(38, 40, 276, 276);
    imgCurve = new QLabel(panel);
    imgCurve->setGeometry(2, 2, 272, 272);
    imgCurve->setToolTip(QString::fromUtf8(_("Left-click to add point. Right-click to delete point.")));
    imgCurve->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, which is all that dragging a
    // point needs.
    imgCurve->setMouseTracking(false);

    ProgressBar_Output = new QProgressBar(this);
    ProgressBar_Output->setOrientation(Qt::Vertical);
    ProgressBar_Output->setGeometry(20, 48, 12, 255);
    ProgressBar_Output->setTextVisible(false);
    ProgressBar_Input = new QProgressBar(this);
    ProgressBar_Input->setGeometry(48, 320, 255, 12);
    ProgressBar_Input->setTextVisible(false);
    Label1 = new QLabel(QString::fromUtf8(_("Input Pressure ")), this);
    Label1->setGeometry(130, 336, 120, 20);

    OKBtn = new QPushButton(QString::fromUtf8(_("OK")), this);
    OKBtn->setGeometry(340, 40, 80, 26);
    OKBtn->setDefault(true);
    btnReset = new QPushButton(QString::fromUtf8(_("Reset")), this);
    btnReset->setGeometry(340, 74, 80, 26);
    CheckBox_Disabled_Curve = new QCheckBox(QString::fromUtf8(_("Disable")), this);
    CheckBox_Disabled_Curve->setGeometry(340, 110, 90, 22);
    CheckBox_Disabled_Curve->setChecked(!GlobalPressureCurve.Enabled());

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    // activated fires for a user's choice only, so btnAddClick can select the preset it has just
    // saved without loading it from disk again.
    connect(cbPreset, &QComboBox::activated, this, [this](int) { cbPresetChange(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(CheckBox_Disabled_Curve, &QCheckBox::clicked, this, [this] { CheckBox_DisableClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { close(); });

    // The global curve outlives the dialog and this callback holds the dialog's address, so the
    // destructor has to clear it. There is a single slot: a second dialog alive at the same time
    // would take it over.
    GlobalPressureCurve.OnCurveChange = [this](TAdjustmentCurve* s) { OnCurveChange(s); };
    // A small placeholder until the first show, when showEvent makes the picture in the label's
    // size.
    FImage = QImage(4, 4, QImage::Format_RGB888);
    CurvesFolder = std::filesystem::path(ProgramFolder()) / "Curves";

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect g = s->availableGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
}

// Unchain must be called here: once this destructor has finished, the base class no longer reaches
// this class's hideEvent. The stylus handler therefore has to be alive still if the dialog is
// destroyed while shown.
TfrmCurves::~TfrmCurves() {
    Unchain();
    GlobalPressureCurve.OnCurveChange = nullptr;
}

// The curve's 256 x 256 field sits 8 pixels inside the picture, and Y is turned over because
// pixels count downwards. Pixel (136, 135) gives point (128, 128); (8, 263) gives (0, 0). Clicks
// in the margin land on the nearest edge.
TCurvePoint TfrmCurves::ImageToCurvePoint(int X, int Y) {
    return {std::clamp(X - 8, 0, 255), std::clamp(263 - Y, 0, 255)};
}

void TfrmCurves::DrawCurve() {
    GlobalPressureCurve.DrawCurve(FImage);
    imgCurve->setPixmap(QPixmap::fromImage(FImage));
}

void TfrmCurves::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FImage = QImage(imgCurve->width(), imgCurve->height(), QImage::Format_RGB888);
    DrawCurve();
    // Show events can come again without a hide between them. Chaining twice would save the
    // dialog's own handler as the former one, and each packet would then call itself without end.
    if (FStylus && !FChained) {
        FSaveTabletEvent = FStylus->FOnProcessPacket;
        FStylus->FOnProcessPacket = [this](const TTablet6DOF& t, int b, bool io, bool em, bool mm,
                                           uint64_t id) { OnProcessTabletPacket(t, b, io, em, mm, id); };
        FChained = true;
    }
}

void TfrmCurves::hideEvent(QHideEvent* e) {
    Unchain();
    QDialog::hideEvent(e);
}

// Does nothing unless chained, so hideEvent and the destructor may both call it. It writes the
// saved handler back over whatever is there, so anything hooked in after the dialog must have been
// unhooked before.
void TfrmCurves::Unchain() {
    if (!FChained) return;
    FStylus->FOnProcessPacket = FSaveTabletEvent;
    FSaveTabletEvent = nullptr;
    FChained = false;
}

// Shows the raw and the remapped pressure, then hands the packet on unchanged to the former
// handler. Without that last call the pen would stop working elsewhere while the dialog is open.
void TfrmCurves::OnProcessTabletPacket(const TTablet6DOF& Tablet6DOF, int Button, bool ignoreOrientation,
                                       bool EraserMode, bool MouseMode, uint64_t CursorID) {
    SetProgressFraction(ProgressBar_Input, Tablet6DOF.FPressure);
    SetProgressFraction(ProgressBar_Output, GlobalPressureCurve.RemapCurve(Tablet6DOF.FPressure));
    if (FSaveTabletEvent)
        FSaveTabletEvent(Tablet6DOF, Button, ignoreOrientation, EraserMode, MouseMode, CursorID);
}

// Handles press, move and release on the curve picture and reports them as used by returning true.
// Other events, and other objects, go to QDialog.
bool TfrmCurves::eventFilter(QObject* watched, QEvent* e) {
    if (watched != imgCurve) return QDialog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        imgCurveMouseDown(p.x(), p.y(), me->buttons() & Qt::LeftButton, me->buttons() & Qt::RightButton);
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = me->position().toPoint();
        imgCurveMouseMove(p.x(), p.y(), me->buttons() & Qt::LeftButton);
        return true;
    }
    case QEvent::MouseButtonRelease:
        imgCurveMouseUp();
        return true;
    default:
        return QDialog::eventFilter(watched, e);
    }
}

void TfrmCurves::imgCurveMouseDown(int X, int Y, bool Left, bool Right) {
    GlobalPressureCurve.OnMouseDown(ImageToCurvePoint(X, Y), Left, Right);
    DrawCurve();
}

void TfrmCurves::imgCurveMouseMove(int X, int Y, bool Left) {
    // A drag with only the right button held must not move a point.
    if (!Left) return;
    GlobalPressureCurve.OnMouseMove(ImageToCurvePoint(X, Y), true);
    DrawCurve();
}

void TfrmCurves::imgCurveMouseUp() {
    GlobalPressureCurve.OnMouseUp();
    DrawCurve();
}

// Asks for a name, saves the current curve under it and selects it in the list. The list is
// touched only after the save, so an exception leaves it as it was; a cancelled or empty answer
// changes nothing.
void TfrmCurves::btnAddClick() {
    TInputRequest r;
    r.Caption = _("Give the curve a name");
    r.Prompt = _("Please type a name ");
    r.Default = "User";
    TInputResult a = Prompter().InputBox(r);
    if (!a.Accepted || a.Value.empty()) return;
    try {
        std::error_code ec;
        // The error code keeps a folder that cannot be made from throwing; the save that follows
        // is left to deal with it.
        std::filesystem::create_directories(CurvesFolder, ec);
        GlobalPressureCurve.SaveToFile(CurvesFolder / (a.Value + ".acv"));
    } catch (const std::exception& e) {
        TUsageLog::ErrorMessage(e.what());
        return;
    }
    const QString name = QString::fromStdString(a.Value);
    int i = cbPreset->findText(name);
    if (i < 0) {
        cbPreset->addItem(name);
        // The insert policy covers only text typed into the box, so addItem puts the name last.
        // Sorting moves it, which is why its index is looked up again.
        cbPreset->model()->sort(0);
        i = cbPreset->findText(name);
    }
    cbPreset->setCurrentIndex(i);
}

// The preset's file name is the item's text plus .acv, the same rule by which btnAddClick saves.
// An empty selection is ignored.
void TfrmCurves::cbPresetChange() {
    if (cbPreset->currentIndex() < 0) return;
    GlobalPressureCurve.LoadFromFile(CurvesFolder / (cbPreset->currentText().toStdString() + ".acv"));
    DrawCurve();
}

void TfrmCurves::btnResetClick() {
    GlobalPressureCurve.Reset(true);
    ProgressBar_Input->setValue(ProgressBar_Input->minimum());
    ProgressBar_Output->setValue(ProgressBar_Output->minimum());
}

void TfrmCurves::CheckBox_DisableClick() {
    // The box says "Disable", so its state is the opposite of the curve's Enabled.
    GlobalPressureCurve.SetEnabled(!CheckBox_Disabled_Curve->isChecked());
}

void TfrmCurves::OnCurveChange(TAdjustmentCurve* /*Sender*/) {
    DrawCurve();
    // A curve back in pass-through also zeroes the brush panel's "Pressure Adjustment" slider; the
    // brush panel binds that when it is built.
}

void TfrmCurves::enterEvent(QEnterEvent* e) {
    QDialog::enterEvent(e);
    // The bars go back to empty on entry only when there is a stylus handler and its Windows Ink
    // library is loaded.
    if (FStylus && FStylus->IsWindowsInkDLLLoaded()) {
        if (Console) Console->DebugMsg("frmCurves.FormMouseEnter");
        ProgressBar_Input->setValue(ProgressBar_Input->minimum());
        ProgressBar_Output->setValue(ProgressBar_Output->minimum());
    }
}

void TfrmCurves::leaveEvent(QEvent* e) {
    QDialog::leaveEvent(e);
    if (FStylus && FStylus->IsWindowsInkDLLLoaded() && Console) Console->DebugMsg("frmCurves.FormMouseLeave");
}

// Stylus and parent count only when the dialog is made; later calls just show and raise the
// existing one. With a parent the dialog is deleted along with it, without one it is deleted when
// the application quits.
TfrmCurves& ShowPressureCurveDialog(TStylusHandler* Stylus, QWidget* parent) {
    if (!CurvesDialog) {
        CurvesDialog = new TfrmCurves(Stylus, parent);
        if (!parent)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, CurvesDialog, &QObject::deleteLater);
    }
    CurvesDialog->show();
    CurvesDialog->raise();
    return *CurvesDialog;
}

} // namespace lw
