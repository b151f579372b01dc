// Pen identities in the running window: with "Pen ID Profiles" on, the Help menu's System Information
// shows on its Diagnostics page the identity of each pen as two pens with their own serials take
// turns over the stylus group (their tablet events go the way the window's own do, through the
// stylus handler); a screenshot goes to build/artifacts/penid-sysinfo[-2x][-de].png. The device list
// names the touch screen with its number of contacts.
#include "ModalHelpers.h"
#include "PanelFit.h"
#include "SettingsWindowFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointingDevice>
#include <QTabWidget>
#include <QTabletEvent>

#include <QTest>

#include <algorithm>
#include <cstdlib>

#include "uDeviceStatus.h"
#include "uDialogSystemInfo.h"
#include "uDialogSystemSettings.h"
#include "uDialogSystemSettingsBinding.h"
#include "uInput.h"
#include "uSystemInfoBinding.h"

namespace lw {
namespace {

using C = TSystemSettingsCtl;

// Runs the system settings dialog's binding and the System Information binding together on the
// shared window fixture, so a pen's identity can be followed from a setting and a sent tablet
// event to the text of a label. Setup makes the dialog, binds it, restores its section and then
// binds the information dialog; teardown takes these down in reverse. InputManager and
// PenIDSwitcher are shared beyond one test, so teardown puts both back.
class PenIDSysInfoApp : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        // A skip or fatal failure in the base setup returns only from the base, so it has to be
        // asked for here before its objects are used.
        if (IsSkipped() || HasFatalFailure()) return;
        InputManager = Input.get(); // as start-up sets it
        Dialog = std::make_unique<TDialogSystemSettings>(Settings);
        Binding = BindSystemSettings(*Form, *Panel, *Sim, *Dialog);
        // Comes after the binding, so that the handlers it runs have their targets.
        Settings.Restore(TSettingOwner::soSystemSettings, TSettingStore::stMain, {});
        InfoBinding = BindSystemInfo(*Form, Panel.get(), &Settings, nullptr, *Input, false);
    }
    void TearDown() override {
        InfoBinding.reset();
        Binding.reset();
        Dialog.reset();
        InputManager = nullptr;
        // The first test turns the switcher on; a fresh value keeps that from the next test.
        PenIDSwitcher = TPenIDSwitcher{};
        TSettingsWindowFixture::TearDown();
    }
    std::unique_ptr<TDialogSystemSettings> Dialog;
    std::shared_ptr<void> Binding, InfoBinding;
};

// The device has no parent, so the caller owns it. The serial becomes its unique id, which is what
// tells two pens of the same type apart.
QPointingDevice* Pen(const char* Name, qint64 Id, qint64 Serial) {
    return new QPointingDevice(Name, Id, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3,
                               QString(), QPointingDeviceUniqueId::fromNumericId(Serial));
}

} // namespace

