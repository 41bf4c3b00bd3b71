#pragma once

#include <stdexcept>
#include <string>

namespace gw {

// A failure that ends the running command. what() is the text the error box shows, exactly as
// the user reads it (the box adds the closing period itself).
class EditorError : public std::runtime_error {
public:
    explicit EditorError(const std::string& message) : std::runtime_error(message) {}
};

// The operating system's description of an error number, without trailing blanks, line breaks
// and periods, so that it can stand inside a sentence.
std::string SystemErrorText(int errorNumber);

}  // namespace gw
