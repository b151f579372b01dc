// The quick colour picker on the real main window and control panel under Xvfb: how it pops up (a
// double Alt over the canvas, F8) and closes (the pointer leaving, a key, a press on the canvas, Esc),
// the tool window from the Colour menu and the App Menu with its place kept, loading colour from its
// square with the pen, the caption with RGB values, its stored values and bad ones, the colour-loading
// window's drag, lite mode, clear and revert, the blend popup, and the screen reader's names. The
// painting case keeps build/artifacts/colour-quick-picker*.png.
#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTabletEvent>
#include <QToolButton>

#include <filesystem>

#include "ColourPanelFixture.h"
#include "PanelFit.h"
#include "SettingsWindowFixture.h"
#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uEyeDropperControl.h"
#include "uFormColorLoadingUI.h"
#include "uFormDockable.h"
#include "uFormHUDColorPicker.h"
#include "uFrColors.h"
#include "uFrameImageSlider.h"
#include "uGradientEditor.h"
#include "uHSLRingPicker.h"
#include "uIniFile.h"
#include "uPanelValues.h"
#include "uSCursor.h"
#include "uSLColorPicker.h"
#include "uSLHColorPicker.h"
#include "uSimComposition.h"
#include "uTrackBarPicker.h"
#include "uUIColorBlend.h"

