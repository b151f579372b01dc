/*
 * Makes the desktop open the artwork type with this program by writing per-user files and then
 * asking the desktop's tools to read them again. RegisterFileAssociation drives the rest: the
 * paths and the MIME type come from the program identifier, the text builders only return strings,
 * and WriteOrRaise puts those on disk. The order matters, because the databases are rebuilt from
 * the files written before. A failed write raises, while a tool that cannot be run is passed over.
 */
#include "uFileAssociation.h"

#include <cctype>
#include <cstdlib>

#include "uErrors.h"
#include "uIniFile.h"
#include "uIniFileIO.h"
#include "uLibLoading.h"

namespace lw {

namespace {

std::filesystem::path XdgDir(const char* var, const char* fallback) {
    const char* v = std::getenv(var);
    // A relative or empty value is ignored, as the XDG rules ask, and the default under the home
    // folder is used.
    if (v && *v == '/') return v;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / fallback;
}

// Each character is looked at once, so the & of a new entity is not escaped again; an apostrophe
// can stay because the attributes here stand in double quotes.
std::string XmlEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// A desktop-entry string value: backslash and line breaks escaped.
std::string EntryValue(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\')
            r += "\\\\";
        else if (c == '\n')
            r += "\\n";
        else if (c == '\r')
            r += "\\r";
        else
            r += c;
    }
    return r;
}

void WriteOrRaise(const std::filesystem::path& p, const std::string& text) {
    std::error_code ec;
    // The result is not tested here: when the folder could not be made, the write below fails and
    // raises.
    std::filesystem::create_directories(p.parent_path(), ec);
    std::string err;
    if (!WriteFileAtomically(p, text, &err)) throw ELumiwash("Cannot write " + p.string() + ": " + err);
}

void RunQuietly(const std::vector<std::string>& commandLine) {
    try {
        RunAndWait(commandLine);
    } catch (const std::exception&) {
        // The tool is not installed: the desktop picks the files up at its next scan.
    }
}

} // namespace

TFileAssociationPaths FileAssociationPaths(const std::string& ProgId) {
    TFileAssociationPaths p;
    auto data = XdgDir("XDG_DATA_HOME", ".local/share");
    p.MimePackage = data / "mime" / "packages" / (ProgId + ".xml");
    p.DesktopEntry = data / "applications" / (std::string(kDesktopAppId) + ".desktop");
    p.MimeAppsList = XdgDir("XDG_CONFIG_HOME", ".config") / "mimeapps.list";
    std::string t;
    // "Lumiwash.ArtworkFile" gives application/x-lumiwash-artworkfile, while the package's file
    // name above keeps the identifier's own case.
    for (char c : ProgId)
        t += c == '.' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    p.MimeType = "application/x-" + t;
    return p;
}

std::string DesktopExecLine(const std::filesystem::path& ExePath) {
    std::string quoted = "\"";
    for (char c : ExePath.string()) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw ELumiwash("The program path cannot be used in a desktop entry: " + ExePath.string());
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A single % would start a field code, like the %F added below.
        if (c == '%') {
            quoted += "%%";
            continue;
        }
        quoted += c;
    }
    quoted += "\" %F";
    // A reader of the entry undoes the string escapes first and the quoting second, so they are
    // applied the other way round: a $ in the path is \$ after the loop and \\$ in the file.
    return EntryValue(quoted);
}

std::string MimePackageText(const std::string& MimeType, const std::string& Description,
                            const std::string& Extension, const std::string& IconName) {
    // "qaw" and ".qaw" both give the glob "*.qaw".
    const std::string ext = Extension.empty() || Extension[0] != '.' ? "." + Extension : Extension;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           XmlEscape(MimeType) + "\">\n    <comment>" + XmlEscape(Description) + "</comment>\n    <icon name=\"" +
           XmlEscape(IconName) + "\"/>\n    <glob pattern=\"*" + XmlEscape(ext) +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string DesktopEntryText(const std::string& ExecValue, const std::string& MimeType) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lumiwash\n"
           "GenericName=Watercolour Painting\n"
           "Comment=Paint with watercolour, ink and oil on simulated paper\n"
           "Keywords=paint;watercolor;watercolour;ink;oil;brush;tablet;\n"
           "Exec=" +
           ExecValue + "\nIcon=" + kProgramIconName + "\nMimeType=" + MimeType +
           ";\n"
           "Terminal=false\n"
           "StartupNotify=true\n"
           "Categories=Graphics;2DGraphics;RasterGraphics;\n";
}

void RegisterFileAssociation(const std::string& Extension, const std::string& ProgId,
                             const std::string& Description, const std::filesystem::path& ExePath,
                             int IconIndex) {
    auto paths = FileAssociationPaths(ProgId);
    // Built before anything is written, so a path that cannot be used raises with the desktop's
    // files untouched.
    const std::string exec = DesktopExecLine(ExePath);
    WriteOrRaise(paths.MimePackage, MimePackageText(paths.MimeType, Description, Extension,
                                                    IconIndex == 1 ? kArtworkIconName : kProgramIconName));
    WriteOrRaise(paths.DesktopEntry, DesktopEntryText(exec, paths.MimeType));

    TIniFile apps(paths.MimeAppsList);
    // The list also holds the user's defaults for other types; going on after a failed read could
    // write it back without them.
    if (apps.LoadFailed()) throw ELumiwash("Cannot read " + paths.MimeAppsList.string());
    apps.WriteString("Default Applications", paths.MimeType, paths.DesktopEntry.filename().string());
    if (!apps.UpdateFile())
        throw ELumiwash("Cannot write " + paths.MimeAppsList.string() + ": " + apps.LastError());

    // This tool wants the mime folder itself, the parent of packages, hence two levels up from the
    // file.
    RunQuietly({"update-mime-database", paths.MimePackage.parent_path().parent_path().string()});
    RunQuietly({"update-desktop-database", paths.DesktopEntry.parent_path().string()});
}

} // namespace lw
