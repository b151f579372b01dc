// Every text the panels show passes through the translation layer and is marked for the template:
// under a made-up language whose every catalogue text starts with a marker, the settings window
// with all its pages, the settling timer and the main window show no caption, title, tab, hint or
// accessible name without it. A text that fails was either never marked (so xgettext leaves it out
// of the template and it stays English in every language) or shown without _()/Tr().
// In German, the same walk finds no text of the program's own catalogue left in English, no factory
// name (presets, pans, papers, numbered layers) shown as stored, and no value with a decimal point.
#include "MainWindowFixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PseudoCatalogue.h"
#include "TestSupport.h"
#include "uColorPalette.h"
#include "uCommon.h"
#include "uExPanel.h"
#include "uFactoryNames.h"
#include "uFormHUDSettlePaint.h"
#include "uFormHUDSettlePaintBinding.h"
#include "uFormSettings.h"
#include "uFormSettingsBinding.h"
#include "uFormSettingsStorages.h"
#include "uFrPaperMat.h"
#include "uProfileSets.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {
namespace {

// The control panel, the settling timer and the main window in one language, and a walk over every
// text they show; each derived fixture says which texts are wrong in its language.
class TShownTexts : public TMainWindowFixture {
protected:
    // Chooses the language; a reason skips the test.
    virtual std::string UseTheLanguage() = 0;
    virtual void Check(const QObject* o, const char* what, const QString& text) = 0;

