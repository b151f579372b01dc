/*
 * Shows the system report, the credit and legal texts and live readings of the stylus, gravity
 * sensor and game controller. ShowSystemInfo builds the window, lets a callback equip it with its
 * host functions, calls Init and then runs it or just sends the report. The first showing takes
 * over the stylus's packet handler and attaches the sensor and joystick feeds, and Unhook gives
 * them back on closing or destruction. Host and feed functions may be empty and are tested before
 * use. While hooked, the window passes stylus packets on to the handler it replaced.
 */
#include "uDialogSystemInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTabletEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "uCommon.h"
#include "uConsole.h"
#include "uFormUtils.h"
#include "uFrJoystickIndicator.h"
#include "uInput.h"
#include "uOnlineConfig.h"
#include "uQtTranslate.h"
#include "uTranslate.h"
#include "uWin8API.h"

namespace lw {

// One set of feeds for the whole program. A missing function means that the device is not offered.
TSystemInfoFeeds SystemInfoFeeds;
// Called after construction and before Init, the moment to set Host and Stylus, since the
// arguments of Init already read Stylus.
std::function<void(TDialogSystemInfo&)> OnSystemInfoCreated;
std::function<int(TDialogSystemInfo&)> SystemInfoRunModal;

namespace {

constexpr const char* kProduct = "Lumiwash x64";
// Counted after the lines starting with an at sign have been left out, see UserViewLines.
constexpr int kUserViewLines = 15;

// The libraries the program ships with or loads, each under its own licence.
const char* const kCredits =
    "Lumiwash is built with these open-source libraries:\n"
    "\n"
    "Qt 6 (LGPL 3)\n"
    "libepoxy (MIT)\n"
    "zlib (zlib licence)\n"
    "libzip (BSD 3-clause)\n"
    "libpng (libpng licence)\n"
    "libjpeg-turbo (IJG, BSD 3-clause)\n"
    "libtiff (libtiff licence)\n"
    "libwebp (BSD 3-clause)\n"
    "PCRE2 (BSD 3-clause)\n"
    "GLM (MIT)\n"
    "GNU gettext runtime (LGPL 2.1)\n"
    "cpp-httplib (MIT)\n"
    "libcurl (curl licence)\n"
    "SDL2 (zlib licence)\n"
    "FFmpeg libraries (LGPL 2.1)\n"
    "\n"
    "Exported TIFF, PSD and WEBP pictures go through ImageMagick (ImageMagick licence), when it is "
    "installed.";

// The Product marks stay in the text through translation and are filled in by showEvent, so
// translators must keep them exactly as written.
const char* const kLegalTemplate = N_(
    "<Product>\n"
    "\n"
    "Copyright (c) the <Product> developers.\n"
    "\n"
    "<Product> is provided \"as is\", without warranty of any kind. The authors are not liable for any "
    "damage arising from its use.\n"
    "\n"
    "The open-source libraries <Product> uses are listed on the Credits page, each under its own licence.");

const char* const kSponsors =
    N_("Thank you to everyone who sends a system report or a benchmark score: they help this app run "
       "well on more machines.");

// A bar shows no number itself, because a Reading label beside it does that for most devices.
// SetFraction scales to the bar's own maximum, so a Max other than 100 works there without further
// change.
QProgressBar* Bar(QWidget* Parent, const char* Name, const QString& A11y, int Max = 100) {
    auto* b = new QProgressBar(Parent);
    b->setObjectName(Name);
    b->setRange(0, Max);
    b->setValue(0);
    b->setTextVisible(false);
    b->setFixedHeight(12);
    b->setAccessibleName(A11y);
    return b;
}

QLabel* Reading(QWidget* Parent, const char* Name, const QString& A11y, const QString& Text = "0") {
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    l->setAccessibleName(A11y);
    // The minimum width keeps the column steady while the number changes between one and three
    // digits.
    l->setMinimumWidth(34);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A finite value clamped into [Lo, Hi]; NaN and infinities become Def.
double Clean(double V, double Lo, double Hi, double Def = 0.0) {
    // Finiteness is tested first because std::clamp hands NaN back unchanged, and turning NaN into
    // an int, as the callers do next, is undefined.
    return std::isfinite(V) ? std::clamp(V, Lo, Hi) : Def;
}

// Takes a fraction from 0 to 1, so 0.75 on a bar of 100 sets 75. Values outside are held at the
// ends, and NaN or an infinity empties the bar.
void SetFraction(QProgressBar* B, double F) {
    B->setValue(static_cast<int>(std::nearbyint(B->maximum() * Clean(F, 0.0, 1.0))));
}

// Shows the low 32 bits as eight digits, so 255 gives 000000FF. Two numbers that differ only in
// their upper half look the same.
QString Hex8(uint64_t V) {
    return QString::asprintf("%08llX", static_cast<unsigned long long>(V & 0xFFFFFFFFull));
}

} // namespace

std::string GetProgramVersionString() {
    return std::string(kProduct) + " (v." + BuildDateText() + ")";
}

std::string NotAvailableIfEmpty(const std::string& Text) {
    return Text.empty() ? std::string(_("not available")) : Text;
}

// Makes the short view of the report. Lines starting with an at sign are dropped and do not use up
// the limit: of 20 lines with 3 such marks, the first 15 of the other 17 are kept. Empty lines
// stay and count.
std::vector<std::string> UserViewLines(const std::vector<std::string>& Report) {
    std::vector<std::string> out;
    for (const std::string& l : Report) {
        if (out.size() >= static_cast<size_t>(kUserViewLines)) break;
        // The test for an empty line comes first, since l[0] needs a character to look at.
        if (!l.empty() && l[0] == '@') continue;
        out.push_back(l);
    }
    return out;
}

// ---- creation

TDialogSystemInfo::TDialogSystemInfo(QWidget* Owner) : TSCFormBase(Owner) {
    // Builds the window without touching a device. Host and Stylus are set after construction, so
    // the signal handlers look at Host when they run, and taking over the devices is left to
    // showEvent.
    setObjectName("DialogSystemInfo");
    if (Owner) SetInitPositionFlag(true);
    SetCaption(Tr("System Info"));
    setWindowTitle(Caption());
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());
    auto* body = new QWidget(ClientPanel());
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(8, 6, 8, 8);
    v->setSpacing(6);
    v->addWidget(BuildHeader());

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setAccessibleName(Tr("System information pages"));
    // Every page's tab stays in sight: the window is as wide as the tabs need.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->addTab(BuildInfoPage(), Tr("System Info"));

