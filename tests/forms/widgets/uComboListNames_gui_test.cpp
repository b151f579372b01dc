// A combo box's list of choices reads by the combo box's name: its accessible name, else the caption
// of the label that names it, else its tool tip, else "Choices"; a name changed later reaches the
// list when the combo box takes the focus or its list opens.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "QtTestApp.h"
#include "uComboListNames.h"

namespace lw {
namespace {

QString ListName(QComboBox* c) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c->view());
    return list ? list->text(QAccessible::Name) : QString();
}

TEST(ComboListNames, TheListReadsByTheComboBoxsName) {
    test::QtApp();
    TComboListNames::Install();
    QAccessible::setActive(true);
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    const struct {
        const char* Accessible;
        const char* Label;
        const char* Tip;
        const char* Expected;
    } cases[] = {
        {"Grey scale mode", "Ignored:", "", "Grey scale mode"},
        {"", "&Stylus API:", "", "Stylus API"},
        {"", "", "Ridge mode", "Ridge mode"},
        {"", "", "<b>rich</b>", "Choices"},
        {"", "", "", "Choices"},
    };
    std::vector<QComboBox*> combos;
    for (const auto& c : cases) {
        auto* combo = new QComboBox;
        combo->addItems({"One", "Two"});
        combo->setAccessibleName(c.Accessible);
        combo->setToolTip(c.Tip);
        if (*c.Label) {
            auto* label = new QLabel(c.Label);
            label->setBuddy(combo);
            l->addWidget(label);
        }
        l->addWidget(combo);
        combos.push_back(combo);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    for (size_t i = 0; i < combos.size(); ++i)
        EXPECT_EQ(ListName(combos[i]).toStdString(), cases[i].Expected) << i;

    // Renamed (another language): the focus brings the new name, and so does the opened list.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 20000));
    combos[4]->setFocus(Qt::TabFocusReason); // the window gave its first combo box the focus
    ASSERT_TRUE(QTest::qWaitFor([&] { return combos[4]->hasFocus(); }, 5000));
    combos[0]->setAccessibleName("Graustufenmodus");
    combos[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combos[0]->hasFocus(); }, 5000));
    EXPECT_EQ(ListName(combos[0]), "Graustufenmodus");
    combos[2]->setToolTip("Kammmodus");
    combos[2]->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combos[2]->view()->isVisible(); }, 5000));
    EXPECT_EQ(ListName(combos[2]), "Kammmodus");
    combos[2]->hidePopup();
}

} // namespace
} // namespace lw