namespace lw {
namespace {

// Works the quick colour picker inside the full window fixture, using real pointer moves,
// synthetic key, mouse and tablet events, and Frame() calls that let held input take effect. For
// loading, the pointer is put on the square, a tablet press gives the pressure, a mouse press
// starts the hold, and each frame then loads the brush; that loading is shared by the colour
// panel, the loading window and the strokes. Cases that replace the pen proximity hook put it back
// themselves. The pen device is static because the tablet events only point to it.
QPointingDevice& Pen() {
    static QPointingDevice pen("pen", 4245, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return pen;
}

// Adds to the settings window fixture a pointer to its colour panel and the helpers that pop the
// picker up, send pen events, count loading lines and drag in the loading window.
class QuickColorPicker : public TSettingsWindowFixture {
protected:
    // Set in the constructor so that it already holds when the base SetUp runs.
    QuickColorPicker() { BindEveryPage = true; }
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before Panel is used.
        if (IsSkipped() || HasFatalFailure()) return;
        Colors = static_cast<TFrColors*>(Panel->Frame(mtColors));
        ASSERT_NE(Colors, nullptr);
        Colors->Host.ShowInformation = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        // The scene cursor is shared by all cases; a pressure left on it would count as a pressed
        // pen in the next one.
        SceneCursor.SetPressure(0);
        TSettingsWindowFixture::TearDown();
    }
    void PointerOnCanvas() {
        // The popup comes up at the pointer, so the pointer is moved first and the pending events
        // are handled before anything is shown.
        QCursor::setPos(Canvas->mapToGlobal(QPoint(Canvas->width() / 2, Canvas->height() / 2)));
        QCoreApplication::processEvents();
    }
    // Pops the picker up at the canvas's centre, shown and exposed.
    TFormHUDColorPicker* PopUp(TColor c = clRed) {
        PointerOnCanvas();
        TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
        p->ShowAsPopup(c);
        // This has to be EXPECT: the function returns a value, and ASSERT works only in functions
        // that return nothing.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
        return p;
    }
    // The point is in the square's own coordinates; callers map it to the screen when they move
    // the pointer.
    QPoint SquareCentre(TFormHUDColorPicker* p) const {
        TSLColorPicker* s = p->SLHColorPicker->SLPicker();
        return QPoint(s->width() / 2, s->height() / 2);
    }
    // Sends the event straight to the widget, with local and global positions that agree, and
    // returns after it has been handled. A release carries no held button.
    void Tablet(QEvent::Type t, QWidget* w, QPoint at, double pressure) {
        QTabletEvent e(t, &Pen(), QPointF(at), w->mapToGlobal(QPointF(at)), pressure, 0, 0, 0, 0, 0,
                       Qt::NoModifier, Qt::LeftButton,
                       t == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(w, &e);
    }
    // Matches only the end of each line, because what stands before the bracket varies. The
    // console keeps old lines, so callers compare with a count taken earlier.
    int LoadingLines() {
        int n = 0;
        for (const std::string& l : console.LineTexts())
            n += l.ends_with("] DabLoadingOnProgress FPickerMouseDown");
        return n;
    }
    // A drag on the loading window's applied gradient (Ctrl held or not), by d pixels.
    static void DragApplied(TGradientEditor* e, QPoint d, Qt::KeyboardModifiers mods) {
        // Starts at the middle of the gradient and goes there in ten equal moves: a distance of
        // -120 gives -12, -24 and so on to -120. The release lies at the same point as the last
        // move.
        const QPoint a(e->width() / 2, e->height() / 2);
        auto send = [e, mods](QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
            QMouseEvent m(t, QPointF(p), e->mapToGlobal(QPointF(p)), b, held, mods);
            QApplication::sendEvent(e, &m);
        };
        send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
            send(QEvent::MouseMove, a + d * i / 10, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, a + d, Qt::LeftButton, Qt::NoButton);
    }
    TFrColors* Colors = nullptr;
};

// ---- closing ------------------------------------------------------------------------------------------

TEST_F(QuickColorPicker, APopupClosesOnLeaveKeyOrCanvasPressAToolWindowDoesNot) {
    // Three ways of closing, each tried on a popup and on a tool window, which makes six rounds.
    enum TWay { wLeave, wKey, wCanvasPress };
    struct TCase {
        bool Popup;
        TWay Way;
    };
    for (const TCase c : {TCase{true, wLeave}, TCase{true, wKey}, TCase{true, wCanvasPress},
                          TCase{false, wLeave}, TCase{false, wKey}, TCase{false, wCanvasPress}}) {
        SCOPED_TRACE(std::string(c.Popup ? "popup" : "tool window") + " way " + std::to_string(int(c.Way)));
        TFormHUDColorPicker* p = PopUp();
        // The picker is popped up in each round; this call then turns the same window into a tool
        // window for the rounds that need one.
        if (!c.Popup) p->ShowAsToolWindow(clRed);
        ASSERT_TRUE(p->isVisible());
        EXPECT_EQ(p->IsPoppedUp(), c.Popup);
        QCursor::setPos(Canvas->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::processEvents();
        switch (c.Way) {
        case wLeave: {
            // The leave event is sent directly, so this round does not wait for the window system
            // to report it.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(p, &leave);
            break;
        }
        case wKey: {
            // The key goes to the square, a child of the window, and still has to close the popup.
            QKeyEvent k(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(p->SLHColorPicker->SLPicker(), &k);
            break;
        }
        case wCanvasPress:
            Mouse(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
            Mouse(QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
            // The press landed on the canvas, so whatever it began there is brought to rest before
            // the next round.
            SettleStroke();
            break;
        }
        // One check serves both kinds: a popup must be gone and a tool window must still be there.
        EXPECT_EQ(p->isVisible(), !c.Popup);
        // Closes the tool window that stayed open, so the next round starts with the picker
        // hidden.
        p->close();
    }
}

// Unlike the direct event in the case above, the leave here comes from moving the real pointer,
// first within the window and then out of it.
TEST_F(QuickColorPicker, ThePointerLeavingThePoppedUpWindowClosesIt) {
    TFormHUDColorPicker* p = PopUp();
    QCursor::setPos(p->SLHColorPicker->SLPicker()->mapToGlobal(SquareCentre(p)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(p->isVisible()) << "moving inside keeps it";
    QCursor::setPos(Canvas->mapToGlobal(QPoint(5, 5)));
    // The leave arrives through the window system at its own pace, so the check waits up to 10
    // seconds instead of looking once.
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), 10000);
}

TEST_F(QuickColorPicker, ThePopupStaysInsideTheScreenNearItsEdge) {
    const QRect area = Form->screen()->availableGeometry();
    // Two pixels from the bottom right corner, a window opened at the pointer would run off the
    // screen unless it is moved back in.
    QCursor::setPos(area.bottomRight() - QPoint(2, 2));
    QCoreApplication::processEvents();
    // PopUp() is not used here because it would move the pointer to the middle of the canvas.
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsPopup(clRed);
    EXPECT_TRUE(area.contains(p->geometry())) << "the whole popup can be reached";
    p->close();
}

// ---- loading ------------------------------------------------------------------------------------------

TEST_F(QuickColorPicker, ThePenOnTheSquareLoadsEveryFrameHoveringLoadsNothingAlwaysWithAlphaOne) {
    // The user-alpha source mode with a low alpha: the picker still loads opaque colour.
    Settings.SetValue(TColorsCtl::ComboBox_SourceAlphaMode, 1);
    // The alpha of 0.2 must have no effect: the last dab is checked further down for an alpha of
    // 1.
    Settings.SetValue(TColorsCtl::FrameSlider_Alpha, 0.2);
    TFormHUDColorPicker* p = PopUp(clBlue);
    // LoadingLines counts debug lines of the console, so debug mode is on for this case.
    p->DebugMode = [] { return true; };
    TSLColorPicker* square = p->SLHColorPicker->SLPicker();
    const QPoint at = SquareCentre(p);
    QCursor::setPos(square->mapToGlobal(at));
    QCoreApplication::processEvents();
    // The pointer has to be over the square before the press; without that the later frames would
    // have no colour to pick.
    ASSERT_TRUE(p->OnPickingArea());
    // Read before the brush is touched, to serve as the expected colour at the end.
    const TColor under = square->GetColorAtPoint(at.x(), at.y());
    // Taken by reference, so the assignment below replaces the hook in the live logic. The
    // synthetic events have no real pen behind them, so the hook is made to answer yes and
    // restored after the release.
    auto& proximity = Form->Logic().Host.PenInProximity;
    const auto saved = proximity;
    proximity = [] { return true; };

    // Hovering: the pen's pressure without a press loads nothing.
    const TVector4f before = BrushHead->BrushLoading->GetColorAt(0.0f);
    const int linesBefore = LoadingLines();
    for (int i = 0; i < 5; ++i) {
        Tablet(QEvent::TabletMove, square, at, 0.0);
        Frame();
    }
    // Five hovering frames add no line, so the same starting count can be used again for the
    // pressed frames.
    EXPECT_EQ(LoadingLines(), linesBefore);
    EXPECT_EQ(BrushHead->BrushLoading->GetColorAt(0.0f), before);

    // Pressed with pressure 0.8: every frame loads.
    Tablet(QEvent::TabletPress, square, at, 0.8);
    // The tablet event brings only the pressure; this mouse press is what makes the panel count
    // the picker as held.
    QTest::mousePress(square, Qt::LeftButton, {}, at);
    EXPECT_TRUE(Colors->ColorPickerMouseDown());
    EXPECT_GT(Colors->PressureIndicator()->maximum(), 0);
    for (int i = 0; i < 12; ++i) {
        Tablet(QEvent::TabletMove, square, at, 0.8);
        Frame();
    }
    // Exactly one line for each of the twelve frames: none is skipped and none loads twice.
    EXPECT_EQ(LoadingLines() - linesBefore, 12);
    EXPECT_GT(p->FormColorLoadingUI->PB_Pressure_Indicator->value(), 0) << "the pressure shows under the bar";
    Tablet(QEvent::TabletRelease, square, at, 0.0);
    QTest::mouseRelease(square, Qt::LeftButton, {}, at);
    proximity = saved;
    EXPECT_FALSE(Colors->ColorPickerMouseDown());
    const TVector4f last = BrushHead->BrushLoading->LastDabColor();
    EXPECT_NEAR(last.a, 1.0f, 1e-3f);
    // The tolerance of 0.02 is about five steps of 255, which leaves room for rounding while still
    // telling the colours apart.
    EXPECT_NEAR(last.b, GetBValue(under) / 255.0f, 0.02f);
    EXPECT_NEAR(last.r, GetRValue(under) / 255.0f, 0.02f);
}

TEST_F(QuickColorPicker, WhilePoppedUpTheRingsSquareLoadsNothing) {
    Colors->SetColorSourceUI(csWheel);
    QCoreApplication::processEvents();
    TSLColorPicker* ring = Colors->HSLRingPicker()->SLPicker();
    Colors->HSLRingPicker()->SetSelectedColor(clRed);
    // The popped-up round comes first; the second round repeats the same steps with the picker
    // closed, to show that the ring does load then.
    for (const bool popped : {true, false}) {
        SCOPED_TRACE(popped ? "popped up" : "closed");
        if (popped) PopUp();
        ASSERT_EQ(HUDColorPickerIsPoppedUp(), popped);
        // Each round starts from a cleared loading, so a change can only come from the frames
        // below.
        BrushHead->BrushLoading->Clear();
        const TVector4f before = BrushHead->BrushLoading->GetColorAt(0.0f);
        // The pointer over the ring's square with pressure; the popup's leave is not delivered yet.
        QCursor::setPos(ring->mapToGlobal(QPoint(ring->width() - 2, 2)));
        ASSERT_TRUE(Colors->HSLRingPicker()->CursorOnSLPicker());
        SceneCursor.SetPressure(0.8f);
        // The panel is stepped directly, with no events handled since the pointer moved, so the
        // popup has not yet been told that the pointer left it.
        for (int i = 0; i < 5; ++i)
            Colors->DabLoadingOnProgress(1.0 / 60.0);
        // One comparison covers both rounds: the loading must be unchanged while popped up and
        // must have changed when closed.
        EXPECT_EQ(BrushHead->BrushLoading->GetColorAt(0.0f) == before, popped);
        SceneCursor.SetPressure(0);
        // Now the waiting leave is delivered; closing by hand afterwards makes sure the next round
        // starts without a popup.
        QCoreApplication::processEvents();
        if (FormHUDColorPicker) FormHUDColorPicker->close();
    }
}

// ---- caption, places and stored values -----------------------------------------------------------------

TEST_F(QuickColorPicker, DisplayRGBValuesOnPureRedReadsColorRGB25500) {
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsToolWindow(clRed);
    EXPECT_EQ(p->LabelCaption()->Text(), "Quick Color Picker");
    p->DisplayRGBvalues1->trigger();
    EXPECT_TRUE(p->DisplayRGBvalues());
    EXPECT_EQ(p->LabelCaption()->Text(), "Color: RGB 255 0 0");
    // TColor keeps blue in the high byte, so 0xFF8000 is red 0, green 128, blue 255, the order
    // shown in the caption.
    p->SetSelectedColor(TColor(0xFF8000));
    EXPECT_EQ(p->LabelCaption()->Text(), "Color: RGB 0 128 255");
    p->ColorBlendControl1->trigger();
    EXPECT_TRUE(p->ShowBlendControl());
    EXPECT_FALSE(p->Panel_BlendControl->isHidden());
    const int withBlend = p->height();
    p->ColorBlendControl1->trigger();
    EXPECT_TRUE(p->Panel_BlendControl->isHidden());
    // Hiding the blend panel gives back exactly its own height, so the other parts of the window
    // keep theirs.
    EXPECT_EQ(withBlend - p->height(), TFormHUDColorPicker::kBlendPanelHeight);
    p->close();
}

TEST_F(QuickColorPicker, AToolWindowComesBackWhereItWasAPopupNeverStoresItsPlace) {
    const fs::path file = test::TempHome() / "quick-picker.ini";
    // Storage left from an earlier run would supply a place of its own, so the file is removed
    // first.
    fs::remove(file);
    TIniFile ini(file);
    TPanelStorage storage(ini);
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    const QRect area = Form->screen()->availableGeometry();
    const QPoint place = area.topLeft() + QPoint(300, 200);
    p->ShowAsToolWindow(clRed);
    p->move(place);
    QCoreApplication::processEvents();
    // Closing the tool window is what makes it remember this place.
    p->close();
    PopUp();
    EXPECT_NE(p->pos(), place);
    // Saved while the window stands at the pointer as a popup: the stored place must still be the
    // tool window's, as the Left and Top checks below confirm.
    p->SaveToStorage(storage);
    p->close();
    p->ShowAsToolWindow(clGreen);
    EXPECT_EQ(p->pos(), place);
    p->close();
    EXPECT_EQ(storage.ReadString(TFormHUDColorPicker::kSection, "Left", ""), std::to_string(place.x()));
    EXPECT_EQ(storage.ReadString(TFormHUDColorPicker::kSection, "Top", ""), std::to_string(place.y()));

    // A restart: the place and the two checks come back.
    p->SetShowBlendControl(true);
    p->SetDisplayRGBvalues(true);
    p->SaveToStorage(storage);
    // Both checks and the place are now changed, the place by 50 pixels each way, so only reading
    // the storage can bring the earlier values back.
    p->SetShowBlendControl(false);
    p->SetDisplayRGBvalues(false);
    p->ShowAsToolWindow(clRed);
    p->move(place + QPoint(50, 50));
    p->close();
    p->RestoreFromStorage(storage);
    // The place is checked without showing the window, since restoring only sets where it will
    // open next.
    EXPECT_EQ(p->ToolWindowPlace(), place);
    EXPECT_TRUE(p->ColorBlendControl1->isChecked());
    EXPECT_TRUE(p->DisplayRGBvalues1->isChecked());
}

// Feeds in stored text that is far off the screens, not a number, or not a recognised check value,
// and looks at what the picker makes of it.
TEST_F(QuickColorPicker, AStoredPlaceOffEveryScreenComesOntoThePrimaryAndBadChecksTakeTheirDefaults) {
    struct TCase {
        const char *Left, *Top, *Blend, *RGB;
        bool BlendAfter, RGBAfter;
    };
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    // "TRUE" in capitals and "1" count as on, while "maybe", "yes" and the empty text fall back to
    // off. The places are far left, far right, and two letters that are no numbers.
    for (const TCase c :
         {TCase{"-90000", "-90000", "maybe", "TRUE", false, true},
          TCase{"99999", "12", "1", "yes", true, false}, TCase{"x", "y", "", "false", false, false}}) {
        SCOPED_TRACE(std::string(c.Left) + " " + c.Blend + " " + c.RGB);
        const fs::path file = test::TempHome() / "quick-picker-bad.ini";
        fs::remove(file);
        TIniFile ini(file);
        TPanelStorage storage(ini);
        storage.WriteString(TFormHUDColorPicker::kSection, "Left", c.Left);
        storage.WriteString(TFormHUDColorPicker::kSection, "Top", c.Top);
        storage.WriteString(TFormHUDColorPicker::kSection, "ColorBlendControl1.Checked", c.Blend);
        storage.WriteString(TFormHUDColorPicker::kSection, "DisplayRGBvalues1.Checked", c.RGB);
        // Set to the opposite of the expected result first. For "maybe" the blend control is on
        // before the restore and must end up off, so the default is applied and the current state
        // is not simply kept.
        p->SetShowBlendControl(!c.BlendAfter);
        p->RestoreFromStorage(storage);
        EXPECT_EQ(p->ShowBlendControl(), c.BlendAfter);
        EXPECT_EQ(p->DisplayRGBvalues(), c.RGBAfter);
        p->ShowAsToolWindow(clRed);
        // Only an overlap is asked for, as the exact place on the primary screen is left to the
        // picker.
        EXPECT_TRUE(primary.intersects(p->frameGeometry())) << "on the primary screen";
        p->close();
    }
}

// ---- the colour-loading window and the blend popup ------------------------------------------------------

TEST_F(QuickColorPicker, TheLoadingWindowsCtrlDragStillAdjustsLightnessAndShiftNothingInLiteMode) {
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsToolWindow(clRed);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    TFormColorLoadingUI* ui = p->FormColorLoadingUI;
    TBrushLoading& l = *BrushHead->BrushLoading;
    EXPECT_EQ(ui->GradientApplied().StopCount(), Colors->GradientApplied().StopCount())
        << "a copy of the panel's";
    // All adjustments start from zero, so each check below sees only what its own drag did.
    Colors->UserResetAdjustment();
    // The drag is upwards only. It must move the lightness and leave the saturation at zero,
    // although Ctrl is held.
    DragApplied(ui->GradientEditor_Color, QPoint(0, -120), Qt::ControlModifier);
    EXPECT_NE(l.AdjustmentLightness.FAdjustmentRounded, 0.0f) << "Ctrl does not switch to saturation here";
    EXPECT_EQ(l.AdjustmentSaturation.FAdjustmentRounded, 0.0f);
    EXPECT_FALSE(ui->Label_Adjustment->isHidden());
    EXPECT_EQ(ui->Label_Adjustment->text(), Colors->AdjustmentLabel()->text());
    // The same distance sideways must move the shift and leave the hue at zero.
    DragApplied(ui->GradientEditor_Color, QPoint(-120, 0), Qt::ControlModifier);
    EXPECT_NE(l.AdjustmentShift.FAdjustmentRounded, 0.0f);
    EXPECT_EQ(l.AdjustmentHue.FAdjustmentRounded, 0.0f);

    // A click on the base bar resets the adjustments (the colour panel's reset).
    ui->GradientEditor_Color_Base->OnClickOnBar();
    EXPECT_TRUE(l.AdjustmentsAreAllZeros());

    // Lite mode: the drag and the routines change nothing, the label stays.
    Colors->SetSystemMode(smLite);
    // Taken after the switch to lite mode, so it is the text that the drag and the direct calls
    // must leave alone.
    const QString label = ui->Label_Adjustment->text();
    DragApplied(ui->GradientEditor_Color, QPoint(0, -120), {});
    // The two routines are also called directly, since a drag that is ignored would say nothing
    // about callers that reach them another way.
    ui->UserAdjustHue(0.5f, false);
    ui->UserShiftAdjust(0.5f, false);
    EXPECT_TRUE(l.AdjustmentsAreAllZeros());
    EXPECT_EQ(ui->Label_Adjustment->text(), label);
    // Full mode is put back before the case ends, so lite mode does not outlast the checks it was
    // set for.
    Colors->SetSystemMode(smFull);
    p->close();
}

// The clear and revert buttons of the loading window act on the panel's loading, so the revert
// buttons of both windows must appear and vanish together.
TEST_F(QuickColorPicker, ClearingInTheLoadingWindowShowsThePanelsRevertButtonAndRevertHidesBoth) {
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsToolWindow(clRed);
    TFormColorLoadingUI* ui = p->FormColorLoadingUI;
    // Starts with nothing to revert; the button that shows after the clear then owes it to the
    // clear alone.
    Colors->SetRevertLoadingEnabled(false);
    EXPECT_TRUE(ui->Button_Revert_Loading_Change->isHidden());
    QTest::mouseClick(ui->Button_Loading_Clear, Qt::LeftButton);
    EXPECT_TRUE(Colors->RevertLoadingEnabled());
    EXPECT_FALSE(Colors->RevertButton()->isHidden()) << "the panel's revert button shows";
    EXPECT_FALSE(ui->Button_Revert_Loading_Change->isHidden());
    QTest::mouseClick(ui->Button_Revert_Loading_Change, Qt::LeftButton);
    EXPECT_FALSE(Colors->RevertLoadingEnabled());
    EXPECT_TRUE(Colors->RevertButton()->isHidden());
    EXPECT_TRUE(ui->Button_Revert_Loading_Change->isHidden());
    p->close();
}

TEST_F(QuickColorPicker, TheBlendPopupShowsThePanelsValueAndItsChangeSetsTheBlendParams) {
    // Written to the settings before the picker is shown, so the slider's first value shows
    // whether it was taken from the panel.
    Settings.SetValue(TColorsCtl::FrameImageSlider_Color_Blend, 0.3);
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->SetShowBlendControl(true);
    p->ShowAsToolWindow(clRed);
    TFrameImageSlider* s = p->UIColorBlend->FrameImageSlider_Color_Blend;
    EXPECT_NEAR(s->Value(), 0.3f, 1e-4f);
    // Follows the value through: the popup's slider sets the panel's blend, and that reaches the
    // composition as x of its blend parameters, with y left at 0.
    s->SetValue(0.8f);
    EXPECT_NEAR(Colors->DepositionBlend(), 0.8f, 1e-4f);
    ASSERT_NE(Form->Logic().Composition(), nullptr);
    const TVector2f b = Form->Logic().Composition()->Colors.BlendParams();
    EXPECT_NEAR(b.x, 0.8f, 1e-4f);
    EXPECT_EQ(b.y, 0.0f);
    p->close();
}

// ---- the ways in, and the screen reader ---------------------------------------------------------------

TEST_F(QuickColorPicker, F8EscTheColourMenuAndTheAppMenuOpenAndCloseIt) {
    // F8 over the canvas pops it up at the pointer; Esc closes it.
    PointerOnCanvas();
    // The keys below are sent to the canvas, so the canvas takes the focus first.
    Canvas->setFocus();
    QTest::keyClick(Canvas, Qt::Key_F8);
    ASSERT_NE(FormHUDColorPicker, nullptr);
    EXPECT_TRUE(HUDColorPickerIsPoppedUp());
    EXPECT_TRUE(FormHUDColorPicker->geometry().contains(QCursor::pos()));
    QTest::keyClick(Canvas, Qt::Key_Escape);
    EXPECT_FALSE(FormHUDColorPicker->isVisible());

    // Colour -> Quick Colour Picker: a tool window; its close button releases the menu's check and
    // the App Menu's button.
    auto* item = Form->findChild<QAction*>("Action_QuickColorPicker");
    ASSERT_NE(item, nullptr);
    auto* button = Panel->findChild<QToolButton*>("SpdBtn_PopupColorPicker");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    // The menu action, the App Menu button and the window itself share one state, so each way of
    // opening or closing is checked against the other two.
    item->trigger();
    EXPECT_TRUE(FormHUDColorPicker->isVisible());
    EXPECT_FALSE(FormHUDColorPicker->IsPoppedUp());
    EXPECT_TRUE(button->isChecked());
    QTest::mouseClick(FormHUDColorPicker->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(FormHUDColorPicker->isVisible());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(button->isChecked());

    // F2 -> Windows -> the colour-picker button shows the tool window and closes it again.
    button->click();
    EXPECT_TRUE(FormHUDColorPicker->isVisible());
    EXPECT_TRUE(item->isChecked());
    // The button's state is a stored setting as well, and must go up and down with the window.
    EXPECT_TRUE(Settings.Bool(TSettingsCtl::SpdBtn_PopupColorPicker));
    button->click();
    EXPECT_FALSE(FormHUDColorPicker->isVisible());
    EXPECT_FALSE(Settings.Bool(TSettingsCtl::SpdBtn_PopupColorPicker));
}

TEST_F(QuickColorPicker, EveryPartHasANameForTheScreenReader) {
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    // The blend slider belongs to the list of parts below, so its panel is shown before the names
    // are asked for.
    p->SetShowBlendControl(true);
    p->ShowAsToolWindow(clRed);
    TFormColorLoadingUI* ui = p->FormColorLoadingUI;
    const std::vector<QWidget*> parts = {p->SLHColorPicker->SLPicker(),
                                         p->SLHColorPicker->HPicker(),
                                         p->ButtonCaption,
                                         ui->Button_Loading_Clear,
                                         ui->Button_Revert_Loading_Change,
                                         ui->GradientEditor_Color_Base,
                                         ui->GradientEditor_Color,
                                         ui->PB_Pressure_Indicator,
                                         p->UIColorBlend->FrameImageSlider_Color_Blend};
    // A missing interface ends the case at once, because the name is read through that pointer; an
    // empty name is only noted, so all nameless parts are reported in one run.
    for (QWidget* w : parts) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << w->objectName().toStdString();
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    QAccessibleInterface* square = QAccessible::queryAccessibleInterface(p->SLHColorPicker->SLPicker());
    EXPECT_EQ(square->role(), QAccessible::ColorChooser);
    // The spoken value gives the channels as red, green, blue, so pure red begins with #FF0000.
    EXPECT_TRUE(square->text(QAccessible::Value).startsWith("#FF0000"));
    ASSERT_NE(square->actionInterface(), nullptr);
    // The screen reader's decrease action is performed as an assistive tool would do it, and
    // leaves the luminance at 254, one below the top of a byte.
    square->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(p->SLHColorPicker->SLPicker()->Luminance(), 254);
    QAccessibleInterface* hue = QAccessible::queryAccessibleInterface(p->SLHColorPicker->HPicker());
    EXPECT_EQ(hue->role(), QAccessible::Slider);
    p->close();
}

// ---- the whole road: a double Alt, the pen on the square, a stroke ---------------------------------------

TEST_F(QuickColorPicker, AltTwiceThePenOnTheSquareAndTheStrokeHasTheSquaresHue) {
    const int w = Canvas->width(), h = Canvas->height();
    // The press carries the Alt modifier and the release carries none, as a keyboard would report
    // them.
    auto key = [this](QEvent::Type t, Qt::KeyboardModifiers m) {
        QKeyEvent e(t, Qt::Key_Alt, m);
        QApplication::sendEvent(Canvas, &e);
    };
    PointerOnCanvas();
    // The viewer is drawn with OpenGL, which needs its context current on this thread before the
    // call.
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    // The picture before painting is the baseline; the stroke's colour is later measured only
    // where the picture differs from it.
    const QImage blank = Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < 2; ++i) {
        // A frame runs after each press and each release, so the application sees two separate
        // taps of Alt and not four events at once.
        key(QEvent::KeyPress, Qt::AltModifier);
        Frame();
        key(QEvent::KeyRelease, Qt::NoModifier);
        Frame();
    }
    ASSERT_NE(FormHUDColorPicker, nullptr) << "the second Alt pops the picker up";
    TFormHUDColorPicker* p = FormHUDColorPicker;
    EXPECT_TRUE(p->IsPoppedUp());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    EXPECT_TRUE(p->frameGeometry().contains(QCursor::pos())) << "at the pointer";

    // A green-blue on the square, pressed with the pen at pressure 0.8.
    p->SetSelectedColor(TColor(0xFFA000));
    TSLColorPicker* square = p->SLHColorPicker->SLPicker();
    // Near the top right corner but inside it: a square of 200 by 200 pixels would give (180, 20).
    const QPoint at(square->width() * 9 / 10, square->height() / 10);
    QCursor::setPos(square->mapToGlobal(at));
    QCoreApplication::processEvents();
    const TColor target = square->GetColorAtPoint(at.x(), at.y());
    auto& proximity = Form->Logic().Host.PenInProximity;
    const auto saved = proximity;
    proximity = [] { return true; };
    Tablet(QEvent::TabletPress, square, at, 0.8);
    QTest::mousePress(square, Qt::LeftButton, {}, at);
    // Sixty frames of steady pressure, so the brush takes on enough of the colour for the stroke
    // to show its hue.
    for (int i = 0; i < 60; ++i) {
        Tablet(QEvent::TabletMove, square, at, 0.8);
        Frame();
    }
    Tablet(QEvent::TabletRelease, square, at, 0.0);
    QTest::mouseRelease(square, Qt::LeftButton, {}, at);
    proximity = saved;
    // The pressure is cleared before the pointer goes back, so that nothing counts as pressed
    // until the stroke itself begins.
    SceneCursor.SetPressure(0);

    // With "Controls" on, kept as the artefact (the scale in the name when it is not 1).
    p->ColorBlendControl1->trigger();
    QCoreApplication::processEvents();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    // A scale factor of 1 or none gives no suffix; a factor of 2 gives "-scale2", so runs at
    // different scales keep separate pictures.
    const std::string suffix = scale.isEmpty() || scale == "1" ? "" : "-scale" + scale.toStdString();
    p->grab().save(
        QString::fromStdString((Artifacts() / ("colour-quick-picker" + suffix + ".png")).string()));

    // The pointer goes back to the canvas: the popup closes; the stroke takes the square's hue.
    QCursor::setPos(Canvas->mapToGlobal(QPoint(w / 4, h / 2)));
    QTRY_VERIFY_WITH_TIMEOUT(!p->isVisible(), 10000);
    for (int i = 0; i < 5; ++i)
        Frame();
    Drag(QPoint(w / 4, h / 2), QPoint(w * 3 / 4, h / 2), 24);
    GL->MakeCurrent();
    Form->Logic().RenderViewer();
    const QImage after = Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    const TMean m = ChangedMean(blank, after, 0, after.height());
    // The hue of a handful of changed pixels would say little, so more than 50 are needed before
    // it is compared.
    ASSERT_GT(m.Count, 50) << "the stroke painted";
    TMean t;
    t.R = GetRValue(target), t.G = GetGValue(target), t.B = GetBValue(target);
    // Only the hue is compared, within 15; lightness and saturation are left free, since the paint
    // on the canvas need not match the square in those.
    EXPECT_LT(HueDistance(m.Hue(), t.Hue()), 15.0) << "mean " << m.R << " " << m.G << " " << m.B;
}

TEST_F(QuickColorPicker, EveryPopupComesUpWithTheBrushsColourAndLeavesIt) {
    // Made on the first double Alt, the picker copies the panel's gradients; that copy must not
    // touch the brush's deposit colour, which the next popups (Alt twice again, F8) start from.
    TBrushLoading& loading = *BrushHead->BrushLoading;
    // With blue in the high byte this is blue 0xC0, green 0x40, red 0x10.
    loading.UserSetSingleColor(TColor(0xC04010));
    // The expected colour is read back from the loading and not taken from the literal above, so
    // the case asks only that popups keep and show what the brush holds.
    const TColor deposit = loading.DepositColor();
    // A zero here would let the later comparisons pass with a picker that was never given a
    // colour.
    ASSERT_NE(deposit, TColor(0)) << "a blue loading";
    auto alt = [this](QEvent::Type t, Qt::KeyboardModifiers m) {
        QKeyEvent e(t, Qt::Key_Alt, m);
        QApplication::sendEvent(Canvas, &e);
    };
    // An ASSERT inside a lambda leaves only the lambda, so a popup that stays open is reported and
    // the round then goes on.
    auto close = [this] {
        QTest::keyClick(Canvas, Qt::Key_Escape);
        ASSERT_FALSE(FormHUDColorPicker->isVisible());
    };
    PointerOnCanvas();
    Canvas->setFocus();
    // Opening twice matters: the first time the picker may be made by the keys, the second time it
    // comes back with its earlier state.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            alt(QEvent::KeyPress, Qt::AltModifier);
            Frame();
            alt(QEvent::KeyRelease, Qt::NoModifier);
            Frame();
        }
        ASSERT_NE(FormHUDColorPicker, nullptr);
        EXPECT_TRUE(FormHUDColorPicker->IsPoppedUp()) << "round " << round;
        EXPECT_EQ(loading.DepositColor(), deposit) << "round " << round;
        EXPECT_EQ(FormHUDColorPicker->SelectedColor(), deposit) << "round " << round;
        close();
    }
    QTest::keyClick(Canvas, Qt::Key_F8);
    EXPECT_TRUE(HUDColorPickerIsPoppedUp());
    EXPECT_EQ(FormHUDColorPicker->SelectedColor(), deposit);
}

// ---- the tool window's picture in English and German ----------------------------------------------------

class QuickColorPickerShots : public QuickColorPicker, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The language is chosen before the base SetUp, so that the windows are made with it from
        // the start.
        test::UseInterfaceLanguage(GetParam());
        QuickColorPicker::SetUp();
    }
    void TearDown() override {
        QuickColorPicker::TearDown();
        // English is put back only after the windows are gone, so that later cases are not left
        // with this case's language.
        test::UseInterfaceLanguage("en_US");
    }
};

TEST_P(QuickColorPickerShots, TheToolWindowWithControlsShowsItsWholeCaptionAndAllItsParts) {
    TFormHUDColorPicker* p = CreateHUDColorPickerOnDemand();
    p->ShowAsToolWindow(clRed);
    p->ColorBlendControl1->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p, 20000));
    // Several passes, because handling one layout event can put further ones in the queue.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The text as drawn must equal the full text; a longer caption in another language would
    // otherwise be shortened without notice.
    EXPECT_EQ(p->LabelCaption()->ShownText(), p->LabelCaption()->Text()) << "not cut short";
    for (QWidget* w : std::vector<QWidget*>{p->ButtonCaption, p->CloseButton(), p->SLHColorPicker,
                                            p->FormColorLoadingUI->Button_Loading_Clear,
                                            p->FormColorLoadingUI->GradientEditor_Color,
                                            p->UIColorBlend->FrameImageSlider_Color_Blend}) {
        // Each part's rectangle is moved into the window's coordinates, since the parts sit at
        // different depths and their own positions are relative to their parents.
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        EXPECT_TRUE(p->rect().contains(r)) << w->objectName().toStdString() << " inside the window";
        EXPECT_GT(w->width(), 0);
    }
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const std::string suffix = scale.isEmpty() || scale == "1" ? "" : "-scale" + scale.toStdString();
    p->grab().save(QString::fromStdString(
        (Artifacts() / ("colour-quick-picker-tool-" + std::string(GetParam()) + suffix + ".png")).string()));
    p->close();
}

// The case runs once for each language, and the language is part of the picture's name, as in
// colour-quick-picker-tool-de.png.
INSTANTIATE_TEST_SUITE_P(Languages, QuickColorPickerShots, ::testing::Values("en_US", "de"));

} // namespace
} // namespace lw
