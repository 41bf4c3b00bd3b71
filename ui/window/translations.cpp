/*
 * Installs Qt's Chinese qtbase catalogue, read from Qt's own translations folder, as a translator
 * owned by the application.
 */
#include "ui/window/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace gw {

bool InstallQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleted here so that it does not stay behind as an unused child of app.
        delete translator;
        return false;
    }
    return true;
}

}  // namespace gw
