#pragma once

class QCoreApplication;

namespace gw {

// Loads Qt's own texts in Chinese (file dialogs, standard buttons, context menus), so they read
// like the rest of the window whatever the user's locale. The program's own texts are not
// translated and stay as written. False when Qt's translations are not installed; those texts
// then stay English.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace gw
