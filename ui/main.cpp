#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "ui/dialogs.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application title names the program; the window has a caption of its own, and the
    // display name is left unset because some platforms append it to every caption.
    QApplication::setApplicationName(gw::kApplicationTitle);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    gw::QtDialogs dialogs;
    gw::TMainForm form(dialogs);
    form.show();
    return app.exec();
}
