/*
 * Implements SingleLineValidator. validate first cuts the insertion at its first CR or LF. It then
 * removes characters just before the cursor until the input holds at most maxCharacters_ code
 * points, and it always answers Acceptable with the edited input.
 */
#include "ui/text/single_line_validator.h"

#include <algorithm>

namespace gw {

namespace {

qsizetype FirstBreak(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n') return i;
    return -1;
}

// A valid surrogate pair counts as one character, and a lone surrogate also counts as one.
qsizetype CodePoints(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return count;
}

}  // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    qsizetype cursor = std::clamp<qsizetype>(position, 0, input.size());
    if (const qsizetype cut = FirstBreak(input); cut >= 0) {
        // The inserted text ends at the cursor: drop it from its first break on.
        const qsizetype end = cursor > cut ? cursor : input.size();
        input.remove(cut, end - cut);
        cursor = cut;
    }
    if (maxCharacters_ >= 0) {
        // Too long: drop characters of the insertion, right before the cursor.
        qsizetype excess = CodePoints(input) - maxCharacters_;
        while (excess > 0 && cursor > 0) {
            // A surrogate pair before the cursor is removed whole, since it is one character.
            const qsizetype units = cursor >= 2 && input[cursor - 1].isLowSurrogate() &&
                                            input[cursor - 2].isHighSurrogate()
                                        ? 2
                                        : 1;
            input.remove(cursor - units, units);
            cursor -= units;
            --excess;
        }
    }
    position = static_cast<int>(cursor);
    return Acceptable;
}

}  // namespace gw
