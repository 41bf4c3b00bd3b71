#pragma once

#include <string>
#include <string_view>

// Where the optional picture of a catalogue line is looked for.
namespace gw {

// The picture folder under the working directory at start-up. The pieces are joined as they
// are: a root directory "/" gives "//Items/".
std::string ImageFolderFor(std::string_view workingDirectory);

// The picture file of a catalogue line: the folder, the line's text unchanged, ".bmp".
std::string PicturePath(std::string_view imageFolder, std::string_view lineText);

}  // namespace gw
