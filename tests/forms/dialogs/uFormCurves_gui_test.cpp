// The pressure-curve dialog under Xvfb: a click on the image adds a point, "+" saves the curve as
// Curves/User.acv of the program folder, the dialog sits in the stylus's packet chain while shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "QtTestApp.h"
#include "TestSupport.h"
#include "uDialogPressureCurve.h"
#include "uFormCurves.h"
#include "uInput.h"
#include "uLibLoading.h"
#include "uPrompter.h"

using namespace lw;
namespace fs = std::filesystem;

namespace {
fs::path ArtifactFolder() {
    std::error_code ec;
    auto dir = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "artifacts";
    fs::create_directories(dir, ec);
    return dir;
}

void Click(QWidget* w, QPoint p, Qt::MouseButton b) {
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
} // namespace

TEST(FormCurves, ClickAddsAPointAndPlusSavesUserCurve) {
    test::QtApp();
    const std::string oldFolder = ProgramFolder();
    const fs::path prog = test::TempHome() / "prog";
    fs::create_directories(prog);
    SetProgramFolder(prog.string() + "/");
    GlobalPressureCurve.Reset(false);
    TScriptedPrompter prompter;
    TScopedPrompter scoped(prompter);

    TStylusHandler stylus;
    int chained = 0;
    stylus.FOnProcessPacket = [&](const TTablet6DOF&, int, bool, bool, bool, uint64_t) { ++chained; };
    {
        TfrmCurves dlg(&stylus);
        EXPECT_EQ(dlg.windowTitle(), "Stylus Pressure Adjustment");
        EXPECT_EQ(dlg.size(), QSize(437, 372));
        dlg.show();
        QCoreApplication::processEvents();

        // While shown the dialog sees every packet and passes it on.
        TTablet6DOF t;
        t.FPressure = 0.5f;
        stylus.FOnProcessPacket(t, 1, false, false, false, 0);
        EXPECT_EQ(chained, 1);
        EXPECT_EQ(dlg.ProgressBar_Input->value(), 50);

        Click(dlg.imgCurve, {108, 100}, Qt::LeftButton); // curve point (100, 163)
        ASSERT_EQ(GlobalPressureCurve.nPts, 3);
        EXPECT_EQ(GlobalPressureCurve.ptX[2], 100);
        EXPECT_EQ(GlobalPressureCurve.ptY[2], 163);
        EXPECT_FALSE(GlobalPressureCurve.PassThru());
        // The drawn curve passes through the new point.
        EXPECT_EQ(dlg.CurveImage().pixel(108, 100), qRgb(0, 0, 0));
        stylus.FOnProcessPacket(t, 1, false, false, false, 0);
        EXPECT_GT(dlg.ProgressBar_Output->value(), 50); // the bend lifts the middle

        prompter.PushText("User");
        dlg.btnAdd->click();
        const fs::path saved = prog / "Curves" / "User.acv";
        ASSERT_TRUE(fs::exists(saved));
        EXPECT_EQ(fs::file_size(saved), 28u);
        ASSERT_FALSE(prompter.Records().empty());
        EXPECT_EQ(prompter.Records().back().Caption, "Give the curve a name");
        EXPECT_EQ(dlg.cbPreset->currentText(), "User");

        Click(dlg.imgCurve, {40, 200}, Qt::RightButton); // no point there: nothing to delete
        EXPECT_EQ(GlobalPressureCurve.nPts, 3);
        dlg.grab().save(QString::fromStdString((ArtifactFolder() / "curves_dialog.png").string()));

        // Reset, then the preset brings the saved curve back.
        dlg.btnReset->click();
        EXPECT_TRUE(GlobalPressureCurve.PassThru());
        EXPECT_EQ(GlobalPressureCurve.nPts, 2);
        dlg.cbPresetChange();
        EXPECT_EQ(GlobalPressureCurve.nPts, 3);

        dlg.close();
        t.FPressure = 0.2f;
        stylus.FOnProcessPacket(t, 1, false, false, false, 0); // the saved handler is back
        EXPECT_EQ(chained, 3);
    }
    GlobalPressureCurve.Reset(false);
    SetProgramFolder(oldFolder);
}
