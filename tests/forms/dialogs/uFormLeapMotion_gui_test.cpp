// The hand-tracking console over the scripted runtime (copied into a program folder of its own):
// the switch without a runtime, tracking events reaching the hand state, the labels and the sprayer
// button, the device boxes, the log and the camera picture, switching off, and the values kept in the
// "_extra" file. Screenshots: build/artifacts/hand-tracking-console.png ("-de" in German, "-x2" at
// twice the scale, in the run with QT_SCALE_FACTOR=2).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PanelFit.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uFormLeapMotion.h"
#include "uFrBarSpinEdit.h"
#include "uIniFile.h"
#include "uLeapMotionLib.h"
#include "uLibLoading.h"
#include "uPrompter.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// Resolves to a folder beside the one that holds the test program, so the result does not depend
// on the working directory. An existing folder is fine.
fs::path Artifacts() {
    const fs::path dir = fs::path(QCoreApplication::applicationDirPath().toStdString()) / ".." / "artifacts";
    fs::create_directories(dir);
    return dir;
}

// Builds a hand with the fields the console reads, the rest being zero. The pinch distance of
// 41.25 lies exactly between two values of one decimal, and the label test expects it as "41.2".
LEAP_HAND Hand(eLeapHandType type, float grab, LEAP_VECTOR pos, LEAP_VECTOR normal) {
    LEAP_HAND h{};
    h.type = type;
    h.grab_strength = grab;
    h.pinch_strength = 0.2f;
    h.pinch_distance = 41.25f;
    h.grab_angle = 1.5f;
    h.palm.position = pos;
    h.palm.normal = normal;
    return h;
}

// Runs the console against a fake runtime library. A test calls InstallRuntime if it wants one,
// then Make, and then feeds events through push, which arrive in the console by way of the event
// loop, so Until has to wait for their effect. The form writes what it learns into state, and its
// two Host hooks act on sprayer and clicks in place of the program's button.
class LeapConsole : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        // Counts the fixtures made in this process, so a test never finds the runtime that an
        // earlier one copied into its folder.
        static int n = 0;
        folder = test::TempHome() / ("leap" + std::to_string(++n));
        fs::create_directories(folder / "Lib/x64");
        previous = ProgramFolder();
        SetProgramFolder(folder.string() + "/");
        // A library still loaded from before would make the test without a runtime find one.
        UnloadLeapMotionLibrary();
    }
    void TearDown() override {
        // The form goes first, as it may still be tracking and needs the library's functions to
        // stop. Only then are the handle and the library released.
        form.reset();
        if (script) dlclose(script);
        UnloadLeapMotionLibrary();
        SetProgramFolder(previous);
    }
    // The scripted runtime in the program folder, opened as the console opens it.
    void InstallRuntime() {
        const fs::path lib = folder / "Lib/x64/libLeapC.so";
        fs::copy_file(LW_FAKE_LEAPC, lib);
        ASSERT_TRUE(LoadLeapMotionLibrary(LeapMotionLibraryPath()));
        // RTLD_NOLOAD gives a handle to the copy that is already loaded and fails if there is
        // none. Fake_Push therefore acts on the same instance that the console talks to. The
        // handle counts as a reference of its own, so TearDown closes it separately.
        script = dlopen(lib.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(script, nullptr);
        push = reinterpret_cast<void (*)(eLeapEventType, const void*)>(dlsym(script, "Fake_Push"));
    }
    // Kept out of SetUp so that a test can decide first whether there is a runtime.
    void Make() {
        form = std::make_unique<TFormLeapMotion>(state);
        form->Host.SprayerDown = [this] { return sprayer; };
        // Toggles like the real button would, so clicking twice ends where it began. The count
        // tells a needless pair of clicks from none.
        form->Host.ClickSprayer = [this] {
            sprayer = !sprayer;
            ++clicks;
        };
    }
    // Runs the event loop until the condition holds or ten seconds have passed. The condition is
    // asked once more at the end, so a timeout comes back as false and the caller's assert reports
    // it.
    template <class F> bool Until(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return done();
    }
    // Two hands: the left flat with its palm up-ish, the right grabbing.
    void PushHands() {
        hands[0] = Hand(eLeapHandType_Left, 0.1f, {-80, 150, 10}, {0.25f, -0.5f, 0.75f});
        hands[1] = Hand(eLeapHandType_Right, 0.95f, {120, 200, -40}, {0.5f, 0.0f, -0.5f});
        // The event only points to the hands, so both are members and stay valid after this method
        // returns.
        tracking.nHands = 2;
        tracking.pHands = hands;
        push(eLeapEventType_Tracking, &tracking);
    }

    fs::path folder;
    std::string previous;
    void* script = nullptr;
    void (*push)(eLeapEventType, const void*) = nullptr;
    // Declared before form, which is built on it, so that it outlives the form.
    TLeapHandState state;
    std::unique_ptr<TFormLeapMotion> form;
    bool sprayer = false;
    int clicks = 0;
    LEAP_HAND hands[2]{};
    LEAP_TRACKING_EVENT tracking{};
    TScriptedPrompter prompter;
    // Declared after prompter, so it is destroyed first and the scripted prompter is no longer in
    // use when it goes away.
    TScopedPrompter scopedPrompter{prompter};
};