    // Makes a page filled by one read-only text field and hands the field back through the
    // reference, so the member pointer is set by the time the caller puts text in.
    auto textPage = [this](const char* PageName, const char* MemoName, const QString& A11y,
                           QPlainTextEdit*& Memo) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(PageName);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(6, 6, 6, 6);
        Memo = new QPlainTextEdit(page);
        Memo->setObjectName(MemoName);
        Memo->setReadOnly(true);
        Memo->setAccessibleName(A11y);
        l->addWidget(Memo);
        return page;
    };
    TabSheet2 = textPage("TabSheet2", "Memo_Credits", Tr("Credits"), Memo_Credits);
    Memo_Credits->setPlainText(QString::fromUtf8(kCredits));
    PageControl1->addTab(TabSheet2, Tr("Credits"));
    TabSheet3 = textPage("TabSheet3", "Memo_Legal", Tr("Legal"), Memo_Legal);
    // Never placed in a layout and kept hidden: it is storage for the translated legal text with
    // its marks, from which showEvent fills the visible page.
    Memo_Legal_template = new QPlainTextEdit(TabSheet3);
    Memo_Legal_template->setObjectName("Memo_Legal_template");
    Memo_Legal_template->hide();
    Memo_Legal_template->setPlainText(Tr(kLegalTemplate));
    PageControl1->addTab(TabSheet3, Tr("Legal"));
    TabSheet_Sponsors = textPage("TabSheet_Sponsors", "Memo_Sponsors", Tr("Sponsors"), Memo_Sponsors);
    Memo_Sponsors->setPlainText(Tr(kSponsors));
    PageControl1->addTab(TabSheet_Sponsors, Tr("Sponsors"));
    PageControl1->addTab(BuildDiagnosticsPage(), Tr("Diagnostics"));
    v->addWidget(PageControl1, 1);
    client->addWidget(body, 1);

    tMotion = new QTimer(this);
    tMotion->setObjectName("tMotion");
    // Ten readings a second. The timer is started by showEvent, and only when the sensor answers.
    tMotion->setInterval(100);
    connect(tMotion, &QTimer::timeout, this, [this] { MotionTick(); });
    Timer_ClearMsg = new QTimer(this);
    Timer_ClearMsg->setObjectName("Timer_ClearMsg");
    Timer_ClearMsg->setInterval(2000);
    // Single shot, and another Copy starts it again, so the message stays for two seconds after
    // the last click.
    Timer_ClearMsg->setSingleShot(true);
    connect(Timer_ClearMsg, &QTimer::timeout, this, [this] { Label1->clear(); });

    // The user console only with the newer facilities.
    Button_ShowUserConsole->setVisible(Win8APIActive);
    TranslateComponent(ClientPanel());
    setMinimumHeight(560);
    // The tab bar has no scroll buttons, so its minimum width counts into minimumSizeHint. Long
    // translated captions therefore widen the window beyond 365.
    resize(std::max(365, minimumSizeHint().width()), 621);
}

// Covers a window destroyed without going through done(). The stylus handler captures this object
// and would otherwise be called after its end. After a normal close Unhook finds nothing to do.
TDialogSystemInfo::~TDialogSystemInfo() {
    Unhook();
}

QWidget* TDialogSystemInfo::BuildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName("Panel_Header");
    auto* g = new QGridLayout(header);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(2);
    auto* product = new QLabel(QString::fromUtf8("Lumiwash"), header);
    product->setObjectName("Label_Product");
    QFont f = product->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    product->setFont(f);
    g->addWidget(product, 0, 0, 1, 2);
    Label_Compile_Time = new QLabel(QString::fromStdString("v. " + BuildDateText()), header);
    Label_Compile_Time->setObjectName("Label_Compile_Time");
    Label_BitVersion = new QLabel("x64", header);
    Label_BitVersion->setObjectName("Label_BitVersion");
    g->addWidget(Label_Compile_Time, 1, 0);
    g->addWidget(Label_BitVersion, 1, 1);
    Button_Benchmark = new QPushButton(Tr("Benchmark"), header);
    Button_Benchmark->setObjectName("Button_Benchmark");
    Button_Benchmark->setToolTip(Tr("Perform Benchmarking"));
    connect(Button_Benchmark, &QPushButton::clicked, this, [this] { RunBenchmark(); });
    // The button spans both text rows in column 3, and the stretch on column 2 pushes it to the
    // right edge.
    g->addWidget(Button_Benchmark, 0, 3, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    g->setColumnStretch(2, 1);

    // The maker's pages, when the online settings name them.
    auto* links = new QHBoxLayout;
    links->setSpacing(12);
    const TOnlineConfig& web = OnlineConfig();
    auto link = [&](const char* Name, const char* Caption, const std::string& Url) {
        // Both texts go in through one arg call. With two chained calls, a percent code inside the
        // address could be taken for a place marker.
        auto* l = new QLabel(QString("<a href=\"%1\">%2</a>").arg(QString::fromStdString(Url), Tr(Caption)),
                             header);
        l->setObjectName(Name);
        l->setAccessibleName(Tr(Caption));
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // A link without an address is still created, so its member pointer is valid, but it stays
        // hidden.
        l->setVisible(!Url.empty());
        // Label links are not opened by Qt itself unless that is switched on, so the click arrives
        // here and the host decides how to open the address.
        connect(l, &QLabel::linkActivated, this, [this](const QString& u) {
            if (Host.OpenURL) Host.OpenURL(u.toStdString());
        });
        links->addWidget(l);
        return l;
    };
    Label_Website = link("Label_Website", N_("Website"), web.Blog);
    Label_FanPage = link("Label_FanPage", N_("Fan Page"), web.FanPage);
    Label_Forum = link("Label_Forum", N_("Forum"), web.Forum);
    Label_Feedback = link("Label_Feedback", N_("Feedback"), web.Feedback);
    // The update log's link belongs to the update check; hidden until it knows of an update.
    Label_Update_Avail = link("Label_Update_Avail", N_("Update available"), "");
    links->addStretch();
    g->addLayout(links, 2, 0, 1, 4);
    return header;
}

