// Writes the desktop files the install puts under the prefix, from the same definition the program's
// per-user registration uses: OUTDIR/applications/<app id>.desktop and
// OUTDIR/mime/packages/<artwork type>.xml.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "uFileAssociation.h"

namespace {

bool Write(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "gen-desktop-files: cannot write %s\n", file.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    using namespace lw;
    const std::filesystem::path out = argv[1];
    const TFileAssociationPaths paths = FileAssociationPaths(kArtworkProgId);
    // Installed, the program is on the PATH: the entry names it without a folder.
    const bool ok =
        Write(out / "applications" / paths.DesktopEntry.filename(), DesktopEntryText("lumiwash %F", paths.MimeType)) &&
        Write(out / "mime" / "packages" / paths.MimePackage.filename(),
              MimePackageText(paths.MimeType, kArtworkDescription, kArtworkExtension, kArtworkIconName));
    return ok ? 0 : 1;
}
