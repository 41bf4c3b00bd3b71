#pragma once

#include <QValidator>

namespace gw {

// Keeps a single-line field single-line: of a pasted, dropped or committed text only what comes
// before its first CR or LF goes in. With a limit, the field takes at most that many characters
// (code points) and cuts an insertion that would pass it, as a field with a maximum length does;
// unlike QLineEdit::setMaxLength, text the program sets is never cut, since Qt validates only
// the user's changes.
//
// The field never holds a line break (the program's texts show a CR or LF byte as its escape),
// so the first break of a changed text belongs to the insertion, which ends at the cursor.
class SingleLineValidator : public QValidator {
public:
    explicit SingleLineValidator(QObject* parent, int maxCharacters = -1)
        : QValidator(parent), maxCharacters_(maxCharacters) {}

    State validate(QString& input, int& position) const override;

private:
    int maxCharacters_;
};

}  // namespace gw