// The page holds the report twice: ContentMemo, hidden and outside the layout, has the full text,
// and Memo_UserView shows the short one. RefreshSystemReport fills both.
QWidget* TDialogSystemInfo::BuildInfoPage() {
    TabSheet_Info = new QWidget(this);
    TabSheet_Info->setObjectName("TabSheet_Info");
    auto* v = new QVBoxLayout(TabSheet_Info);
    v->setContentsMargins(6, 6, 6, 6);
    ContentMemo = new QPlainTextEdit(TabSheet_Info);
    ContentMemo->setObjectName("ContentMemo");
    ContentMemo->setReadOnly(true);
    ContentMemo->hide();
    Memo_UserView = new QPlainTextEdit(TabSheet_Info);
    Memo_UserView->setObjectName("Memo_UserView");
    Memo_UserView->setReadOnly(true);
    Memo_UserView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, one report line is one row, and long lines are reached by scrolling
    // sideways.
    Memo_UserView->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_UserView->setAccessibleName(Tr("System report"));
    v->addWidget(Memo_UserView, 1);
    auto* row = new QHBoxLayout;
    Button_Copy = new QPushButton(Tr("Copy"), TabSheet_Info);
    Button_Copy->setObjectName("Button_Copy");
    Button_Copy->setToolTip(Tr("Copy the report to the clipboard"));
    Button_Send = new QPushButton(Tr("Send"), TabSheet_Info);
    Button_Send->setObjectName("Button_Send");
    Button_Send->setToolTip(Tr("Send the report to the developer"));
    Label1 = new QLabel(TabSheet_Info);
    Label1->setObjectName("Label1");
    Label1->setAccessibleName(Tr("Status"));
    row->addWidget(Button_Copy);
    row->addWidget(Button_Send);
    row->addWidget(Label1, 1);
    v->addLayout(row);
    connect(Button_Copy, &QPushButton::clicked, this, [this] { Copy(); });
    connect(Button_Send, &QPushButton::clicked, this, [this] { SendInfo(); });
    return TabSheet_Info;
}

