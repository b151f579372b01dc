#pragma once
// Registers the artwork file type with the desktop for the current user (no administrator rights):
// a shared-mime-info type for the extension and a .desktop entry that opens it with the program,
// under $XDG_DATA_HOME (default ~/.local/share), and the type's default application in
// $XDG_CONFIG_HOME/mimeapps.list.
#include <filesystem>
#include <string>

namespace lw {

struct TFileAssociationPaths {
    std::filesystem::path MimePackage;  // .../mime/packages/<ProgId>.xml
    std::filesystem::path DesktopEntry; // .../applications/<ProgId>.desktop
    std::filesystem::path MimeAppsList; // $XDG_CONFIG_HOME/mimeapps.list
    std::string MimeType;               // application/x-<progid>
};

// Where the association for a program identifier is written.
TFileAssociationPaths FileAssociationPaths(const std::string& ProgId);

// The desktop-entry Exec value that starts ExePath with the opened file: the path always in double
// quotes, with the characters the desktop-entry rules reserve escaped. Raises ELumiwash for a path
// that cannot be written there (a line break or another control character).
std::string DesktopExecLine(const std::filesystem::path& ExePath);

// Writes the MIME type (glob "*" + Extension), the desktop entry and the default-application line,
// then refreshes the desktop databases when their tools are installed. Icon index 1 names the
// artwork-file icon. Raises ELumiwash when a file cannot be written.
void RegisterFileAssociation(const std::string& Extension, const std::string& ProgId,
                             const std::string& Description, const std::filesystem::path& ExePath,
                             int IconIndex);

} // namespace lw
