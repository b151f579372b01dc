#include "uRetranslate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>

#include "uCommon.h"
#include "uQtTranslate.h"
#include "uShownNumber.h"
#include "uTranslate.h"

namespace lw {

namespace {

// The separator of a context and its msgid in a compiled catalogue's keys.
constexpr char kContextSeparator = '\x04';
// The context field of a slot's record that holds a composed text as written.
const QString kComposed = QStringLiteral("\x01composed");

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
    } else if (auto* m = qobject_cast<QMenu*>(w)) {
        slot("title", m->title(), [m](const QString& t) { m->setTitle(t); });
    } else if (const int i = w->metaObject()->indexOfProperty("text");
               i >= 0 && w->metaObject()->property(i).isWritable() && !qobject_cast<QComboBox*>(w)) {
        // A drawn caption of the program's own (a window's caption bar).
        slot("text", w->property("text").toString(), [w](const QString& t) { w->setProperty("text", t); });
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

// ---- texts put together from entries

// A text shown whole as an entry of language `from` (in English: a text the program writes).
bool IsWholeEntry(const std::string& shown, const std::string& from) {
    if (AllIds().count(shown)) return true;
    return !IsEnglish(from) && ReverseOf(from).ByShown.count(shown);
}

// The source of one piece of a composed text, if the piece is an entry.
std::optional<TTextSource> PieceSource(const std::string& piece, const std::string& from) {
    if (!IsEnglish(from)) {
        const TReverseCatalogue& r = ReverseOf(from);
        if (auto it = r.ByShown.find(piece); it != r.ByShown.end()) return it->second;
    }
    if (AllIds().count(piece)) return TTextSource{{}, piece, true};
    return std::nullopt;
}

// A piece of a composed text in the current language and as the program wrote it.
struct TPiece {
    QString Shown, Source;
};

// One piece, if it is an entry; a caption's "&&" (a shown "&") as in the entry.
std::optional<TPiece> TranslatePiece(const QString& piece, const std::string& from) {
    if (const auto s = PieceSource(piece.toStdString(), from))
        return TPiece{TranslateSource(QString::fromStdString(s->Context), QString::fromStdString(s->Id)),
                      QString::fromStdString(s->Id)};
    if (piece.contains("&&"))
        if (const auto s = PieceSource(QString(piece).replace("&&", "&").toStdString(), from))
            return TPiece{TranslateSource(QString::fromStdString(s->Context), QString::fromStdString(s->Id)).replace("&", "&&"),
                          QString::fromStdString(s->Id).replace("&", "&&")};
    return std::nullopt;
}

// A word: letters and digits; every other character is a token of its own.
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == '\'' || c == '_';
}

// A token that needs no translation: no letters (numbers, signs, blanks, line breaks), a single
// Latin letter ("2048 x 2048", "w = 0.62", "F5") or the name of a key in a hotkey ("(Shift+V)").
bool IsNeutral(const QString& token) {
    static const QStringList keys = {"Shift", "Ctrl", "Alt", "Space", "Tab", "Esc", "Enter", "PgUp",
                                     "PgDn", "Del", "Home", "End", "MMB", "LMB", "RMB"};
    int letters = 0, latin = 0;
    for (QChar c : token)
        if (c.isLetter()) {
            ++letters;
            if (c.unicode() < 0x80) ++latin;
        }
    return letters == 0 || (letters == 1 && latin == 1) || keys.contains(token);
}

// The entries with placeholders ("RGB(%r, %g, %b)") of a language, as patterns over whole texts.
struct TFormatEntry {
    QRegularExpression Pattern; // over a whole text
    QRegularExpression Piece;   // from where a piece of a text starts
    QString Prefix;             // the words before the first placeholder (empty: whole texts only)
    QStringList Names;          // the placeholders, in the order the patterns capture them
    TTextSource Source;
};

const std::vector<TFormatEntry>& FormatEntries(const std::string& from) {
    static std::map<std::string, std::vector<TFormatEntry>> all;
    auto it = all.find(from);
    if (it != all.end()) return it->second;
    std::vector<TFormatEntry> list;
    // "%1", "%s", "%.2f", "%zu" and the named ones ("%hex", "%value"); "%sfile" is "%s" before a word.
    static const QRegularExpression placeholder(
        "%([0-9]+|value|hex|hsl|hsv|[-+ #0]*[0-9]*(\\.[0-9]+)?(z|l|ll|h)?[a-zA-Z])");
    static const QRegularExpression word("[^\\W\\d_]{2,}", QRegularExpression::UseUnicodePropertiesOption);
    auto add = [&](const std::string& shown, const TTextSource& source) {
        const QString text = QString::fromStdString(shown);
        if (!text.contains(placeholder)) return;
        // Only an entry with words of its own tells a text apart ("%1: %2" would take any).
        if (!QString(text).remove(placeholder).contains(word)) return;
        TFormatEntry e;
        QString pattern;
        qsizetype at = 0;
        for (auto m = placeholder.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch p = m.next();
            if (e.Names.isEmpty()) e.Prefix = text.left(p.capturedStart());
            pattern += QRegularExpression::escape(text.mid(at, p.capturedStart() - at)) + "(.+?)";
            e.Names << p.captured(0);
            at = p.capturedEnd();
        }
        pattern += QRegularExpression::escape(text.mid(at));
        if (!e.Prefix.contains(word)) e.Prefix.clear();
        e.Pattern = QRegularExpression("^" + pattern + "$", QRegularExpression::DotMatchesEverythingOption);
        e.Piece = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
        e.Source = source;
        list.push_back(std::move(e));
    };
    if (IsEnglish(from)) {
        for (const auto& [id, known] : AllIds()) add(id, TTextSource{{}, id, true});
    } else {
        for (const auto& [shown, source] : ReverseOf(from).ByShown) add(shown, source);
    }
    return all.emplace(from, std::move(list)).first->second;
}

// The decimal separator a language writes numbers with.
QChar SeparatorOf(const std::string& code) {
    if (IsEnglish(code)) return '.';
    return QLocale(QString::fromStdString(code)).decimalPoint() == QStringLiteral(",") ? QChar(',') : QChar('.');
}

// A number's decimal separator (between two digits) from one language's into another's.
QString NumbersTo(QString text, QChar from, QChar to) {
    if (from == to) return text;
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == from && text[i - 1].isDigit() && text[i + 1].isDigit()) text[i] = to;
    return text;
}