QWidget* TDialogSystemInfo::BuildDiagnosticsPage() {
    TabSheet_Diagnostics = new QWidget(this);
    TabSheet_Diagnostics->setObjectName("TabSheet_Diagnostics");
    auto* v = new QVBoxLayout(TabSheet_Diagnostics);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);

    // The stylus: pen events over this group are read here.
    GroupBox_Stylus = new QGroupBox(Tr("Stylus"), TabSheet_Diagnostics);
    GroupBox_Stylus->setObjectName("GroupBox_Stylus");
    // Without tablet tracking Qt reports pen moves only while the tip touches, and the hover
    // reading would get nothing from a pen held above the surface.
    GroupBox_Stylus->setAttribute(Qt::WA_TabletTracking);
    GroupBox_Stylus->installEventFilter(this);
    auto* sg = new QGridLayout(GroupBox_Stylus);
    sg->setVerticalSpacing(3);
    int r = 0;
    // Creates one line of caption, bar and number, and sets the two member pointers through the
    // references. It advances r, which the lines after it also use: four bars take rows 0 to 3,
    // the flags row 4 and the console button row 5.
    auto barRow = [&](const char* Caption, QProgressBar*& B, const char* BarName, QLabel*& L,
                      const char* LabelName) {
        auto* cap = new QLabel(Tr(Caption), GroupBox_Stylus);
        B = Bar(GroupBox_Stylus, BarName, Tr(Caption));
        L = Reading(GroupBox_Stylus, LabelName, Tr(Caption));
        sg->addWidget(cap, r, 0);
        sg->addWidget(B, r, 1);
        sg->addWidget(L, r, 2);
        ++r;
    };
    barRow(N_("Pressure"), PB_Pressure, "PB_Pressure", Label_Pressure_Reading, "Label_Pressure_Reading");
    barRow(N_("Hover"), PB_Hover, "PB_Hover", Label_Hover_Reading, "Label_Hover_Reading");
    barRow(N_("Altitude"), PB_Altitude, "PB_Altitude", Label_Angle1, "Label_Angle1");
    barRow(N_("Bearing"), PB_Bearing, "PB_Bearing", Label_Angle2, "Label_Angle2");
    auto* flags = new QHBoxLayout;
    auto pair = [&](const char* Caption, QLabel*& L, const char* Name, const QString& Text) {
        flags->addWidget(new QLabel(Tr(Caption), GroupBox_Stylus));
        L = Reading(GroupBox_Stylus, Name, Tr(Caption), Text);
        L->setMinimumWidth(0);
        L->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        flags->addWidget(L);
        flags->addSpacing(8);
    };
    pair(N_("Button:"), Label_Button, "Label_Button", "0");
    pair(N_("Eraser:"), Label_EraserTip, "Label_EraserTip", "0");
    pair(N_("Pen ID:"), Label_ID_Value, "Label_ID_Value", "-");
    // One pair adds three items: caption, value and spacing. After three pairs there are 9, so 9 -
    // 3 = 6 is the caption of the pen ID. This must stay before addStretch: one more item would
    // give 7, the value label.
    Label_ID = qobject_cast<QLabel*>(flags->itemAt(flags->count() - 3)->widget());
    flags->addStretch();
    sg->addLayout(flags, r++, 0, 1, 3);
    Button_ShowUserConsole = new QPushButton(Tr("User Console"), GroupBox_Stylus);
    Button_ShowUserConsole->setObjectName("Button_ShowUserConsole");
    Button_ShowUserConsole->setToolTip(Tr("Log the stylus data in the user console"));
    connect(Button_ShowUserConsole, &QPushButton::clicked, this, [this] { ShowUserConsole(); });
    sg->addWidget(Button_ShowUserConsole, r++, 0, 1, 3, Qt::AlignLeft);
    sg->setColumnStretch(1, 1);
    v->addWidget(GroupBox_Stylus);

    // The gravity sensor.
    GroupBox_GSensor = new QGroupBox(Tr("G-Sensor"), TabSheet_Diagnostics);
    GroupBox_GSensor->setObjectName("GroupBox_GSensor");
    auto* gg = new QGridLayout(GroupBox_GSensor);
    gg->setVerticalSpacing(3);
    CheckBox_GSensor = new QCheckBox(Tr("Read the sensor"), GroupBox_GSensor);
    CheckBox_GSensor->setObjectName("CheckBox_GSensor");
    gg->addWidget(CheckBox_GSensor, 0, 0, 1, 3);
    const char* axes[] = {"X", "Y", "Z"};
    // Pointers to the member pointers let one loop create the three axes and store the widgets in
    // their members.
    QLabel** labels[] = {&Label_X, &Label_Y, &Label_Z};
    QProgressBar** bars[] = {&PB_GSensor_X, &PB_GSensor_Y, &PB_GSensor_Z};
    const char* labelNames[] = {"Label_X", "Label_Y", "Label_Z"};
    const char* barNames[] = {"PB_GSensor_X", "PB_GSensor_Y", "PB_GSensor_Z"};
    for (int i = 0; i < 3; ++i) {
        const QString a11y = Tr("G-Sensor") + " " + axes[i];
        gg->addWidget(new QLabel(axes[i], GroupBox_GSensor), i + 1, 0);
        *bars[i] = Bar(GroupBox_GSensor, barNames[i], a11y);
        gg->addWidget(*bars[i], i + 1, 1);
        *labels[i] = Reading(GroupBox_GSensor, labelNames[i], a11y, "-");
        gg->addWidget(*labels[i], i + 1, 2);
    }
    gg->setColumnStretch(1, 1);
    // Ticking the box turns the sensor on, but clearing it does not turn the sensor off. It just
    // zeroes the numbers, and MotionTick stops reading because it checks the box. The sensor's
    // earlier state returns in Unhook.
    connect(CheckBox_GSensor, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            if (SystemInfoFeeds.SetGSensorEnabled) SystemInfoFeeds.SetGSensorEnabled(true);
        } else {
            for (QLabel* l : {Label_X, Label_Y, Label_Z})
                l->setText("0");
        }
    });
    v->addWidget(GroupBox_GSensor);

    // Game controllers: ten buttons, two sticks, the hat and two axes as bars.
    GroupBox_Joystick = new QGroupBox(Tr("Game Controller"), TabSheet_Diagnostics);
    GroupBox_Joystick->setObjectName("GroupBox_Joystick");
    auto* jg = new QGridLayout(GroupBox_Joystick);
    CheckBox_Game_Controller = new QCheckBox(Tr("Enabled"), GroupBox_Joystick);
    CheckBox_Game_Controller->setObjectName("CheckBox_Game_Controller");
    CheckBox_Game_Controller->setAccessibleName(Tr("Game controller enabled"));
    jg->addWidget(CheckBox_Game_Controller, 0, 0, 1, 2);
    Button_GameController = new QPushButton(Tr("Setup..."), GroupBox_Joystick);
    Button_GameController->setObjectName("Button_GameController");
    Button_GameController->setToolTip(Tr("Game controller setup"));
    jg->addWidget(Button_GameController, 0, 2, 1, 2, Qt::AlignRight);
    auto* buttons = new QWidget(GroupBox_Joystick);
    buttons->setObjectName("Panel_Joystick_buttons");
    buttons->setFixedSize(122, 58);
    buttons->setAccessibleName(Tr("Controller buttons"));
    auto* caption = new QLabel(Tr("Buttons"), buttons);
    caption->move(12, 0);
    for (int i = 0; i < 10; ++i) {
        auto* b = new QLabel(QString::number(i + 1), buttons);
        // The first label's name has no number, the others end in 2 to 10. Code that looks them up
        // by name must allow for that.
        b->setObjectName(i == 0 ? QString("Panel_Joystick_button")
                                : QString("Panel_Joystick_button%1").arg(i + 1));
        b->setAlignment(Qt::AlignCenter);
        b->setFixedSize(16, 16);
        b->setAutoFillBackground(true);
        b->setFrameShape(QFrame::Box);
        b->setAccessibleName(Tr("Button %1").arg(i + 1));
        // The first at (12, 19); 2 to 5 beside it; 6 to 10 in the second row.
        if (i == 0)
            b->move(12, 19);
        else if (i <= 4)
            b->move(22 * i + 12, 19);
        else
            b->move(22 * i - 98, 38);
        // The position in this list is the bit number in OnJoystickButton. The second row lines up
        // with the first: button 6 at 22 * 5 - 98 = 12 sits under button 1, and button 10 at 100
        // under button 5.
        FJoystickButtons.push_back(b);
    }
    jg->addWidget(buttons, 1, 0, 2, 1);
    auto indicator = [&](const char* Panel, const QString& A11y, TFrJoystickIndicator*& F, int col) {
        auto* holder = new QWidget(GroupBox_Joystick);
        holder->setObjectName(Panel);
        holder->setFixedSize(32, 32);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        F = new TFrJoystickIndicator(holder);
        F->setAccessibleName(A11y);
        l->addWidget(F);
        jg->addWidget(holder, 1, col, Qt::AlignCenter);
    };
    indicator("Panel_Stick1", Tr("Left stick"), FFrJoyStick1, 1);
    indicator("Panel_StickRight", Tr("Right stick"), FFrJoyStick2, 2);
    indicator("Panel_POV", Tr("Hat"), FFrJoyPOV, 3);
    PB_Joy_Z = Bar(GroupBox_Joystick, "PB_Joy_Z", Tr("Z axis"));
    PB_Joy_V = Bar(GroupBox_Joystick, "PB_Joy_V", Tr("V axis"));
    auto* zv = new QGridLayout;
    zv->addWidget(new QLabel("Z", GroupBox_Joystick), 0, 0);
    zv->addWidget(PB_Joy_Z, 0, 1);
    zv->addWidget(new QLabel("V", GroupBox_Joystick), 1, 0);
    zv->addWidget(PB_Joy_V, 1, 1);
    jg->addLayout(zv, 2, 1, 1, 3);
    jg->setColumnStretch(0, 1);
    // Gives the lights their unlit colour and property before any controller data arrives.
    OnJoystickButton(0);
    // clicked and not toggled: it fires for the user's own clicks, so the setChecked in Init does
    // not call the host.
    connect(CheckBox_Game_Controller, &QCheckBox::clicked, this, [this](bool on) {
        if (Host.SetJoystickEnabled) Host.SetJoystickEnabled(on);
        if (!on) {
            // Zero is the empty end of the bar. A centred axis would stand at 50, see
            // OnJoystickInput.
            PB_Joy_Z->setValue(0);
            PB_Joy_V->setValue(0);
        }
    });
    connect(Button_GameController, &QPushButton::clicked, this, [this] {
        if (Host.ShowGameControllerSetup) Host.ShowGameControllerSetup();
    });
    v->addWidget(GroupBox_Joystick);

    // Every input device and what became of it.
    GroupBox_Devices = new QGroupBox(Tr("Devices"), TabSheet_Diagnostics);
    GroupBox_Devices->setObjectName("GroupBox_Devices");
    auto* dl = new QVBoxLayout(GroupBox_Devices);
    List_Devices = new QListWidget(GroupBox_Devices);
    List_Devices->setObjectName("List_Devices");
    List_Devices->setAccessibleName(Tr("Input devices"));
    List_Devices->setSelectionMode(QAbstractItemView::NoSelection);
    // The list can be reached with the Tab key, for scrolling by keyboard, but a click does not
    // move the focus to it.
    List_Devices->setFocusPolicy(Qt::TabFocus);
    List_Devices->setMinimumHeight(60);
    // Each row whole: long reasons wrap instead of running off the side.
    List_Devices->setWordWrap(true);
    List_Devices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List_Devices->setResizeMode(QListView::Adjust);
    dl->addWidget(List_Devices);
    v->addWidget(GroupBox_Devices, 1);
    return TabSheet_Diagnostics;
}

