/*
 * Builds the help window and runs its two jobs, showing the hot-key page and fetching the user
 * guide. ShowHelp and UpdateTranslation store the language, and the buttons read it when clicked.
 * LoadFile picks the page and FitToWidth sizes its text, but fitting waits until the first show
 * event has been followed by a pass of the event loop. The guide is looked up on disk first and
 * downloaded only when absent, then handed to the host. The host's callbacks may be empty, so they
 * are tested before use.
 */
#include "uFormHelp.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

#include "uCommon.h"
#include "uConsole.h"
#include "uDialogTransferWindow.h"
#include "uIniFile.h"
#include "uLibLoading.h"
#include "uOnlineConfig.h"
#include "uPrompter.h"
#include "uQtTranslate.h"
#include "uSettingsPersistence.h"
#include "uTranslate.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "FormHelp";

// Both SaveToStorage and RestoreFromStorage must build their key names through this function, or a
// stored placement would not be found again.
std::string Key(const char* Name) {
    return ScramblePropertyName(Name);
}

} // namespace

TFormHelp::TFormHelp(QWidget* Parent) : QDialog(Parent) {
    setObjectName("FormHelp");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(300, 300);
    resize(422, 492);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(6, 6, 6, 6);
    Button_Support = new QToolButton(Panel1);
    Button_Support->setObjectName("Button_Support");
    Button_UserGuide = new QToolButton(Panel1);
    Button_UserGuide->setObjectName("Button_UserGuide");
    // With this mode a click on the button itself opens the guide, and only the arrow beside it
    // opens the menu.
    Button_UserGuide->setPopupMode(QToolButton::MenuButtonPopup);
    PM_User_Guide = new QMenu(this);
    PM_User_Guide->setObjectName("PM_User_Guide");
    FActionUpdate = PM_User_Guide->addAction(QString());
    FActionUpdate->setObjectName("MI_Guide_Update");
    FActionOnline = PM_User_Guide->addAction(QString());
    FActionOnline->setObjectName("MI_Guide_Online");
    Button_UserGuide->setMenu(PM_User_Guide);
    h->addWidget(Button_Support);
    h->addWidget(Button_UserGuide);
    h->addStretch(1);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName("WebBrowser1");
    // The browser must not follow links itself; anchorClicked is still emitted and the handler
    // below decides what happens.
    WebBrowser1->setOpenLinks(false);
    v->addWidget(Panel1);
    v->addWidget(WebBrowser1, 1);
    // pointSizeF() is -1 for a font given in pixels, so 9 points stand in. The size is taken once,
    // before any zoom, so that repeated fitting starts from the same base and does not multiply
    // up.
    FBaseFontPt = WebBrowser1->font().pointSizeF() > 0 ? WebBrowser1->font().pointSizeF() : 9.0;
    GuideFolder = GetUserDataFolderPath();
    // The member has the same name as the function and hides it here, hence the full
    // qualification.
    ProgramFolder = ::lw::ProgramFolder();

    connect(Button_Support, &QToolButton::clicked, this, [this] {
        if (!OnlineConfig().Support.empty() && Host.OpenURL) Host.OpenURL(OnlineConfig().Support);
    });
    // The language is read at the click, so these handlers follow a later UpdateTranslation
    // without being connected again.
    connect(Button_UserGuide, &QToolButton::clicked, this, [this] { OpenUserGuide(FLanguage); });
    connect(FActionUpdate, &QAction::triggered, this, [this] { UpdateUserGuide(FLanguage); });
    connect(FActionOnline, &QAction::triggered, this, [this] {
        const std::string url = UserGuideURL(FLanguage);
        if (url.empty())
            ShowMessageBox(TMsgKind::mkInformation, _("Help"), _("The user guide is not available."), {mrOk});
        else if (Host.OpenURL)
            Host.OpenURL(url);
    });
    // Links of the page: web addresses open in the browser, anchors scroll the page.
    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == "http" || url.scheme() == "https") {
            if (Host.OpenURL) Host.OpenURL(url.toString().toStdString());
        } else if (url.hasFragment() && (url.isRelative() || url.isLocalFile())) {
            // A link such as "#edit" is relative and has a fragment, so the page scrolls to
            // "edit". A link with another scheme and no fragment does nothing.
            WebBrowser1->scrollToAnchor(url.fragment());
        }
    });
    UpdateTexts();
}

