// The user's way to the control panel with the real main window: the panel stands beside the canvas
// on a first run, F5/F6 pick the tool tabs from the main window and F6 on the shown tab rolls the
// panel up; the Window menu lists the same entries; the layers tab dragged off the strip floats and
// closing its window docks it again. Screenshot: build/artifacts/settings-userpath.png.
#include "SettingsWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include "uChromeTabs.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"

namespace lw {
namespace {

class SettingsUserPath : public TSettingsWindowFixture {
protected:
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Form->activateWindow();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    void TearDown() override {
        Panel.reset(); // before the main window it calls
        TSettingsWindowFixture::TearDown();
    }
    void Key(Qt::Key k) {
        QTest::keyClick(Form.get(), k);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(SettingsUserPath, PanelBesideTheCanvasHotkeysAndAFloatingLayersWindow) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Panel->geometry(), QRect(work.right() - 264, work.top(), 265, work.height()));
    EXPECT_LE(Form->frameGeometry().right(), Panel->geometry().left());

    Key(Qt::Key_F5);
    EXPECT_EQ(Panel->PageControlMain()->currentIndex(), int(mtLayers));
    Key(Qt::Key_F6);
    EXPECT_EQ(Panel->ChromeTabs()->currentIndex(), int(mtBrush));
    EXPECT_FALSE(Panel->RolledUp());
    Key(Qt::Key_F6);
    EXPECT_TRUE(Panel->RolledUp());
    Key(Qt::Key_F6);
    EXPECT_FALSE(Panel->RolledUp());

    QMenu* window = Form->menuBar()->findChild<QMenu*>("MenuWindow");
    ASSERT_NE(window, nullptr);
    QStringList entries;
    for (QAction* a : window->actions())
        entries << a->text() + " " + a->shortcut().toString();
    // The pages, then (after a separator) the keyboard's way into the tool windows and back; Esc is
    // the canvas's own key, so the menu only names it.
    EXPECT_EQ(entries.join("|").toStdString(), "App Menu F2|Paper Material F3|Paper Operation F4|Layers F5|Brush "
                                               "F6|Paint Load F7| |Next Tool Window Ctrl+Tab|Back to the "
                                               "Canvas\tEsc ");

    // The layers tab torn off the strip: a floating window beside the panel.
    TChromeTabs* s = Panel->ChromeTabs();
    const QPoint from = s->tabRect(mtLayers).center();
    const QPoint to = s->mapFromGlobal(Panel->mapToGlobal(QPoint(-300, 250)));
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(s, from + QPoint(0, 20));
    QTest::mouseMove(s, to);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, to);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    TToolHost* layers = Panel->MainTabInfo(mtLayers);
    EXPECT_TRUE(Panel->GetSeparateTabs(mtLayers));
    EXPECT_TRUE(layers->isVisible());
    Frame();
    Form->Logic().RenderViewer();
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((Artifacts() / "settings-userpath.png").string()));

    // F5 now toggles the floating window only.
    const int tab = s->currentIndex();
    Key(Qt::Key_F5);
    EXPECT_TRUE(layers->RolledUp());
    EXPECT_EQ(s->currentIndex(), tab);
    layers->close();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(Panel->GetSeparateTabs(mtLayers));
    EXPECT_FALSE(layers->isVisible());
    EXPECT_TRUE(s->isTabVisible(mtLayers));
    EXPECT_EQ(Panel->Frame(mtLayers)->parentWidget(), Panel->TabSheet(mtLayers));
}

} // namespace
} // namespace lw