// ---- showing and closing

void TDialogSystemInfo::Init(bool JoystickEnabled, bool PenIDOn) {
    // This does not inform the host, because the box reports through clicked, which setChecked
    // does not raise.
    CheckBox_Game_Controller->setChecked(JoystickEnabled);
    {
        // This box reports through toggled, which setChecked does raise. Unblocked, showing the
        // present state would run the handler and switch the sensor on.
        const QSignalBlocker block(CheckBox_GSensor);
        CheckBox_GSensor->setChecked(SystemInfoFeeds.GSensorEnabled && SystemInfoFeeds.GSensorEnabled());
    }
    SetPenIDEnabled(PenIDOn);
}

// Runs its steps once until Unhook, in order: legal text, report, stylus, sensor, joystick,
// devices.
void TDialogSystemInfo::showEvent(QShowEvent* E) {
    TSCFormBase::showEvent(E);
    // RunBenchmark hides the window and shows it again without unhooking. A second pass would save
    // this window's own handler as the one to pass packets to, and OnProcessTabletPacket would
    // then call itself without end.
    if (FHooked) return;
    TAppWaitCursor wait;
    // 2: the legal text from its template.
    QString legal = Memo_Legal_template->toPlainText();
    legal.replace("<Product>", kProduct);
    Memo_Legal->setPlainText(legal);
    // 3: the report.
    RefreshSystemReport();
    // 4: the stylus's packets come here first.
    if (Stylus) {
        // The present handler is saved before it is replaced. OnProcessTabletPacket forwards to
        // it, and Unhook puts it back.
        FSaveTabletEvent = Stylus->FOnProcessPacket;
        Stylus->FOnProcessPacket = [this](const TTablet6DOF& t, int b, bool io, bool em, bool mm,
                                          uint64_t id) { OnProcessTabletPacket(t, b, io, em, mm, id); };
    }
    // From here on Unhook has something to undo; while this is false it returns at once.
    FHooked = true;
    // 5: the stylus group names the device.
    const std::string name = Host.StylusName ? Host.StylusName() : std::string();
    GroupBox_Stylus->setTitle(Tr("Stylus") + " (" + QString::fromStdString(NotAvailableIfEmpty(name)) + ")");
    // With no device name the group is greyed out and its title says not available.
    GroupBox_Stylus->setEnabled(!name.empty());
    // 6: the gravity sensor, on while the window shows.
    FGSensorWasEnabled = SystemInfoFeeds.GSensorEnabled && SystemInfoFeeds.GSensorEnabled();
    // The sensor's state was read just before this, so that Unhook can restore it. FGSensorTaken
    // records that the switch was really used.
    if (SystemInfoFeeds.SetGSensorEnabled) {
        SystemInfoFeeds.SetGSensorEnabled(true);
        FGSensorTaken = true;
    }
    // The state is asked for again after switching on, because the request may have had no effect,
    // for example without a sensor. Only a sensor that reports itself on and can be read starts
    // the timer.
    if (SystemInfoFeeds.GSensorEnabled && SystemInfoFeeds.GSensorEnabled() && SystemInfoFeeds.ReadGSensor)
        tMotion->start();
    else
        ShowGSensorUnavailable();
    // The feed receives a plain pointer to this window, so it must be given nullptr before the
    // window goes, which Unhook does.
    if (SystemInfoFeeds.AttachJoystick) SystemInfoFeeds.AttachJoystick(this);
    // The devices.
    List_Devices->clear();
    if (Host.DeviceLines)
        for (const std::string& l : Host.DeviceLines())
            List_Devices->addItem(QString::fromStdString(l));
}

