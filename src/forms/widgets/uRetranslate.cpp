#include "uRetranslate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "uCommon.h"
#include "uQtTranslate.h"
#include "uSCFormBase.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The separator of a context and its msgid in a compiled catalogue's keys.
constexpr char kContextSeparator = '\x04';

struct TReverseCatalogue {
    std::unordered_map<std::string, TTextSource> ByShown;
};

std::map<std::string, TReverseCatalogue>& ReverseCatalogues() {
    static std::map<std::string, TReverseCatalogue> m;
    return m;
}

const TReverseCatalogue& ReverseOf(const std::string& code) {
    auto& all = ReverseCatalogues();
    auto it = all.find(code);
    if (it != all.end()) return it->second;
    TReverseCatalogue r;
    TCatalogueEntries entries;
    std::string error;
    if (ReadCatalogue(CataloguePath(code), &entries, &error)) {
        for (const auto& [key, text] : entries) {
            if (key.empty()) continue; // the header
            TTextSource s;
            s.Known = true;
            const size_t sep = key.find(kContextSeparator);
            if (sep == std::string::npos) {
                s.Id = key;
            } else {
                s.Context = key.substr(0, sep);
                s.Id = key.substr(sep + 1);
            }
            // The first entry wins: two sources with one translation are rare, and the catalogue's
            // order is stable.
            if (!text.empty()) r.ByShown.emplace(text, s);
        }
    }
    return all.emplace(code, std::move(r)).first->second;
}

// The msgids (without context) of every catalogue there is: the texts the program writes. A
// catalogue holds only the texts it translates, so the union stands for the template.
const std::unordered_map<std::string, bool>& AllIds() {
    static std::unordered_map<std::string, bool> ids;
    static bool read = false;
    if (read) return ids;
    read = true;
    for (int i = 1; i < kUILanguageCount; ++i) {
        TCatalogueEntries entries;
        std::string error;
        if (!ReadCatalogue(CataloguePath(LanguageIndexToCode(i)), &entries, &error)) continue;
        for (const auto& [key, text] : entries)
            if (!key.empty() && key.find(kContextSeparator) == std::string::npos) ids.emplace(key, true);
    }
    return ids;
}

bool IsEnglish(const std::string& code) {
    return code.empty() || code == "en_US" || code == "en" || code.rfind("en_", 0) == 0;
}

QString TranslateSource(const QString& context, const QString& id) {
    if (id.isEmpty()) return id;
    const std::string i = id.toStdString();
    if (context.isEmpty()) return Tr(i);
    const std::string c = context.toStdString();
    return QString::fromUtf8(C_(c.c_str(), i.c_str()));
}

QByteArray SlotKey(const char* slot) {
    return QByteArray("lwTr_") + slot;
}

// Texts of one widget, by kind.
void RetranslateWidget(QWidget* w, const std::string& from) {
    auto slot = [&](const char* name, const QString& current, auto set) {
        if (current.isEmpty()) return;
        const QString next = RetranslatedSlot(w, name, current, from);
        if (next != current) set(next);
    };
    slot("toolTip", w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
    slot("statusTip", w->statusTip(), [w](const QString& t) { w->setStatusTip(t); });
    slot("accessibleName", w->accessibleName(), [w](const QString& t) { w->setAccessibleName(t); });
    slot("accessibleDescription", w->accessibleDescription(),
         [w](const QString& t) { w->setAccessibleDescription(t); });
    if (w->isWindow()) slot("windowTitle", w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
    if (auto* l = qobject_cast<QLabel*>(w)) {
        slot("text", l->text(), [l](const QString& t) { l->setText(t); });
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        slot("text", b->text(), [b](const QString& t) { b->setText(t); });
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        slot("title", g->title(), [g](const QString& t) { g->setTitle(t); });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        slot("placeholderText", e->placeholderText(), [e](const QString& t) { e->setPlaceholderText(t); });
    } else if (auto* c = qobject_cast<TCaptionLabel*>(w)) {
        slot("text", c->Text(), [c](const QString& t) { c->SetText(t); });
    } else if (auto* m = qobject_cast<QMenu*>(w)) {
        slot("title", m->title(), [m](const QString& t) { m->setTitle(t); });
    }
    if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
        for (int i = 0; i < c->count(); ++i) {
            const QByteArray name = "item" + QByteArray::number(i);
            slot(name.constData(), c->itemText(i), [c, i](const QString& t) { c->setItemText(i, t); });
        }
    }
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < t->count(); ++i) {
            const QByteArray a = "tab" + QByteArray::number(i), b = "tabToolTip" + QByteArray::number(i);
            slot(a.constData(), t->tabText(i), [t, i](const QString& s) { t->setTabText(i, s); });
            slot(b.constData(), t->tabToolTip(i), [t, i](const QString& s) { t->setTabToolTip(i, s); });
        }
    } else if (auto* t = qobject_cast<QTabBar*>(w); t && !qobject_cast<QTabWidget*>(w->parentWidget())) {
        for (int i = 0; i < t->count(); ++i) {
            const QByteArray a = "tab" + QByteArray::number(i), b = "tabToolTip" + QByteArray::number(i);
            slot(a.constData(), t->tabText(i), [t, i](const QString& s) { t->setTabText(i, s); });
            slot(b.constData(), t->tabToolTip(i), [t, i](const QString& s) { t->setTabToolTip(i, s); });
        }
    }
    for (QAction* a : w->actions()) {
        if (a->isSeparator()) continue;
        auto act = [&](const char* name, const QString& current, auto set) {
            if (current.isEmpty()) return;
            const QString next = RetranslatedSlot(a, name, current, from);
            if (next != current) set(next);
        };
        // An action's tool tip defaults to its text: only one set apart is its own.
        const bool ownTip = a->toolTip() != QString(a->text()).remove('&');
        act("text", a->text(), [a](const QString& t) { a->setText(t); });
        if (ownTip) act("toolTip", a->toolTip(), [a](const QString& t) { a->setToolTip(t); });
        act("statusTip", a->statusTip(), [a](const QString& t) { a->setStatusTip(t); });
    }
}

