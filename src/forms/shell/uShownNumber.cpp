#include "uShownNumber.h"

#include <QLocale>

#include <algorithm>
#include <string>

#include "uTranslate.h"

namespace lw {

QChar ShownDecimalSeparator() {
    // Asked once per language: the separator of the language's main locale where that is a comma
    // (German, French, ...); a point everywhere else, the digits staying the Latin ones.
    static std::string asked;
    static QChar separator = '.';
    if (asked != CurrentLanguage()) {
        asked = CurrentLanguage();
        const QString point = QLocale(QString::fromStdString(asked)).decimalPoint();
        separator = point == QStringLiteral(",") ? QChar(',') : QChar('.');
    }
    return separator;
}

QString ShownNumber(double v, int decimals) {
    QString t = QString::number(v, 'f', std::clamp(decimals, 0, 15));
    if (t.startsWith('-') && t.count('0') + t.count('.') == t.size() - 1) t.remove(0, 1);
    const QChar sep = ShownDecimalSeparator();
    if (sep != '.') t.replace('.', sep);
    return t;
}

QString ShownNumbersIn(QString text) {
    const QChar sep = ShownDecimalSeparator();
    if (sep == '.') return text;
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && text[i - 1].isDigit() && text[i + 1].isDigit()) text[i] = sep;
    return text;
}

} // namespace lw