void TDialogSystemInfo::ShowGSensorUnavailable() {
    GroupBox_GSensor->setTitle(Tr("G-Sensor") + " (" + Tr("not available") + ")");
    CheckBox_GSensor->hide();
    for (QLabel* l : {Label_X, Label_Y, Label_Z})
        l->setText("-");
    for (QProgressBar* b : {PB_GSensor_X, PB_GSensor_Y, PB_GSensor_Z})
        b->setValue(b->minimum());
    GroupBox_GSensor->setEnabled(false);
}

// Undoes what showEvent took over. Both done() and the destructor call it, and clearing FHooked
// first makes the second call harmless.
void TDialogSystemInfo::Unhook() {
    if (!FHooked) return;
    FHooked = false;
    // This overwrites whatever handler is installed now. Anyone who replaces the handler while the
    // window is open has to give it back before the window closes.
    if (Stylus) Stylus->FOnProcessPacket = FSaveTabletEvent;
    FSaveTabletEvent = nullptr;
    tMotion->stop();
    // Back to the state found at showing: a sensor that was off is turned off, one that was on
    // stays on.
    if (FGSensorTaken && SystemInfoFeeds.SetGSensorEnabled)
        SystemInfoFeeds.SetGSensorEnabled(FGSensorWasEnabled);
    FGSensorTaken = false;
    if (SystemInfoFeeds.AttachJoystick) SystemInfoFeeds.AttachJoystick(nullptr);
}

// accept() and reject() both come through here in a QDialog, so the devices are released before
// the modal run ends, whichever way it is closed.
void TDialogSystemInfo::done(int R) {
    Unhook();
    TSCFormBase::done(R);
}

// Without a report function the list is empty and both fields are cleared. The full text goes to
// ContentMemo and the shortened one to the visible field.
void TDialogSystemInfo::RefreshSystemReport() {
    const std::vector<std::string> report = Host.Report ? Host.Report() : std::vector<std::string>{};
    QStringList all;
    for (const std::string& l : report)
        all << QString::fromStdString(l);
    ContentMemo->setPlainText(all.join('\n'));
    QStringList shown;
    for (const std::string& l : UserViewLines(report))
        shown << QString::fromStdString(l);
    Memo_UserView->setPlainText(shown.join('\n'));
}

// ---- readings

bool TDialogSystemInfo::NeedTabletSupport() const {
    // On another page, or while the window is hidden, the stylus group cannot be the target,
    // whatever the cursor position says.
    if (!isVisible() || PageControl1->currentWidget() != TabSheet_Diagnostics) return false;
    // Either test is enough: the cursor's screen position translated into the group, or Qt's own
    // record of the widget under the mouse.
    return GroupBox_Stylus->rect().contains(GroupBox_Stylus->mapFromGlobal(QCursor::pos())) ||
           GroupBox_Stylus->underMouse();
}

// Handles the pen events of the stylus group and leaves the rest to the base class.
bool TDialogSystemInfo::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched == GroupBox_Stylus) {
        const auto t = E->type();
        if (t == QEvent::TabletPress || t == QEvent::TabletMove || t == QEvent::TabletRelease) {
            if (isVisible() && PageControl1->currentWidget() == TabSheet_Diagnostics && Host.FeedTablet)
                Host.FeedTablet(*static_cast<QTabletEvent*>(E));
            // The event is consumed even when it was not fed to the host. Qt turns a pen event
            // that nobody accepts into a mouse event, and that would act on the controls
            // underneath.
            E->accept();
            return true;
        }
    }
    return TSCFormBase::eventFilter(Watched, E);
}