TEST_F(LeapConsole, WithoutARuntimeTheSwitchGoesBackOffWithAMessage) {
    // Makes sure that no runtime can be loaded here, without which the rest of the test would say
    // nothing.
    EXPECT_FALSE(LoadLeapMotionLibrary(LeapMotionLibraryPath()));
    Make();
    form->scToggleSwitch->click();
    EXPECT_FALSE(form->scToggleSwitch->isChecked());
    EXPECT_FALSE(form->Tracking());
    EXPECT_FALSE(state.Enabled);
    ASSERT_EQ(prompter.Records().size(), 1u);
    EXPECT_EQ(prompter.Records()[0].Text, "Hand tracking needs the LeapC runtime (libLeapC.so), which was not found.");
}

TEST_F(LeapConsole, TrackingEventsDriveTheHandStateAndTheConsole) {
    InstallRuntime();
    Make();
    // The left hand's action and trigger are chosen before the hands arrive. With a grab strength
    // of 0.1 the open left hand meets the flat trigger, while the right one triggers by its grab
    // of 0.95.
    form->scComboBox_LeftHand_Action->setCurrentIndex(llaTiltPaper);
    form->scComboBox_LeftHandTrigger->setCurrentIndex(ltmFlat);
    form->scToggleSwitch->click();
    ASSERT_TRUE(form->Tracking());
    EXPECT_TRUE(state.Enabled);

    PushHands();
    ASSERT_TRUE(Until([&] { return state.HandsPresent; }));
    EXPECT_EQ(form->windowTitle(), "Leap Motion - Hand Count: 2");
    EXPECT_TRUE(state.RightHandTriggered());
    EXPECT_TRUE(state.LeftHandActionTriggered());
    EXPECT_FLOAT_EQ(state.Pos.x, 12.0f); // the default ranges: 100 / 1000
    EXPECT_FLOAT_EQ(state.LeftPalmNormal.z, 0.75f);
    // Positions are shown as whole numbers and normals with two decimals.
    EXPECT_EQ(form->Label_Right_Palm_Pos->text(), "(120, 200, -40)");
    EXPECT_EQ(form->Label_Right_Palm_Normal->text(), "(0.50, 0.00, -0.50)");
    EXPECT_EQ(form->LeftPinchDistanceLabel->text(), "41.2");
    EXPECT_TRUE(sprayer) << "the sprayer is selected while a hand is tracked";

    // The device's status and a log batch.
    LEAP_DEVICE_EVENT device{};
    device.status = 0x5;
    push(eLeapEventType_Device, &device);
    LEAP_LOG_EVENT lines[2] = {{eLeapLogSeverity_Warning, 17, "cold"}, {eLeapLogSeverity_Critical, 18, "hot"}};
    LEAP_LOG_EVENTS batch{2, lines};
    push(eLeapEventType_LogEvents, &batch);
    // The log was pushed after the device event, so once "hot" is there the device status has
    // arrived as well, and the device boxes below can be checked without another wait.
    ASSERT_TRUE(Until([&] { return form->LogsMemo->toPlainText().contains("hot"); }));
    EXPECT_EQ(form->LogsMemo->toPlainText(),
              "eLeapLogSeverity_Warning 17, cold\neLeapLogSeverity_Critical 18, hot");
    // A long run's log keeps only its newest lines.
    std::vector<LEAP_LOG_EVENT> many(TFormLeapMotion::kMaxLogLines + 500, {eLeapLogSeverity_Warning, 19, "again"});
    many.back().message = "newest";
    // Called directly instead of through the runtime, so the result is there on return.
    form->LogEvents(LEAP_LOG_EVENTS{uint32_t(many.size()), many.data()});
    EXPECT_EQ(form->LogsMemo->document()->blockCount(), TFormLeapMotion::kMaxLogLines);
    EXPECT_TRUE(form->LogsMemo->toPlainText().endsWith("19, newest"));
    EXPECT_TRUE(form->DeviceBoxes[0]->isChecked());
    EXPECT_TRUE(form->DeviceBoxes[3]->isChecked());
    EXPECT_FALSE(form->DeviceBoxes[1]->isChecked());

    // No hands: nothing triggered, the sprayer let go.
    tracking.nHands = 0;
    push(eLeapEventType_Tracking, &tracking);
    ASSERT_TRUE(Until([&] { return !state.HandsPresent; }));
    EXPECT_FALSE(state.RightTriggered);
    EXPECT_FALSE(state.LeftTriggered);
    EXPECT_FALSE(sprayer);
    // One click when the hands appeared and one when they left. A console that clicked on each
    // event, or that did not ask whether the sprayer was already down, would give another number.
    EXPECT_EQ(clicks, 2);

    // Switching off ends the connection and drops the hands the last event left.
    PushHands();
    ASSERT_TRUE(Until([&] { return state.HandsPresent; }));
    form->scToggleSwitch->click();
    EXPECT_FALSE(form->Tracking());
    EXPECT_FALSE(state.Enabled);
    EXPECT_FALSE(state.HandsPresent);
    EXPECT_FALSE(state.RightTriggered || state.LeftTriggered);
}