void TFormHelp::UpdateTexts() {
    setWindowTitle(Tr("Help"));
    setAccessibleName(Tr("Help"));
    Button_Support->setText(Tr("Support"));
    Button_Support->setToolTip(Tr("Visit Online Support Page"));
    Button_Support->setAccessibleName(Tr("Visit Online Support Page"));
    Button_Support->setEnabled(!OnlineConfig().Support.empty());
    Button_UserGuide->setText(Tr("Guide"));
    Button_UserGuide->setToolTip(Tr("Quick User Guide"));
    Button_UserGuide->setAccessibleName(Tr("Quick User Guide"));
    FActionUpdate->setText(Tr("Update"));
    FActionOnline->setText(Tr("Open online version"));
    PM_User_Guide->setAccessibleName(Tr("Quick User Guide"));
    WebBrowser1->setAccessibleName(Tr("Keyboard shortcuts"));
}

// The language number is the index into the table, so the order of the words must match the
// language constants. For example 2 gives "Hotkeys Japanese.htm", while -1 or 12 falls outside the
// table and gives the English name.
std::string TFormHelp::HotkeyPageName(int UILanguage) {
    static const char* const words[] = {"English",  "Chinese", "Japanese", "French",  "Spanish",    "Finnish",
                                        "Croatian", "Korean",  "German",   "Italian", "Portuguese", "Arabic"};
    const char* word = UILanguage >= 0 && UILanguage < int(std::size(words)) ? words[UILanguage] : "English";
    return std::string("Hotkeys ") + word + ".htm";
}

// Names both the local copy and the file on the server, so a changed suffix affects both places.
// Languages other than Chinese and Finnish share the name without a suffix.
std::string TFormHelp::UserGuideName(int UILanguage) {
    const char* suffix = UILanguage == uiChinese ? "-zh_CN" : UILanguage == uiFinnish ? "-fi" : "";
    return std::string("LumiwashUserGuide") + suffix + ".pdf";
}

// An empty result means that no host is configured, and callers then report the guide as
// unavailable. Trailing slashes are cut first, so a host ending in "//" still gets a single slash
// before "doc".
std::string TFormHelp::UserGuideURL(int UILanguage) const {
    std::string host = OnlineConfig().DocHost;
    if (host.empty()) return {};
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/doc/" + UserGuideName(UILanguage);
}

fs::path TFormHelp::UserGuideFile(int UILanguage) const {
    return GuideFolder / UserGuideName(UILanguage);
}

// Returns false, with a console line, when neither the language's page nor the English one exists;
// the page loaded before then stays. The error_code form of exists() reports a failed lookup as
// false instead of throwing.
bool TFormHelp::LoadFile(int UILanguage) {
    fs::path page = ProgramFolder / "Doc" / HotkeyPageName(UILanguage);
    std::error_code ec;
    if (!fs::exists(page, ec)) page = ProgramFolder / "Doc" / HotkeyPageName(uiEnglish);
    if (!fs::exists(page, ec)) {
        if (Console) Console->Display(page.string() + " not found", 1);
        return false;
    }
    WebBrowser1->setSource(QUrl::fromLocalFile(QString::fromStdString(page.string())));
    FLoadedPage = page;
    FDocumentLoaded = true;
    FitToWidth();
    return true;
}

// The result of LoadFile is not looked at: the window comes up even without a page, so the buttons
// stay reachable.
void TFormHelp::ShowHelp(int UILanguage) {
    FLanguage = UILanguage;
    LoadFile(UILanguage);
    show();
    raise();
    activateWindow();
}

// The language is stored even when the window has not been shown yet; the page itself is then left
// to ShowHelp.
void TFormHelp::UpdateTranslation(int UILanguage) {
    FLanguage = UILanguage;
    UpdateTexts();
    if (FDocumentDisplayed) LoadFile(UILanguage);
}

