#include "ui/text/start_text.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace gw {

namespace {

QString TextOf(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
    return {};
}

class StartTextSelector : public QObject {
public:
    explicit StartTextSelector(QWidget* field) : QObject(field), start_(TextOf(field)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        auto* field = static_cast<QWidget*>(watched);
        if (TextOf(field) != start_) return false;
        // After the event that gave the focus: a mouse press would put the cursor where it
        // was pressed and take the selection away.
        QTimer::singleShot(0, field, [field] {
            if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
            if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) plain->selectAll();
        });
        return false;
    }

private:
    const QString start_;
};

}  // namespace

void SelectStartTextOnFocus(QWidget* field) {
    field->installEventFilter(new StartTextSelector(field));
}

}  // namespace gw
