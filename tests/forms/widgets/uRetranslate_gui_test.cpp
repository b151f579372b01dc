// Re-translation of a widget tree from any language to any other and back: texts written in English
// or already translated, a text the program sets anew between changes, values and names left alone,
// combo items, tabs and actions; and the registry of translated windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

#include "QtTestApp.h"
#include "uCommon.h"
#include "uQtTranslate.h"
#include "uRetranslate.h"
#include "uSCFormBase.h"
#include "uShownNumber.h"
#include "uTranslate.h"

namespace lw {
namespace {

class Retranslate : public ::testing::Test {
protected:
    void SetUp() override {
        test::QtApp();
        UseLanguage("en_US");
    }
    void TearDown() override { UseLanguage("en_US"); }
    // Switches the catalogue and re-translates the tree from the language it was in.
    void Switch(QWidget& root, const char* code) {
        const std::string from = CurrentLanguage();
        UseLanguage(code);
        RetranslateTree(&root, from);
    }
};

TEST_F(Retranslate, ATreeGoesFromAnyLanguageToAnyOtherAndBack) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* english = new QLabel("Layers", &root);         // written in English
    auto* value = new QLabel("0.50", &root);             // a value: no entry
    auto* name = new QPushButton("My brush", &root);     // a name the user gave
    auto* save = new QPushButton("Save", &root);
    save->setToolTip("Copy to clipboard");
    save->setAccessibleName("Save");
    auto* combo = new QComboBox(&root);
    combo->addItems({"None", "Dot", "Low"});
    combo->setCurrentIndex(2);
    auto* tabs = new QTabWidget(&root);
    tabs->addTab(new QWidget, "Brush");
    auto* action = new QAction("Plasticity", &root);
    root.addAction(action);
    for (QWidget* w : {static_cast<QWidget*>(english), static_cast<QWidget*>(value), static_cast<QWidget*>(name),
                       static_cast<QWidget*>(save), static_cast<QWidget*>(combo), static_cast<QWidget*>(tabs)})
        layout->addWidget(w);
    TSCFormBase::TranslateComponent(&root); // made in English: nothing changes, the sources are kept

    Switch(root, "de");
    // Made while German is on: written translated.
    auto* translated = new QLabel(Tr("Plasticity"), &root);
    EXPECT_EQ(english->text(), Tr("Layers"));
    EXPECT_EQ(english->text(), QString::fromUtf8("Ebenen"));
    EXPECT_EQ(save->text(), Tr("Save"));
    EXPECT_EQ(save->toolTip(), Tr("Copy to clipboard"));
    EXPECT_EQ(save->accessibleName(), Tr("Save"));
    EXPECT_EQ(combo->itemText(0), Tr("None"));
    EXPECT_EQ(combo->currentIndex(), 2) << "the selection stays";
    EXPECT_EQ(tabs->tabText(0), Tr("Brush"));
    EXPECT_EQ(action->text(), Tr("Plasticity"));
    EXPECT_EQ(value->text(), "0.50");
    EXPECT_EQ(name->text(), "My brush");

    Switch(root, "fr");
    EXPECT_EQ(english->text(), Tr("Layers"));
    EXPECT_EQ(translated->text(), Tr("Plasticity")) << "traced back through the German catalogue";
    EXPECT_EQ(translated->text(), QString::fromUtf8("Plasticité"));
    EXPECT_EQ(combo->itemText(2), Tr("Low"));
    // The program sets a text anew while French is on: the next change starts from it.
    value->setText(Tr("Dot"));
    english->setText(Tr("Brush"));

    Switch(root, "ja");
    Switch(root, "en_US");
    EXPECT_EQ(english->text(), "Brush");
    EXPECT_EQ(value->text(), "Dot");
    EXPECT_EQ(translated->text(), "Plasticity");
    EXPECT_EQ(save->text(), "Save");
    EXPECT_EQ(save->toolTip(), "Copy to clipboard");
    EXPECT_EQ(combo->itemText(0), "None");
    EXPECT_EQ(combo->itemText(1), "Dot");
    EXPECT_EQ(tabs->tabText(0), "Brush");
    EXPECT_EQ(action->text(), "Plasticity");
    EXPECT_EQ(name->text(), "My brush");
    // The same language again changes nothing.
    Switch(root, "en_US");
    EXPECT_EQ(english->text(), "Brush");
}

// Texts put together from entries, numbers and signs go from language to language piece by piece;
// a text with a word of its own stays as it is.
TEST_F(Retranslate, ComposedTextsAreRetranslatedPieceByPiece) {
    struct TCase {
        const char* Name;
        std::function<QString()> Compose; // in the current language
        bool Translated;
    };
    const TCase cases[] = {
        {"entry and value", [] { return Tr("Layers") + ": " + ShownNumber(0.5, 2); }, true},
        {"title and line", [] { return Tr("Brush") + "\r" + Tr("Layers") + " (F5)"; }, true},
        {"placeholders",
         [] { return QString::fromUtf8(_("RGB(%r, %g, %b)")).replace("%r", "1").replace("%g", "2").replace("%b", "3"); },
         true},
        {"placeholders inside",
         [] {
             return QString::asprintf((std::string(_("Dimensions")) + ": %d x %d").c_str(), 2048, 2048) + "\n" +
                    QString::asprintf(_("Click or drop%sfile here to load"), "\n");
         },
         true},
        {"a name of the user's", [] { return Tr("Layers") + " Margarethe"; }, false},
        {"a path", [] { return QString("/home/ann/Brush/Layers"); }, false},
    };
    for (const TCase& c : cases) {
        QLabel label;
        UseLanguage("en_US");
        const QString english = c.Compose();
        label.setText(english);
        for (const char* code : {"de", "fr", "ja", "en_US"}) {
            Switch(label, code);
            EXPECT_EQ(label.text(), c.Translated ? c.Compose() : english) << c.Name << " in " << code;
        }
    }
    // The numbers too: German writes "0,50".
    UseLanguage("de");
    EXPECT_NE(Tr("Layers") + ": " + ShownNumber(0.5, 2), "Layers: 0.50");
}

TEST_F(Retranslate, SourcesAreTracedBackThroughTheLanguageTheyAreShownIn) {
    struct TCase {
        const char* Shown;
        const char* From;
        const char* Id;
        bool Known;
    };
    const TCase cases[] = {
        {"Ebenen", "de", "Layers", true},
        {"Layers", "de", "Layers", true},     // English left in a German window: a text of the program
        {"Ebenen", "en_US", "Ebenen", true},  // in English every text is its own source
        {"Ebenen", "fr", "Ebenen", false},    // not French, not a text of the program
        {"12.5 %", "de", "12.5 %", false},
    };
    for (const TCase& c : cases) {
        const TTextSource s = SourceOfShown(c.Shown, c.From);
        EXPECT_EQ(s.Id, c.Id) << c.Shown << " in " << c.From;
        EXPECT_EQ(s.Known, c.Known) << c.Shown << " in " << c.From;
    }
}

TEST_F(Retranslate, StyledWindowsJoinTheRegistryAndLeaveItWhenDestroyed) {
    auto window = std::make_unique<TSCFormBase>();
    QWidget* w = window.get();
    auto has = [w] {
        for (QWidget* r : TTranslatedWindows::Windows())
            if (r == w) return true;
        return false;
    };
    EXPECT_TRUE(has());
    window.reset();
    EXPECT_FALSE(has());
}

} // namespace
} // namespace lw