bool AllDigits(const QString& t) {
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// A format entry with the values a match of it captured, translated and as written.
TPiece FillIn(const TFormatEntry& e, const QRegularExpressionMatch& m, QChar fromSep) {
    TPiece p{TranslateSource(QString::fromStdString(e.Source.Context), QString::fromStdString(e.Source.Id)),
             QString::fromStdString(e.Source.Id)};
    // Each placeholder takes the value its name had (longest names first, so "%hex" is not read as
    // "%h" followed by "ex").
    std::vector<int> order(e.Names.size());
    for (int i = 0; i < int(order.size()); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return e.Names[a].size() > e.Names[b].size(); });
    for (int i : order) {
        const QString value = NumbersTo(m.captured(i + 1), fromSep, '.');
        p.Shown.replace(e.Names[i], NumbersTo(value, '.', ShownDecimalSeparator()));
        p.Source.replace(e.Names[i], value);
    }
    return p;
}

std::optional<TPiece> RetranslateFormatted(const QString& shown, const std::string& from) {
    for (const TFormatEntry& e : FormatEntries(from))
        if (const QRegularExpressionMatch m = e.Pattern.match(shown); m.hasMatch()) return FillIn(e, m, SeparatorOf(from));
    return std::nullopt;
}

// A text put together from entries, numbers and signs ("Settle paint (V)", "Viscosity: 0.2",
// "Snap Down" CR "Shift paint layers ..."), each entry re-translated where it stands, and the
// text as the program wrote it; nothing when a word of it is no entry (a name the user gave, a
// path) or no entry is in it at all.
std::optional<TPiece> RetranslateComposed(const QString& shown, const std::string& from) {
    if (auto formatted = RetranslateFormatted(shown, from)) return formatted;
    QStringList tokens;
    std::map<qsizetype, int> tokenAt; // start of each token (and the text's end) -> its index
    for (qsizetype i = 0; i < shown.size();) {
        qsizetype j = i + 1;
        if (IsWordChar(shown[i]))
            while (j < shown.size() && IsWordChar(shown[j])) ++j;
        tokenAt[i] = int(tokens.size());
        tokens << shown.mid(i, j - i);
        i = j;
    }
    tokenAt[shown.size()] = int(tokens.size());
    const std::vector<TFormatEntry>& formats = FormatEntries(from);
    // Numbers as the new language writes them; as the program wrote them in the source.
    const QChar fromSep = SeparatorOf(from), toSep = ShownDecimalSeparator();
    qsizetype pos = 0;
    constexpr int kLongestPiece = 64;      // tokens
    constexpr qsizetype kLongestEntry = 400; // characters
    TPiece out;
    bool any = false;
    for (int k = 0; k < tokens.size();) {
        // The longest entry that starts here.
        int taken = 0;
        TPiece piece;
        QString span;
        for (int n = 1; n <= kLongestPiece && k + n <= tokens.size(); ++n) {
            span += tokens[k + n - 1];
            if (span.size() > kLongestEntry) break;
            if (const auto translated = TranslatePiece(span, from)) {
                piece = *translated;
                taken = n;
            }
        }
        // An entry with placeholders that starts here, when it reaches further.
        for (const TFormatEntry& e : formats) {
            if (e.Prefix.isEmpty() || !QStringView(shown).mid(pos).startsWith(e.Prefix)) continue;
            const QRegularExpressionMatch m =
                e.Piece.match(shown, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) continue;
            const auto end = tokenAt.find(m.capturedEnd());
            if (end == tokenAt.end() || end->second - k <= taken) continue;
            piece = FillIn(e, m, fromSep);
            taken = end->second - k;
        }
        const int advance = taken ? taken : 1;
        if (taken) {
            out.Shown += piece.Shown;
            out.Source += piece.Source;
            any = true;
        } else if (tokens[k] == QString(fromSep) && k > 0 && k + 1 < tokens.size() && AllDigits(tokens[k - 1]) &&
                   AllDigits(tokens[k + 1])) {
            out.Shown += toSep;
            out.Source += '.';
        } else if (IsNeutral(tokens[k])) {
            out.Shown += tokens[k];
            out.Source += tokens[k];
        } else {
            return std::nullopt;
        }
        for (int t = k; t < k + advance; ++t) pos += tokens[t].size();
        k += advance;
    }
    if (!any) return std::nullopt;
    return out;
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

QString RetranslatedSlot(QObject* owner, const char* slot, const QString& current, const std::string& from) {
    if (!owner || current.isEmpty()) return current;
    const QByteArray key = SlotKey(slot);
    QStringList rec = owner->property(key.constData()).toStringList(); // context, source, last set
    // A text put together from entries keeps the text as the program wrote it: the next change
    // starts from there (a translation can stand for two entries, "Layer" and "Layers").
    if (rec.size() == 3 && rec[2] == current && rec[0] == kComposed)
        if (const auto composed = RetranslateComposed(rec[1], "en_US")) {
            owner->setProperty(key.constData(), QStringList{kComposed, rec[1], composed->Shown});
            return composed->Shown;
        }
    if (rec.size() != 3 || rec[2] != current || rec[0] == kComposed) {
        const std::string shown = current.toStdString();
        // A text put together from entries is re-translated piece by piece.
        if (!IsWholeEntry(shown, from))
            if (const auto composed = RetranslateComposed(current, from)) {
                owner->setProperty(key.constData(), QStringList{kComposed, composed->Source, composed->Shown});
                return composed->Shown;
            }
        const TTextSource s = SourceOfShown(shown, from);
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
