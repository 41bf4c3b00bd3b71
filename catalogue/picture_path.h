#pragma once

#include <string>
#include <string_view>
#include <vector>

// Where the optional picture of a catalogue line is looked for.
namespace gw {

// The picture folder under the working directory at start-up. The pieces are joined as they
// are: a root directory "/" gives "//Items/".
std::string ImageFolderFor(std::string_view workingDirectory);

// The picture file of a catalogue line: the folder, the line's text unchanged, ".bmp".
std::string PicturePath(std::string_view imageFolder, std::string_view lineText);

// The folder of the editor's own files in a data folder: dataFolder + "/grabwell-editor/".
std::string EditorDataFolder(std::string_view dataFolder);

// The folders a picture is looked for in, in this order, each once: imageFolder first (Items/
// under the working directory at start-up), then "Items/" beside openFile (the file the
// document belongs to; none while it belongs to none), then "grabwell-editor/Items/" in each
// of dataFolders, in their order (the user's own data folder first, then the system's).
std::vector<std::string> PictureFolders(std::string_view imageFolder, std::string_view openFile,
                                        const std::vector<std::string>& dataFolders);

}  // namespace gw