TEST_F(LeapConsole, CameraImagesShowWhileAskedForAndOversizedOnesAreRefused) {
    InstallRuntime();
    Make();
    form->scToggleSwitch->click();
    // Two bytes to be skipped, then 4 x 3 = 12 pixels. The offset of 2 makes the first pixel 10;
    // reading from the start of the buffer would give 0.
    const uint8_t grey[2 + 12] = {0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    LEAP_IMAGE_EVENT image{};
    image.image[0].properties.bpp = 1;
    image.image[0].properties.width = 4;
    image.image[0].properties.height = 3;
    image.image[0].data = const_cast<uint8_t*>(grey);
    image.image[0].offset = 2;
    LEAP_DEVICE_EVENT device{};
    device.status = 0x1;
    // Off: images are not taken (the device event after it shows the message went through).
    push(eLeapEventType_Image, &image);
    push(eLeapEventType_Device, &device);
    ASSERT_TRUE(Until([&] { return form->DeviceBoxes[0]->isChecked(); }));
    EXPECT_TRUE(form->Image1->pixmap().isNull());
    EXPECT_FALSE(form->GroupBox_Logs->isVisible());

    // The same button opens the additional part of the console and asks for the camera images, so
    // images pushed from here on are taken.
    form->Button_ShowMoreUI->click();
    EXPECT_TRUE(form->ShowInputImages());
    push(eLeapEventType_Image, &image);
    ASSERT_TRUE(Until([&] { return !form->Image1->pixmap().isNull(); }));
    const QImage shown = form->Image1->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(4, 3));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(10, 10, 10));
    // Column 3 of row 2 is pixel 2 * 4 + 3 = 11, the last of the twelve. Together with the first
    // pixel it checks the offset and the row length.
    EXPECT_EQ(shown.pixel(3, 2), qRgb(120, 120, 120));

    // An image wider than any camera's, or not of one byte a pixel: the picture stays.
    form->Image1->clear();
    // The buffer still holds only twelve pixels, so the size must be refused before any are read.
    image.image[0].properties.width = 100000;
    form->ImageEvent(image);
    // The width is put right again, so that the two bytes a pixel are the only reason to refuse
    // this one.
    image.image[0].properties.width = 4;
    image.image[0].properties.bpp = 2;
    form->ImageEvent(image);
    EXPECT_TRUE(form->Image1->pixmap().isNull());
}

TEST_F(LeapConsole, ValuesComeBackFromTheExtraFile) {
    Make();
    form->FrBarSpinEdit_Range->SetValue(250);
    form->FrBarSpinEdit_ZRange->SetValue(40);
    form->scComboBox_RightHandTrigger->setCurrentIndex(ltmPinch);
    form->scComboBox_LeftHand_Action->setCurrentIndex(llaPusher);
    form->Button_ShowMoreUI->click();
    form->move(130, 90);
    const fs::path file = folder / "extra.ini";
    {
        // The block ends the writer's life after UpdateFile, so the second console below reads
        // what is in the file, not values held in memory.
        TIniFile ini(file.string());
        form->SaveToStorage(ini);
        ini.UpdateFile();
    }
    // A second state and console with nothing set, so the values checked can only come from the
    // file. They must reach the hand state as well as the controls: a range of 250 gives a scale
    // of 250 / 1000 = 0.25, and 40 gives 0.04.
    TLeapHandState fresh;
    TFormLeapMotion back(fresh);
    back.RestoreFromStorage(TIniFile(file.string()));
    EXPECT_EQ(back.FrBarSpinEdit_Range->ValueAsInt(), 250);
    EXPECT_FLOAT_EQ(fresh.XYScale, 0.25f);
    EXPECT_FLOAT_EQ(fresh.ZScale, 0.04f);
    EXPECT_EQ(fresh.RightTriggerMode, ltmPinch);
    EXPECT_EQ(fresh.LeftHandAction, llaPusher);
    EXPECT_TRUE(back.ShowInputImages());
    EXPECT_EQ(back.pos(), QPoint(130, 90));

    // A stored range of 0 reads as 100.
    TIniFile zero(file.string());
    // A range of 0 would make the scale 0 and pin the position to one spot whatever the hand does.
    // It is replaced by 100, which gives 0.1.
    zero.WriteInteger("FormLeapMotion", "FrBarSpinEdit_Range.Value", 0);
    back.RestoreFromStorage(zero);
    EXPECT_EQ(back.FrBarSpinEdit_Range->ValueAsInt(), 100);
    EXPECT_FLOAT_EQ(fresh.XYScale, 0.1f);
}

