// The main window made after a language was chosen shows every menu in that language: each menu
// title and entry is a text of the language's catalogue, the menu bar fits the window and each menu
// fits the screen. Screenshots of the open File and Paint menus: build/artifacts/menus-<code>.png and
// menus-<code>-paint.png.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <set>
#include <string>

#include "MainWindowFixture.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {
namespace {

class MenusInLanguage : public TMainWindowFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(UseLanguage(GetParam()));
        GLApp();
        UseQtLanguage(GetParam());
        TMainWindowFixture::SetUp();
    }
    void TearDown() override {
        TMainWindowFixture::TearDown();
        UseLanguage("en_US");
        UseQtLanguage("en_US");
    }

    // The menu opened by a click on its title, then the screen around the window.
    void ShotOfOpenMenu(QMenu* menu, const std::string& file) {
        QMenuBar* bar = Form->menuBar();
        const QRect title = bar->actionGeometry(menu->menuAction());
        QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 20000));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QTest::qWait(100);
        const QRect area = Form->frameGeometry().united(menu->geometry()).adjusted(-4, -4, 4, 4);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                                         area.height());
        EXPECT_TRUE(shot.save(QString::fromStdString((Artifacts() / file).string())));
        menu->hide();
        QCoreApplication::processEvents();
    }
};

TEST_P(MenusInLanguage, EveryMenuTextComesFromTheCatalogue) {
    TCatalogueEntries entries;
    std::string error;
    ASSERT_TRUE(ReadCatalogue(CataloguePath(GetParam()), &entries, &error)) << error;
    std::set<QString> translations;
    for (const auto& [id, str] : entries)
        if (!id.empty()) translations.insert(QString::fromStdString(str));

    QMenuBar* bar = Form->menuBar();
    const QScreen* screen = QGuiApplication::primaryScreen();
    int menus = 0, entriesSeen = 0;
    std::function<void(QMenu*)> check = [&](QMenu* m) {
        ++menus;
        EXPECT_TRUE(translations.count(m->title())) << m->title().toStdString();
        m->ensurePolished();
        EXPECT_LE(m->sizeHint().width(), screen->availableGeometry().width()) << m->title().toStdString();
        for (QAction* a : m->actions()) {
            if (a->isSeparator()) continue;
            if (a->menu()) {
                check(a->menu());
                continue;
            }
            ++entriesSeen;
            EXPECT_TRUE(translations.count(a->text())) << m->title().toStdString() << ": " << a->text().toStdString();
        }
    };
    for (QAction* a : bar->actions())
        if (a->menu()) check(a->menu());
    EXPECT_GE(menus, 4);         // File, Paint (with Quarter Mode), Layer
    EXPECT_GE(entriesSeen, 30);
    // The whole bar shows: no title is pushed into the overflow button.
    EXPECT_LE(bar->sizeHint().width(), Form->width());
    // Qt's own texts follow: key names in the shortcuts, the reading direction.
    const std::string code = GetParam();
    const QString newKeys = Form->ActionNew->shortcut().toString(QKeySequence::NativeText);
    if (code == "de") {
        EXPECT_EQ(newKeys, "Strg+N");
    }
    EXPECT_EQ(QGuiApplication::layoutDirection(), code == "ar" ? Qt::RightToLeft : Qt::LeftToRight);

    for (QAction* a : bar->actions()) {
        if (!a->menu()) continue;
        if (a->menu()->objectName() == "MenuFile") ShotOfOpenMenu(a->menu(), "menus-" + code + ".png");
        if (a->menu()->objectName() == "MenuPaint") ShotOfOpenMenu(a->menu(), "menus-" + code + "-paint.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenusInLanguage, ::testing::Values("de", "ja", "zh_TW", "ar"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace lw
