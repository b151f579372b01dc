// The first plain click on a hexagon cell brings the "Pressure-Sensitive Loading" note as a notice
// that takes neither the focus nor the next press: no modal box opens, and the stroke that follows on
// the canvas paints. The panel is bound as the program binds it.
#include <QAction>
#include <QCursor>

#include "ColourPanelFixture.h"
#include "ModalHelpers.h"
#include "uFormColors.h"
#include "uFormSettings.h"
#include "uFrColors.h"
#include "uFrColorsBinding.h"
#include "uHexaColorPicker.h"

namespace lw {
namespace {

class LoadingNotice : public TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The desktop notice, as the program shows it, counted.
        TMainWindowHost& h = Form->Logic().Host;
        auto shown = h.ShowNotification;
        h.ShowNotification = [this, shown](const std::string& title, const std::string& text) {
            Notices.push_back(title);
            if (shown) shown(title, text);
        };
        SettingsForm = std::make_unique<TFormSettings>(&Settings);
        SettingsForm->SettingsFileExistedAtStart = false; // a first run: the note is still to come
        BindColorPanel(*Form, *SettingsForm, *Sim, Settings);
        ASSERT_TRUE(SettingsForm->Init());
        Panel = static_cast<TFrColors*>(SettingsForm->Frame(mtColors));
    }
    void TearDown() override {
        SettingsForm.reset();
        TMainWindowFixture::TearDown();
    }
    QImage Viewer() {
        GL->MakeCurrent();
        Form->Logic().RenderViewer();
        return Form->ViewerImage().convertToFormat(QImage::Format_RGB32);
    }
    static int Changed(const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                         std::abs(qBlue(p) - qBlue(q)) >
                     30;
            }
        return n;
    }
    std::unique_ptr<TFormSettings> SettingsForm;
    TFrColors* Panel = nullptr;
    std::vector<std::string> Notices;
};

} // namespace

TEST_F(LoadingNotice, TheFirstClickOnAHexagonLeavesTheNextStrokeToThePaper) {
    QAction* show = Form->findChild<QAction*>("Action_Show_PaintLoadPanel");
    ASSERT_NE(show, nullptr);
    show->trigger();
    auto* host = static_cast<TFormColors*>(SettingsForm->MainTabInfo(mtColors));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host, 20000));
    ASSERT_FALSE(Panel->ShownOncePressureSensitiveLoading());
    THexaColorPicker* hexa = Panel->HexaColorPicker();
    struct Case {
        const char* name;
        int cell;
        size_t notices; // notices shown so far
        double y;       // the stroke's height on the canvas
    };
    const Case cases[] = {
        {"the first click: the note", 17, 1, 0.3},
        {"a later click: no second note", 5, 1, 0.6},
    };
    const int w = Canvas->width(), h = Canvas->height();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool modal = false;
        test::WhenModal([&modal](QWidget* m) {
            modal = true;
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        const QPoint at = hexa->ColorCombCenter(c.cell);
        QCursor::setPos(hexa->mapToGlobal(at));
        QApplication::processEvents();
        QTest::mouseClick(hexa, Qt::LeftButton, {}, at);
        // The note comes a moment after the release: wait for it (bounded), then a little more.
        for (int i = 0; i < 100 && Notices.size() < c.notices; ++i)
            QTest::qWait(10);
        QTest::qWait(100);
        EXPECT_EQ(Notices.size(), c.notices);
        if (!Notices.empty()) {
            EXPECT_EQ(Notices[0], "Pressure-Sensitive Loading");
        }
        EXPECT_FALSE(modal) << "a modal box took the next press";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The next press on the canvas paints.
        QCursor::setPos(Canvas->mapToGlobal(QPoint(w / 2, h / 2)));
        QApplication::processEvents();
        for (int i = 0; i < 5; ++i)
            Frame();
        const QImage before = Viewer();
        Drag(QPoint(w / 4, int(h * c.y)), QPoint(w * 3 / 4, int(h * c.y)), 20);
        EXPECT_GT(Changed(before, Viewer()), 50) << "the stroke after the click painted nothing";
    }
    EXPECT_TRUE(Panel->ShownOncePressureSensitiveLoading());
}

} // namespace lw
