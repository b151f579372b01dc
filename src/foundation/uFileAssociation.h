#pragma once
// Registers the artwork file type with the desktop for the current user (no administrator rights):
// a shared-mime-info type for the extension and a .desktop entry that opens it with the program,
// under $XDG_DATA_HOME (default ~/.local/share), and the type's default application in
// $XDG_CONFIG_HOME/mimeapps.list.
#include <filesystem>
#include <string>

namespace lw {

// The one definition of the program's desktop identity, shared by the per-user registration below and
// the files the install puts under the prefix (tools/gen-desktop-files.cpp).
inline constexpr const char* kDesktopAppId = "org.lumiwash.Lumiwash"; // desktop entry and AppStream id
inline constexpr const char* kArtworkExtension = ".qaw";
inline constexpr const char* kArtworkProgId = "Lumiwash.ArtworkFile";
inline constexpr const char* kArtworkDescription = "Lumiwash Artwork File";
inline constexpr const char* kProgramIconName = "lumiwash";         // hicolor apps/
inline constexpr const char* kArtworkIconName = "lumiwash-artwork"; // hicolor mimetypes/

struct TFileAssociationPaths {
    std::filesystem::path MimePackage;  // .../mime/packages/<ProgId>.xml
    std::filesystem::path DesktopEntry; // .../applications/<kDesktopAppId>.desktop
    std::filesystem::path MimeAppsList; // $XDG_CONFIG_HOME/mimeapps.list
    std::string MimeType;               // application/x-<progid>
};

// Where the association for a program identifier is written. The desktop entry has the installed
// entry's name, so a per-user registration stands in for it instead of adding a second menu entry.
TFileAssociationPaths FileAssociationPaths(const std::string& ProgId);

// The shared-mime-info package for one type: its comment, icon and the glob "*" + Extension.
std::string MimePackageText(const std::string& MimeType, const std::string& Description,
                            const std::string& Extension, const std::string& IconName);
// The program's desktop entry; ExecValue is the Exec= value as written (e.g. DesktopExecLine).
std::string DesktopEntryText(const std::string& ExecValue, const std::string& MimeType);

// The desktop-entry Exec value that starts ExePath with the opened files (%F): the path always in
// double quotes, with the characters the desktop-entry rules reserve escaped. Raises ELumiwash for a path
// that cannot be written there (a line break or another control character).
std::string DesktopExecLine(const std::filesystem::path& ExePath);

// Writes the MIME type (glob "*" + Extension), the desktop entry and the default-application line,
// then refreshes the desktop databases when their tools are installed. Icon index 1 names the
// artwork-file icon. Raises ELumiwash when a file cannot be written.
void RegisterFileAssociation(const std::string& Extension, const std::string& ProgId,
                             const std::string& Description, const std::filesystem::path& ExePath,
                             int IconIndex);

} // namespace lw
