#pragma once
// The help window: a small stay-on-top tool window with the hot-key reference in the user's language
// (the program folder's "Doc/Hotkeys <Language>.htm", English when that one is missing), scaled so
// that 450 pixels of the page fill the window's width, and two buttons: "Support" (the support page)
// and "Guide" (the user guide, fetched once into the per-user data folder and opened with the
// desktop's viewer; its menu fetches it again or opens the online version).
//
// Created on first use and kept until exit; closing only hides it. Its placement is kept in the
// main configuration file, section "FormHelp".
//
// Main thread only.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QMenu;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace lw {

class TIniFile;

struct TFormHelpHost {
    std::function<void()> WindowClosed;                      // the App Menu's help button goes up
    std::function<void(const std::string& Address)> OpenURL; // the desktop's browser
    std::function<void(const std::string& File)> OpenFile;   // the desktop's viewer
};

class TFormHelp : public QDialog {
    Q_OBJECT
public:
    explicit TFormHelp(QWidget* Parent = nullptr);

    TFormHelpHost Host;
    // Where "Doc/" lies (the program folder unless a test sets another).
    std::filesystem::path ProgramFolder;
    // Where the user guide is kept (the per-user data folder).
    std::filesystem::path GuideFolder;

    void ShowHelp(int UILanguage);
    // Reloads the page for a new language when the window has been shown.
    void UpdateTranslation(int UILanguage);
    bool LoadFile(int UILanguage);
    void OpenUserGuide(int UILanguage);
    // The guide's local copy deleted and fetched again.
    void UpdateUserGuide(int UILanguage);

    // "Hotkeys <Language>.htm"; "LumiwashUserGuide<suffix>.pdf".
    static std::string HotkeyPageName(int UILanguage);
    static std::string UserGuideName(int UILanguage);
    std::string UserGuideURL(int UILanguage) const;
    std::filesystem::path UserGuideFile(int UILanguage) const;

    // The page shown last (empty: none) and the zoom applied to it.
    const std::filesystem::path& LoadedPage() const { return FLoadedPage; }
    double Zoom() const { return FZoom; }
    bool DocumentDisplayed() const { return FDocumentDisplayed; }

    void RestoreFromStorage(const TIniFile& Ini);
    void SaveToStorage(TIniFile& Ini) const;
    void UpdateTexts();

    QWidget* Panel1 = nullptr;
    QToolButton* Button_Support = nullptr;
    QToolButton* Button_UserGuide = nullptr;
    QMenu* PM_User_Guide = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;

protected:
    void showEvent(QShowEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void closeEvent(QCloseEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;

private:
    void FitToWidth();
    QAction* FActionUpdate = nullptr;
    QAction* FActionOnline = nullptr;
    int FLanguage = 0;
    bool FDocumentLoaded = false;
    bool FDocumentDisplayed = false;
    double FZoom = 1.0;
    double FBaseFontPt = 0;
    std::filesystem::path FLoadedPage;
};

} // namespace lw