std::vector<QPointer<QWidget>>& Registry() {
    static std::vector<QPointer<QWidget>> r;
    return r;
}

} // namespace

TTextSource SourceOfShown(const std::string& shown, const std::string& from) {
    TTextSource s;
    s.Id = shown;
    if (shown.empty()) return s;
    // English is what the program writes: every text is its own source.
    if (IsEnglish(from)) {
        s.Known = true;
        return s;
    }
    // A translation of the language first (one that happens to equal another English text is
    // still that translation), then an English text the language left untranslated.
    const TReverseCatalogue& r = ReverseOf(from);
    if (auto it = r.ByShown.find(shown); it != r.ByShown.end()) return it->second;
    s.Known = AllIds().count(shown) > 0;
    return s;
}

void ForgetShownSources() {
    ReverseCatalogues().clear();
}

QString RetranslatedSlot(QObject* owner, const char* slot, const QString& current, const std::string& from) {
    if (!owner || current.isEmpty()) return current;
    const QByteArray key = SlotKey(slot);
    QStringList rec = owner->property(key.constData()).toStringList(); // context, source, last set
    if (rec.size() != 3 || rec[2] != current) {
        const TTextSource s = SourceOfShown(current.toStdString(), from);
        if (!s.Known) {
            // No entry: a value or a name. Nothing to translate, and nothing kept.
            owner->setProperty(key.constData(), QVariant());
            return current;
        }
        rec = {QString::fromStdString(s.Context), QString::fromStdString(s.Id), current};
    }
    const QString next = TranslateSource(rec[0], rec[1]);
    rec[2] = next;
    owner->setProperty(key.constData(), rec);
    return next;
}

void RememberSlotSource(QObject* owner, const char* slot, const std::string& source, const QString& shown) {
    if (!owner || source.empty()) return;
    owner->setProperty(SlotKey(slot).constData(), QStringList{QString(), QString::fromStdString(source), shown});
}

void RetranslateTree(QWidget* root, const std::string& from) {
    if (!root) return;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all)
        RetranslateWidget(w, from);
}

void TTranslatedWindows::Add(QWidget* window) {
    if (!window) return;
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), window) == r.end()) r.emplace_back(window);
}

void TTranslatedWindows::Remove(QWidget* window) {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(), [window](const QPointer<QWidget>& p) { return !p || p == window; }),
            r.end());
}

std::vector<QWidget*> TTranslatedWindows::Windows() {
    std::vector<QWidget*> out;
    for (const QPointer<QWidget>& p : Registry())
        if (p) out.push_back(p.data());
    return out;
}

void TTranslatedWindows::RetranslateAll(const std::string& from) {
    for (QWidget* w : Windows())
        RetranslateTree(w, from);
}

} // namespace lw
