/*
 * Builds the heading and entry line texts by plain concatenation, with the name placed between
 * fixed markers.
 */
#include "document/line_forms.h"

namespace gw {

namespace {
std::string Heading(char sign, std::string_view name) {
    std::string text;
    // 33 is the fixed part: the semicolon, two runs of 15 signs and the two spaces.
    text.reserve(name.size() + 33);
    text += ';';
    text.append(15, sign);
    text += ' ';
    text += name;
    text += ' ';
    text.append(15, sign);
    return text;
}
}  // namespace

std::string GroupLineText(std::string_view name) { return Heading('=', name); }
std::string SubgroupLineText(std::string_view name) { return Heading('-', name); }

std::string EntryLineText(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '[';
    text += name;
    text += ']';
    return text;
}

}  // namespace gw
