/*
 * Turns an errno value into message text that can sit inside a sentence.
 */
#include "document/editor_error.h"

#include <cstring>

namespace gw {

std::string SystemErrorText(int errorNumber) {
    std::string text = std::strerror(errorNumber);
    // Trims repeatedly, so a text ending in ". \n" loses all three.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace gw
