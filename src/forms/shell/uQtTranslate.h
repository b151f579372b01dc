#pragma once
// The translation layer for Qt texts: _() of a UTF-8 text as a QString, and the language of Qt's own
// texts.
#include <QString>

#include <string>

#include "uTranslate.h"

namespace lw {

inline QString Tr(const char* text) {
    return QString::fromUtf8(_(text));
}

inline QString Tr(const std::string& text) {
    return QString::fromStdString(_(text));
}

// A text with its context (C_()).
inline QString CTr(const char* context, const char* text) {
    return QString::fromUtf8(C_(context, text));
}

// Qt's own texts (standard buttons and dialogs, key names in shortcuts) in the language of the code
// ("de", "zh_TW", ...), and the layout direction that goes with it (right to left for Arabic).
// English, or a language whose Qt catalogue is not installed, leaves them English.
void UseQtLanguage(const std::string& code);

} // namespace lw