void TDialogSystemInfo::OnProcessTabletPacket(const TTablet6DOF& T, int Button, bool IgnoreOrientation,
                                              bool EraserMode, bool MouseMode, uint64_t CursorID) {
    SetFraction(PB_Pressure, T.FPressure);
    // The number repeats the bar's 0 to 100 value and not the raw reading.
    Label_Pressure_Reading->setText(QString::number(PB_Pressure->value()));
    SetFraction(PB_Hover, T.FHover);
    Label_Hover_Reading->setText(QString::number(PB_Hover->value()));
    Label_Button->setText(QString::number(Button));
    // Both angles are brought into -90 to 90 first, so the fractions below stay within 0 to 1.
    const double pitch = Clean(T.Pitch, -90.0, 90.0), roll = Clean(T.Roll, -90.0, 90.0);
    // Level sits in the middle: a pitch of 45 gives 0.25 + 0.5 = 0.75, a bar at 75. The label
    // shows the degrees.
    SetFraction(PB_Altitude, pitch / 180.0 + 0.5);
    Label_Angle1->setText(QString::asprintf("%.0f", pitch));
    // The sign is turned round for roll: 45 gives 0.5 - 0.25 = 0.25, a bar at 25.
    SetFraction(PB_Bearing, 0.5 - roll / 180.0);
    Label_Angle2->setText(QString::asprintf("%.0f", roll));
    Label_EraserTip->setText(EraserMode ? "1" : "0");
    if (Stylus && Stylus->WacomPenID.FWACOMPenIDEnabled) {
        DisplayPenID(CursorID, "Wintab", "N/A");
        if (Console)
            Console->DebugMsg(
                QString::asprintf("Wintab CursorID = %llx", (unsigned long long)CursorID).toStdString(), 3);
    }
    // The replaced handler gets the packet as it came in, not the clamped values, so it keeps
    // working while this window is open.
    if (FSaveTabletEvent) FSaveTabletEvent(T, Button, IgnoreOrientation, EraserMode, MouseMode, CursorID);
}

void TDialogSystemInfo::MotionTick() {
    // The timer goes on running while the box is cleared; its ticks simply end here. Ticking the
    // box again therefore resumes the readings without restarting the timer.
    if (!CheckBox_GSensor->isChecked() || !SystemInfoFeeds.GSensorEnabled ||
        !SystemInfoFeeds.GSensorEnabled() || !SystemInfoFeeds.ReadGSensor)
        return;
    float x = 0, y = 0, z = 0;
    // A failed reading leaves the last values on show.
    if (!SystemInfoFeeds.ReadGSensor(x, y, z)) return;
    const float values[] = {x, y, z};
    QLabel* labels[] = {Label_X, Label_Y, Label_Z};
    QProgressBar* bars[] = {PB_GSensor_X, PB_GSensor_Y, PB_GSensor_Z};
    for (int i = 0; i < 3; ++i) {
        const double v = Clean(values[i], -1.0, 1.0);
        labels[i]->setText(QString::asprintf("%-1.2f", v));
        // Maps -1 to 1 onto the bar: -1 is empty, 0 stands at 50 and 0.5 gives 1.5 / 2 = 0.75, so
        // 75.
        SetFraction(bars[i], (v + 1.0) / 2.0);
    }
}

void TDialogSystemInfo::OnJoystickInput(float X, float Y, float Z, float R, float U, float V,
                                        uint32_t Buttons) {
    FFrJoyStick1->SetTiltX(X);
    FFrJoyStick1->SetTiltY(Y);
    // The second stick takes U as its horizontal axis and R as its vertical one, so the parameters
    // are not used in the order of the signature.
    FFrJoyStick2->SetTiltX(U);
    FFrJoyStick2->SetTiltY(R);
    // From -1 to 1 onto 0 to 100: 0 gives 50 and 0.5 gives 25 + 50 = 75. Clean comes before the
    // cast, so NaN ends up in the centre.
    PB_Joy_Z->setValue(static_cast<int>(std::nearbyint(Clean(Z, -1.0, 1.0) * 50.0)) + 50);
    // repaint() draws at once, where update() would wait for the event loop.
    PB_Joy_Z->repaint();
    PB_Joy_V->setValue(static_cast<int>(std::nearbyint(Clean(V, -1.0, 1.0) * 50.0)) + 50);
    PB_Joy_V->repaint();
    OnJoystickButton(Buttons);
}

// Bit i stands for button i + 1: a value of 5, binary 101, lights buttons 1 and 3. Bits beyond the
// ten labels are ignored.
void TDialogSystemInfo::OnJoystickButton(uint32_t Buttons) {
    for (size_t i = 0; i < FJoystickButtons.size(); ++i) {
        QLabel* b = FJoystickButtons[i];
        const bool lit = (Buttons >> i) & 1u;
        QPalette p = b->palette();
        // The unlit colour is taken from the window's palette. The label's own palette may still
        // hold the green from an earlier press.
        p.setColor(QPalette::Window, lit ? QColor(0x00, 0xFF, 0x00) : palette().color(QPalette::Button));
        b->setPalette(p);
        // The state is also kept as a property, which lets JoystickButtonLit answer without
        // comparing colours.
        b->setProperty("lit", lit);
    }
}

// Takes an index from 0; one outside the list answers false.
bool TDialogSystemInfo::JoystickButtonLit(int i) const {
    return i >= 0 && i < int(FJoystickButtons.size()) &&
           FJoystickButtons[size_t(i)]->property("lit").toBool();
}

