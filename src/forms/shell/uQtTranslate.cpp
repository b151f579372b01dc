#include "uQtTranslate.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace lw {

void UseQtLanguage(const std::string& code) {
    static std::unique_ptr<QTranslator> translator;
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    const QLocale locale(QString::fromStdString(code));
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;
    auto t = std::make_unique<QTranslator>();
    // Qt's own texts (standard buttons, file dialogs, key names) come from Qt's catalogues; where
    // they are not installed those texts stay English.
    if (!t->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(t.get());
    translator = std::move(t);
}

} // namespace lw
