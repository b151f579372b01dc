#pragma once
// The translation layer for Qt texts: _() of a UTF-8 text as a QString.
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

} // namespace lw