void TDialogSystemInfo::OnJoystickIdle() {
    // Centres both sticks, puts the two bars at 50 and turns the lights off. The hat has its own
    // call and keeps its angle.
    OnJoystickInput(0, 0, 0, 0, 0, 0, 0);
}

void TDialogSystemInfo::OnJoystickPOV(float Degrees) {
    FFrJoyPOV->SetAngleInDeg(Degrees);
}

void TDialogSystemInfo::DisplayPenID(uint64_t CursorID, const std::string& VendorID,
                                     const std::string& TypeID) {
    // IDs 0 and 1 are not shown, and the label keeps the ID displayed before.
    if (CursorID <= 1) return;
    Label_ID_Value->setText(Hex8(CursorID));
    Label_ID_Value->setToolTip(
        Tr("Vendor: %1 TypeID: %2").arg(QString::fromStdString(VendorID), QString::fromStdString(TypeID)));
}

void TDialogSystemInfo::DisplayPenID(uint64_t CursorID, int VendorID, int TypeID) {
    // Converting the numbers to text selects the overload above. The step through uint32_t shows
    // -1 as FFFFFFFF.
    DisplayPenID(CursorID, Hex8(uint32_t(VendorID)).toStdString(), Hex8(uint32_t(TypeID)).toStdString());
}

// Changes only the colour of the two pen ID labels, normal or greyed, and leaves their text alone.
void TDialogSystemInfo::SetPenIDEnabled(bool On) {
    FPenIDEnabled = On;
    for (QLabel* l : {Label_ID, Label_ID_Value}) {
        // Label_ID comes from a cast of a layout item and would be null if the order of the flags
        // row changed.
        if (!l) continue;
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, On ? palette().color(QPalette::WindowText)
                                            : palette().color(QPalette::Disabled, QPalette::WindowText));
        l->setPalette(p);
    }
}

// ---- buttons

void TDialogSystemInfo::Copy() {
    // Copies the short view the user sees and not the full text in ContentMemo.
    QApplication::clipboard()->setText(Memo_UserView->toPlainText());
    Label1->setText(Tr("Copied to clipboard!"));
    Timer_ClearMsg->start();
}

void TDialogSystemInfo::SendInfo() {
    // A host without a connection test counts as offline, so nothing is sent.
    const bool online = Host.CheckInternetConnection && Host.CheckInternetConnection();
    if (!online) {
        if (Host.ShowNoConnection) Host.ShowNoConnection(true, _("The report was not sent."));
        return;
    }
    bool sent = false;
    {
        TAppWaitCursor wait;
        // The button is off during the call, so a second click cannot start another send if the
        // host processes events meanwhile.
        Button_Send->setEnabled(false);
        // An exception counts as not sent and is held here, so that the button is enabled again on
        // the failure path too.
        try {
            sent = Host.SendReport && Host.SendReport();
        } catch (...) {
            sent = false;
        }
        Button_Send->setEnabled(true);
    }
    // The reason is asked for only after a failure. By now the inner block has ended, so the wait
    // cursor object is gone before a message appears.
    const std::string why = sent || !Host.SendFailureText ? std::string() : Host.SendFailureText();
    if (sent) {
        if (Host.ShowInformation) Host.ShowInformation(_("System Info Sent. Thank you!"));
    } else if (!why.empty() && Host.ShowError) {
        Host.ShowError(why);
    } else if (Host.ShowNoConnection) {
        Host.ShowNoConnection(true, _("The report was not sent."));
    }
}

void TDialogSystemInfo::RunBenchmark() {
    // Hidden without ending the modal run (QDialog's own hide would end it): it comes back after.
    const bool wasVisible = isVisible();
    // showEvent will run again when the window returns, but the devices stay hooked and FHooked
    // makes it leave early.
    QWidget::setVisible(false);
    std::string score;
    try {
        if (Host.PerformBenchmarking) score = Host.PerformBenchmarking();
    } catch (const std::exception& e) {
        // A failed run leaves the score empty and is written to the console; the window still
        // comes back.
        if (Console) Console->Display(std::string("Benchmark: ") + e.what(), 1);
    }
    if (!score.empty() && Console) Console->Display(score);
    // The report is renewed while the window is hidden, so it returns with the new content.
    RefreshSystemReport();
    // A window that was not visible at the start stays hidden.
    if (wasVisible) QWidget::setVisible(true);
    if (Host.ShowBenchmarkWindow) Host.ShowBenchmarkWindow();
}

void TDialogSystemInfo::ShowUserConsole() {
    if (Host.ShowUserConsole) Host.ShowUserConsole();
    // The window is modal and would block the console, so it closes; reject() also releases the
    // devices through done().
    reject();
}

// ---- the entry point

void ShowSystemInfo(bool SendOnly, bool JoystickEnabled, QWidget* Owner) {
    // The window lives on the stack and ends with this function, whose return runs the destructor
    // and thereby Unhook.
    TDialogSystemInfo d(Owner);
    if (OnSystemInfoCreated) OnSystemInfoCreated(d);
    // Must follow the callback above: before it Stylus may still be null, and pen IDs would then
    // count as off.
    d.Init(JoystickEnabled, d.Stylus && d.Stylus->WacomPenID.FWACOMPenIDEnabled);
    if (SendOnly) {
        // The window is never shown on this path, so showEvent does not run and no device is taken
        // over. The outcome is told through the host's message functions.
        d.SendInfo();
        return;
    }
    if (SystemInfoRunModal)
        SystemInfoRunModal(d);
    else
        d.exec();
}

} // namespace lw