TEST_F(PenIDSysInfoApp, DiagnosticsShowEachPensIdentity) {
    const std::string lang = std::getenv("LW_TEST_LANGUAGE") ? std::getenv("LW_TEST_LANGUAGE") : "en_US";
    test::UseInterfaceLanguage(lang);
    Settings.SetBool(C::CheckBox_PenID_Profiles_Enabled, true);
    ASSERT_TRUE(PenIDSwitcher.Enabled);
    QAction* item = Form->findChild<QAction*>("Action_System_Info");
    ASSERT_NE(item, nullptr);
    std::unique_ptr<QPointingDevice> first(Pen("Pen A", 9301, 0x0A0000A1)), second(Pen("Pen B", 9302, 0x0B0000B2));
    // Proximity opens the stylus's tablet context, as a pen coming near the tablet does.
    QTabletEvent near(QEvent::TabletEnterProximity, first.get(), QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                      Qt::NoModifier, Qt::NoButton, Qt::NoButton);
    // Proximity belongs to no widget, so it is sent to the application object.
    QCoreApplication::sendEvent(qApp, &near);
    std::vector<QString> shown;
    QString saved;
    // Registered before the trigger below, which does not return until the dialog closes; the
    // locals captured by reference therefore outlive the script.
    test::WhenModal([&](QWidget* w) {
        auto* d = qobject_cast<TDialogSystemInfo*>(w);
        ASSERT_NE(d, nullptr);
        d->PageControl1->setCurrentWidget(d->TabSheet_Diagnostics);
        QCoreApplication::processEvents();
        // Each pen comes back once, so a display that kept the first or the latest new identity
        // would be caught.
        const QPointingDevice* pens[] = {first.get(), second.get(), first.get(), second.get()};
        int i = 0;
        for (const QPointingDevice* p : pens) {
            // The increment happens here, so the pressure below uses the next value: the first
            // event has x 30 and pressure 0.5, the fourth x 66 and 0.8.
            const QPointF local(30 + 12 * i++, 30);
            QTabletEvent e(QEvent::TabletMove, p, local, d->GroupBox_Stylus->mapToGlobal(local), 0.4 + 0.1 * i, 0, 0,
                           0, 0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
            QCoreApplication::sendEvent(d->GroupBox_Stylus, &e);
            // sendEvent delivers before it returns, so the label can be read without pumping
            // events.
            shown.push_back(d->Label_ID_Value->text());
        }
        QCoreApplication::processEvents();
        const test::TPageFit fit = test::CheckPageFit(d->ClientPanel(), d->ClientPanel()->width());
        EXPECT_EQ(fit.PastTheEdge, "");
        EXPECT_EQ(fit.Cut, "");
        QDir dir(QCoreApplication::applicationDirPath() + "/../artifacts");
        dir.mkpath(".");
        // A German run at pixel ratio 2 gives penid-sysinfo-2x-de.png.
        saved = dir.filePath(QString("penid-sysinfo%1%2.png")
                                 .arg(d->devicePixelRatioF() > 1.5 ? "-2x" : "")
                                 .arg(lang == "de" ? "-de" : ""));
        EXPECT_TRUE(d->grab().save(saved));
        // Ends the modal loop and lets the trigger return.
        d->reject();
    });
    item->trigger();
    // Guards the indexing below and also fails if the dialog never appeared.
    ASSERT_EQ(shown.size(), 4u);
    // Even entries are Pen A, odd ones Pen B. The expected text omits the leading zero, so padded
    // and unpadded hex both match.
    for (size_t k = 0; k < shown.size(); ++k)
        EXPECT_TRUE(shown[k].contains(k % 2 == 0 ? "A0000A1" : "B0000B2", Qt::CaseInsensitive))
            << k << ": " << shown[k].toStdString();
    // Pen B moved last, so the handler still holds its serial.
    EXPECT_EQ(Input->Stylus->WacomPenID.FPenID, 0x0B0000B2u);
    test::UseInterfaceLanguage("en_US");
}

TEST_F(PenIDSysInfoApp, TheDeviceListNamesTheTouchScreensContacts) {
    const auto touchLine = [] {
        // The fallback text makes a missing row readable in the failed comparison.
        for (const TDeviceStatusRow& r : TDeviceStatus::Rows())
            if (r.Device == "Touch") return TDeviceStatus::Line(r);
        return std::string("no row");
    };
    EXPECT_EQ(touchLine(), "Touch: not available (no touch screen)"); // Xvfb has none
    const QPointingDevice* screen = QTest::createTouchDevice();
    // Released first, because plain assignment would make the new binding while the old one still
    // existed.
    InfoBinding.reset();
    InfoBinding = BindSystemInfo(*Form, Panel.get(), &Settings, nullptr, *Input, false);
    // The count is taken from the device itself, so the test does not depend on Qt's default.
    EXPECT_EQ(touchLine(), "Touch: present (" + std::to_string(screen->maximumPoints()) + "-point touch screen)");
}

} // namespace lw