    void SetUp() override {
        Saved = LocaleFolder();
        if (const std::string why = UseTheLanguage(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(CatalogueUsable());
        TMainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The whole control panel as the program makes it: its storages and the preset frames.
        const std::filesystem::path config = test::TempHome() / "texts-marked" / "Config";
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        Sets = std::make_unique<TProfileSets>(Settings);
        ProfileSets = Sets.get();
        Sets->Init(config, std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Default");
        Panel = std::make_unique<TFormSettings>(&Settings);
        Panel->SettingsFileExistedAtStart = false;
        Storages = BindSettingsWindowStorages(*Panel, Settings, config);
        Panel->AttachPresetFrames(*Sets);
        BindSettingsWindow(*Form, *Panel, *Sim);
        ASSERT_TRUE(Panel->Init());
        Overlay = std::make_unique<TFormHUDSettlePaint>();
        Binding = BindSettleOverlay(*Form, *Panel, *Sim, *Overlay);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    void TearDown() override {
        Binding.reset();
        Overlay.reset();
        Panel.reset();
        Storages.reset();
        ProfileSets = nullptr;
        Sets.reset();
        TMainWindowFixture::TearDown();
        if (!Saved.empty()) SetLocaleFolder(Saved);
        UseLanguage("en_US");
    }

    static std::string Path(const QObject* o) {
        std::string p;
        for (; o; o = o->parent())
            if (!o->objectName().isEmpty()) p = o->objectName().toStdString() + (p.empty() ? "" : "/" + p);
        return p;
    }
    // Every shown text of the widget and its children.
    void Walk(const QWidget* root) {
        QList<const QObject*> all{root};
        for (const QObject* o : root->findChildren<const QObject*>()) all.push_back(o);
        for (const QObject* o : all) {
            if (auto* a = qobject_cast<const QAction*>(o)) {
                if (!a->isSeparator()) Check(a, "action", a->text());
                Check(a, "action hint", a->toolTip() == QString(a->text()).remove('&') ? QString() : a->toolTip());
                continue;
            }
            auto* w = qobject_cast<const QWidget*>(o);
            if (!w) continue;
            // The tab bars' scroll arrows are Qt's own, in Qt's catalogue.
            if (w->objectName() == "ScrollLeftButton" || w->objectName() == "ScrollRightButton") continue;
            Check(w, "hint", QTextDocumentFragment::fromHtml(w->toolTip()).toPlainText());
            Check(w, "name", w->accessibleName());
            if (auto* l = qobject_cast<const QLabel*>(w))
                Check(l, "text", QTextDocumentFragment::fromHtml(l->text()).toPlainText());
            else if (auto* b = qobject_cast<const QAbstractButton*>(w))
                Check(b, "text", b->text());
            else if (auto* g = qobject_cast<const QGroupBox*>(w))
                Check(g, "title", g->title());
            else if (auto* e = qobject_cast<const TExPanel*>(w))
                Check(e, "caption", e->Caption());
            // The languages are offered by their own names, the same in every language.
            else if (auto* c = qobject_cast<const QComboBox*>(w);
                     c && (WalkPresets || c->objectName() != "CBProfile") && c->objectName() != "ComboBoxEx_UI_Language")
                for (int i = 0; i < c->count(); ++i)
                    Check(c, "item", c->itemText(i));
            else if (auto* tree = qobject_cast<const QTreeWidget*>(w); tree && WalkPresets)
                for (int i = 0; i < tree->topLevelItemCount(); ++i)
                    for (int col = 0; col < tree->columnCount(); ++col)
                        Check(tree, "row", tree->topLevelItem(i)->text(col));
            else if (auto* e = qobject_cast<const QLineEdit*>(w))
                Check(e, "value", e->text());
            else if (auto* m = qobject_cast<const QMenu*>(w))
                Check(m, "title", m->title());
            else if (auto* t = qobject_cast<const QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i) {
                    Check(t, "tab", t->tabText(i));
                    Check(t, "tab hint", t->tabToolTip(i));
                }
        }
    }
    void WalkAll() {
        // The rolled-up sections hold controls too.
        for (TExPanel* e : Panel->findChildren<TExPanel*>())
            e->SetRolledUp(false);
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        Walk(Panel.get());
        Walk(Overlay.get());
        Walk(Form.get());
    }
    std::string Report() const {
        std::string r;
        for (const auto& [where, texts] : Unmarked)
            for (const std::string& t : texts) r += where + ": \"" + t + "\"\n";
        return r;
    }

    // The presets' and layers' names: the user's own in the made-up language, where only the
    // factory's are translated.
    bool WalkPresets = false;
    std::filesystem::path Folder, Saved;
    TScriptedPrompter Prompter;
    TScopedPrompter PrompterScope{Prompter};
    std::unique_ptr<TProfileSets> Sets;
    std::shared_ptr<void> Storages;
    std::unique_ptr<TFormSettings> Panel;
    std::unique_ptr<TFormHUDSettlePaint> Overlay;
    std::shared_ptr<void> Binding;
    std::map<std::string, std::set<std::string>> Unmarked;
    int Seen = 0;
};

class TextsMarked : public TShownTexts {
protected:
    std::string UseTheLanguage() override {
        std::string error;
        Folder = test::PseudoLocaleFolder(&error);
        if (Folder.empty()) return "no gettext tools: " + error;
        SetLocaleFolder(Folder);
        EXPECT_TRUE(UseLanguage(test::kPseudoLanguage));
        return {};
    }
    void Check(const QObject* o, const char* what, const QString& text) override {
        ++Seen;
        const std::string t = text.toStdString();
        if (std::string(what) == "value") return; // numbers and names typed by the user
        if (!Left.empty()) {
            if (t.find(test::kPseudoMark) != std::string::npos || Left.count(t))
                Unmarked[Path(o) + " " + what + " (left over)"].insert(t);
            return;
        }
        if (!test::IsPseudoTranslated(t)) Unmarked[Path(o) + " " + what].insert(t);
    }
    // After a change of language: the German texts that are no English text of the program.
    std::set<std::string> Left;
};

// German from the shipped catalogue: a shown text that is one of the catalogue's English texts with
// a German translation of its own is English left over; a factory name shown as stored was not
// passed through ShownName; a number with a decimal point was formatted for a file, not the user.
class GermanTexts : public TShownTexts {
protected:
    std::string UseTheLanguage() override {
        if (!UseLanguage("de") || !CatalogueUsable()) {
            ADD_FAILURE() << "no German catalogue at " << CataloguePath("de");
            return "no German catalogue";
        }
        TCatalogueEntries entries;
        std::string error;
        EXPECT_TRUE(ReadCatalogue(CataloguePath("de"), &entries, &error)) << error;
        for (auto& [id, str] : entries) {
            if (id.empty()) continue;
            // A text with a context: the catalogue's key is the context, EOT, the text.
            const size_t eot = id.find('\004');
            German[eot == std::string::npos ? id : id.substr(eot + 1)] = str;
            GermanWords.insert(str);
        }
        WalkPresets = true;
        EXPECT_FALSE(German.empty());
        return {};
    }
    void Check(const QObject* o, const char* what, const QString& text) override {
        ++Seen;
        const std::string t = text.toStdString();
        if (t.empty()) return;
        // A value alone ("0.50", "2.0x") or after its name ("Degree = 0.50", "Alpha: 0.5").
        static const QRegularExpression pointNumber("^[-+]?\\d+\\.\\d+\\D{0,3}$|[=:] *[-+]?\\d+\\.\\d+");
        const auto it = German.find(t);
        if (it != German.end() && it->second != t && !GermanWords.count(t))
            Unmarked[Path(o) + " " + what + " (English)"].insert(t);
        else if (IsFactoryName(t) && ShownName(t) != t)
            Unmarked[Path(o) + " " + what + " (factory name)"].insert(t);
        else if (pointNumber.match(text.trimmed()).hasMatch())
            Unmarked[Path(o) + " " + what + " (number)"].insert(t);
    }
    std::map<std::string, std::string> German;
    std::set<std::string> GermanWords;
};

TEST_F(TextsMarked, EveryPanelTextComesFromTheCatalogue) {
    WalkAll();
    EXPECT_GT(Seen, 1000);
    EXPECT_TRUE(Unmarked.empty()) << Unmarked.size() << " places show unmarked texts:\n" << Report();
}

TEST_F(GermanTexts, NoEnglishLeftAndFactoryNamesTranslated) {
    WalkAll();
    EXPECT_GT(Seen, 1000);
    EXPECT_TRUE(Unmarked.empty()) << Unmarked.size() << " places show English or stored texts in German:\n"
                                  << Report();
}

// The language changes at run time, from the made-up one to German and on to English: every window
// translates from the language it shows, so none keeps a marked or a German text.
TEST_F(TextsMarked, ALanguageChangeAtRunTimeReachesEveryWindow) {
    TCatalogueEntries entries;
    std::string error;
    ASSERT_TRUE(ReadCatalogue(CataloguePath("de"), &entries, &error)) << error;
    std::set<std::string> english;
    for (const auto& [id, str] : entries) {
        const size_t eot = id.find('\004');
        english.insert(eot == std::string::npos ? id : id.substr(eot + 1));
    }
    auto* label = Panel->findChild<QLabel*>("Label_UI_Language");
    auto* combo = Panel->findChild<QComboBox*>("ComboBoxEx_UI_Language");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("\u00bbLanguage"));

    Panel->SetUILanguage(uiGerman);
    const auto german = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "Language"; });
    ASSERT_NE(german, entries.end());
    EXPECT_EQ(label->text().toStdString(), german->second);
    EXPECT_EQ(combo->currentIndex(), int(uiGerman));
    Panel->SetUILanguage(uiEnglish);
    EXPECT_EQ(label->text(), "Language");
    EXPECT_EQ(combo->currentIndex(), int(uiEnglish));
    for (const auto& [id, str] : entries)
        if (!id.empty() && !english.count(str)) Left.insert(str);
    ASSERT_FALSE(Left.empty());
    WalkAll();
    EXPECT_GT(Seen, 1000);
    EXPECT_TRUE(Unmarked.empty()) << Unmarked.size() << " places keep a text of another language:\n" << Report();
}

// "Pan" is both a view tool and a paint pan: the template holds one entry for each context, so a
// language can tell them apart; the two places show their own entry.
TEST_F(TextsMarked, PanHasOneEntryForEachMeaning) {
    std::ifstream in(Folder / "lumiwash.pot");
    const std::string pot(std::istreambuf_iterator<char>(in), {});
    for (const char* context : {"view tool", "paint pan"})
        EXPECT_NE(pot.find(std::string("msgctxt \"") + context + "\"\nmsgid \"Pan\"\n"), std::string::npos) << context;
    int entries = 0;
    for (size_t at = pot.find("\nmsgid \"Pan\"\n"); at != std::string::npos; at = pot.find("\nmsgid \"Pan\"\n", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2) << "a \"Pan\" without context";
    auto* tool = Panel->findChild<QAbstractButton*>("Button_View_Pan");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->text(), QString::fromUtf8("\u00bbPan"));
    // A pan of the colour panel, as a screen reader reads the selected one.
    TmbColorPalette* pans = nullptr;
    for (auto* p : Panel->findChildren<TmbColorPalette*>())
        if (p->Count() > 0 && !pans) pans = p;
    ASSERT_NE(pans, nullptr);
    pans->SetSelectedCell(0);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(pans);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->text(QAccessible::Value).startsWith(QString::fromUtf8("\u00bbPan 1: #"))) << a->text(QAccessible::Value).toStdString();
}

} // namespace
} // namespace lw