void TFormHelp::OpenUserGuide(int UILanguage) {
    const fs::path local = UserGuideFile(UILanguage);
    std::error_code ec;
    if (!fs::exists(local, ec)) {
        const std::string url = UserGuideURL(UILanguage);
        if (url.empty()) {
            ShowMessageBox(TMsgKind::mkInformation, _("Help"), _("The user guide is not available."), {mrOk});
            return;
        }
        // The target folder has to exist before the download writes into it.
        fs::create_directories(local.parent_path(), ec);
        TDialogTransferWindow window(this, Tr("Quick User Guide"));
        DownloadFileWithProgress(url, local, window);
    }
    // The file's presence is the test of success: after a download that left no file, nothing is
    // opened.
    if (fs::exists(local, ec) && Host.OpenFile) Host.OpenFile(local.string());
}

// Removing the copy makes the existence test in OpenUserGuide fail, which forces a download. If
// the removal fails, the old copy is still there and is opened.
void TFormHelp::UpdateUserGuide(int UILanguage) {
    std::error_code ec;
    fs::remove(UserGuideFile(UILanguage), ec);
    OpenUserGuide(UILanguage);
}

// 450 pixels of the page fill the window's width: the page's text sizes follow the base font.
void TFormHelp::FitToWidth() {
    // Before the first layout the width is not final, so the early calls from resizeEvent and
    // LoadFile leave the font alone.
    if (!FDocumentDisplayed) return;
    // A width of 900 gives a zoom of 2, which turns a 9 point base into 18 points; the initial 422
    // gives about 0.94.
    FZoom = std::max(0.25, double(width()) / 450.0);
    QFont f = WebBrowser1->font();
    f.setPointSizeF(FBaseFontPt * FZoom);
    WebBrowser1->document()->setDefaultFont(f);
}

void TFormHelp::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Once laid out, fitting starts.
    QTimer::singleShot(0, this, [this] {
        // From here on resizing refits the text, and UpdateTranslation reloads the page.
        FDocumentDisplayed = true;
        FitToWidth();
    });
}

void TFormHelp::resizeEvent(QResizeEvent* E) {
    QDialog::resizeEvent(E);
    FitToWidth();
}

void TFormHelp::closeEvent(QCloseEvent* E) {
    QDialog::closeEvent(E);
    if (Host.WindowClosed) Host.WindowClosed();
}

void TFormHelp::keyPressEvent(QKeyEvent* E) {
    if (E->key() == Qt::Key_Escape) {
        // Going through close() sends a close event, so the host hears of Escape just as it does
        // of the title bar's button.
        close();
        return;
    }
    QDialog::keyPressEvent(E);
}

void TFormHelp::SaveToStorage(TIniFile& Ini) const {
    const QRect g = geometry();
    Ini.WriteInteger(kSection, Key("Left"), g.x());
    Ini.WriteInteger(kSection, Key("Top"), g.y());
    Ini.WriteInteger(kSection, Key("Width"), g.width());
    Ini.WriteInteger(kSection, Key("Height"), g.height());
}

void TFormHelp::RestoreFromStorage(const TIniFile& Ini) {
    // Without the section the size and position set at construction stay.
    if (!Ini.SectionExists(kSection)) return;
    // The default lies far off any screen, so a missing coordinate fails the screen test below and
    // the window is not moved.
    const int x = Ini.ReadInteger(kSection, Key("Left"), -100000),
              y = Ini.ReadInteger(kSection, Key("Top"), -100000);
    const int w = Ini.ReadInteger(kSection, Key("Width"), 0), h = Ini.ReadInteger(kSection, Key("Height"), 0);
    // Width and height are taken only as a pair; a missing value reads as 0 and fails the minimum.
    if (w >= minimumWidth() && w <= 8000 && h >= minimumHeight() && h <= 8000) resize(w, h);
    // A strip 30 pixels high at the window's top must touch a screen, so that there is something
    // to drag. It uses the width just restored, so the resize comes first. With one screen 1920
    // wide, a stored x of 2500 misses it and is ignored.
    const QRect stored(x, y, width(), 30);
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(stored)) {
            move(x, y);
            break;
        }
}

} // namespace lw