// The console as a user sees it with two hands tracked: nothing cut, every control named.
TEST_F(LeapConsole, Screenshot) {
    // One language for a run, taken from the environment, with English if none is set.
    const char* lang = std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
    test::UseInterfaceLanguage(lang);
    InstallRuntime();
    Make();
    // Has to come before the image is pushed, since images that arrive while they are not asked
    // for are dropped.
    form->Button_ShowMoreUI->click();
    form->scToggleSwitch->click();
    PushHands();
    LEAP_DEVICE_EVENT device{};
    device.status = 0x5;
    push(eLeapEventType_Device, &device);
    LEAP_LOG_EVENT line{eLeapLogSeverity_Information, 1234, "Tracking started"};
    push(eLeapEventType_LogEvent, &line);
    static uint8_t grey[160 * 60];
    // A slanted gradient, so the picture shows its direction. The largest value is 159 + 59 = 218,
    // which fits a byte without wrapping.
    for (int i = 0; i < 160 * 60; ++i)
        grey[i] = static_cast<uint8_t>((i % 160) + (i / 160));
    LEAP_IMAGE_EVENT image{};
    // Filled by position: the third to fifth values are the bytes a pixel, the width and the
    // height.
    image.image[0].properties = {0, 0, 1, 160, 60, 0, 0, 0, 0};
    image.image[0].data = grey;
    push(eLeapEventType_Image, &image);
    form->show();
    // The log line and the image were pushed last, so the hands and the device status are in place
    // by the time both show.
    ASSERT_TRUE(Until([&] { return !form->LogsMemo->toPlainText().isEmpty() && !form->Image1->pixmap().isNull(); }));
    QApplication::processEvents();
    const test::TPageFit fit = test::CheckPageFit(form.get(), form->width());
    // Joined into one string so that a failure prints the findings of all three kinds.
    EXPECT_EQ(fit.PastTheEdge + fit.Cut + fit.Narrow, "");
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<TFrBarSpinEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             w == form->Image1;
        if (control && w->isVisible()) {
            EXPECT_FALSE(w->accessibleName().isEmpty() && (!qobject_cast<QAbstractButton*>(w) ||
                                                          static_cast<QAbstractButton*>(w)->text().isEmpty()))
                << w->objectName().toStdString();
        }
    }
    // The accessibility tree: every control a screen reader meets has a name.
    std::string unnamed;
    // Walks what Qt reports to a screen reader, which may include parts that are not widgets of
    // their own and names that Qt derives itself. It is a std::function because a lambda held in
    // an auto variable could not call itself by name.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
        if (!a) return;
        const QAccessible::Role r = a->role();
        const bool control = r == QAccessible::CheckBox || r == QAccessible::ComboBox || r == QAccessible::Button ||
                             r == QAccessible::SpinBox || r == QAccessible::Slider || r == QAccessible::EditableText ||
                             r == QAccessible::Graphic;
        // Invisible entries are passed over, but their children are still visited. Names are
        // collected instead of failing at the first, so that one run lists them together.
        if (control && !a->state().invisible && a->text(QAccessible::Name).isEmpty())
            unnamed += (a->object() ? a->object()->objectName().toStdString() : "?") + " ";
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(form.get()));
    EXPECT_EQ(unnamed, "");
    std::string name = "hand-tracking-console";
    if (std::string(lang) != "en_US") name += std::string("-") + lang;
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") name += "-x2";
    EXPECT_TRUE(form->grab().save(QString::fromStdString((Artifacts() / (name + ".png")).string())));
    form->scToggleSwitch->click();
    // The language outlasts the test, so English is set again for the tests that compare texts.
    test::UseInterfaceLanguage("en_US");
}

} // namespace
} // namespace lw
