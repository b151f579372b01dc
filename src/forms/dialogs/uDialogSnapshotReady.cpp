/*
 * Fills and runs the completion box. The ShowModalWith form that takes a text does the work: it
 * stores the path, decides between folder and file, sets the labels and runs the box. The forms
 * that take days or seconds turn their duration into that text and pass it on. The click handlers
 * later use the path and folder flag stored by that call, so the box must be started through one
 * of these forms. Choosing File or Folder accepts the box, while Close rejects it.
 */
#include "uDialogSnapshotReady.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "uQtTranslate.h"
#include "uTranslate.h"
#include "uUtilsFiles.h"
#include "uUtilsText.h"

namespace lw {

namespace fs = std::filesystem;

// This hook and the next are shared by all boxes. Left empty, they mean exec() and the
// application's own beep.
std::function<int(TDialogSnapshotReady&)> TDialogSnapshotReady::RunModal;
std::function<void()> TDialogSnapshotReady::Beep;

namespace {

struct TSplitTime {
    long long Hours = 0, Minutes = 0, Seconds = 0;
};

// Negative durations count as zero, and so does NaN, because std::max returns its first argument
// when the comparison fails.
TSplitTime Split(double days) {
    // Whole milliseconds first, so 7.4 s stays 7 s and 125 s is not 124.999...
    const long long ms = std::llround(std::max(0.0, days) * 86400000.0);
    TSplitTime t;
    // Hours are not wrapped at 24. For 3725000 ms this gives 1 hour, then 62 % 60 = 2 minutes and
    // 3725 % 60 = 5 seconds.
    t.Hours = ms / 3600000;
    t.Minutes = ms / 60000 % 60;
    t.Seconds = ms / 1000 % 60;
    return t;
}

void DoBeep() {
    if (TDialogSnapshotReady::Beep)
        TDialogSnapshotReady::Beep();
    else
        QApplication::beep();
}

} // namespace

std::string ElapsedTimeText(double days) {
    const TSplitTime t = Split(days);
    // The units are spelt out: "11:27" alone reads as a clock time, and "11:27s" as neither.
    QString span;
    // The largest unit is written as it is and those after it get two digits, so 125 s reads 2 min
    // 05 s. Leading units that are zero are left out.
    if (t.Hours > 0)
        span = Tr("%1 h %2 min %3 s")
                   .arg(t.Hours)
                   .arg(t.Minutes, 2, 10, QChar('0'))
                   .arg(t.Seconds, 2, 10, QChar('0'));
    else if (t.Minutes > 0)
        span = Tr("%1 min %2 s").arg(t.Minutes).arg(t.Seconds, 2, 10, QChar('0'));
    else
        span = Tr("%1 s").arg(t.Seconds);
    return Tr("Time taken: %1").arg(span).toStdString();
}

TDialogSnapshotReady::TDialogSnapshotReady(QWidget* Owner) : TSCFormBase(Owner) {
    setObjectName("DialogSnapshotReady");
    SetCaption(Tr("Task completed"));
    setWindowTitle(Tr("Task completed"));
    if (Owner) SetInitPositionFlag(true);
    auto* client = static_cast<QVBoxLayout*>(ClientPanel()->layout());

    auto* body = new QWidget(ClientPanel());
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 12, 16, 4);
    auto* glyph = new QLabel(body);
    glyph->setObjectName("Glyph");
    // The escape sits in a narrow string literal, so fromUtf8 is right only while the compiler
    // encodes such literals as UTF-8.
    glyph->setText(QString::fromUtf8("\u2714"));
    QFont gf = glyph->font();
    gf.setPixelSize(32);
    glyph->setFont(gf);
    glyph->setStyleSheet("color: #2e9d3a;");
    glyph->setAccessibleName(Tr("Task completed"));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    Label_Message = new QLabel(body);
    Label_Message->setObjectName("Label_Message");
    Label_Message->setWordWrap(true);
    Label_Message->setMinimumWidth(300);
    texts->addWidget(Label_Message);
    Label_TimeTaken = new QLabel(body);
    Label_TimeTaken->setObjectName("Label_TimeTaken");
    Label_TimeTaken->setToolTip(Tr("Elapsed time"));
    Label_TimeTaken->setAccessibleDescription(Tr("Elapsed time"));
    Label_TimeTaken->hide();
    texts->addWidget(Label_TimeTaken);
    Label_FileSize = new QLabel(body);
    Label_FileSize->setObjectName("Label_FileSize");
    Label_FileSize->hide();
    texts->addWidget(Label_FileSize);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    client->addWidget(body, 1);

    auto* buttons = new QWidget(ClientPanel());
    auto* br = new QHBoxLayout(buttons);
    br->setContentsMargins(16, 4, 16, 12);
    br->addStretch(1);
    Button_File = new QPushButton(Tr("File"), buttons);
    Button_File->setObjectName("Button_File");
    Button_Folder = new QPushButton(Tr("Folder"), buttons);
    Button_Folder->setObjectName("Button_Folder");
    Button_Close = new QPushButton(Tr("Close"), buttons);
    Button_Close->setObjectName("Button_Close");
    // Return only closes the box: opening the file hands the keyboard to another program.
    Button_Close->setDefault(true);
    for (QPushButton* b : {Button_File, Button_Folder, Button_Close}) {
        b->setMinimumWidth(90);
        br->addWidget(b);
    }
    client->addWidget(buttons);
    connect(Button_File, &QPushButton::clicked, this, [this] { FileClick(); });
    connect(Button_Folder, &QPushButton::clicked, this, [this] { FolderClick(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { reject(); });
    resize(420, 190);
}

void TDialogSnapshotReady::FileClick() {
    ShellOpenFile(FullPathFilename);
    accept();
}

// An output that is itself a folder is opened directly. For a file, ShowInExplorer gets the file's
// own path and not its parent folder.
void TDialogSnapshotReady::FolderClick() {
    if (UseFolder)
        ShellOpenFile(Folder);
    else
        ShowInExplorer(FullPathFilename, true);
    accept();
}

int TDialogSnapshotReady::ShowModalWith(const std::string& aReadyObjectName, const std::string& aFullPathFilename,
                                        bool CanOpenImage, const std::string& TimeTakenStr) {
    FullPathFilename = aFullPathFilename;
    std::error_code ec;
    // The error_code form does not throw, so a missing or unreachable path simply counts as no
    // folder.
    UseFolder = !aFullPathFilename.empty() && fs::is_directory(aFullPathFilename, ec);
    // For a file out/a.png the folder is out. An empty path gives an empty folder.
    Folder = UseFolder ? aFullPathFilename : fs::path(aFullPathFilename).parent_path().string();
    Button_File->setVisible(CanOpenImage);
    Label_TimeTaken->setVisible(!TimeTakenStr.empty());
    Label_TimeTaken->setText(QString::fromStdString(TimeTakenStr));
    Label_FileSize->hide();
    // The size line appears only for an existing regular file whose size could be read. It was
    // hidden just before, so a failure here leaves no old size on show.
    if (!UseFolder && fs::is_regular_file(aFullPathFilename, ec)) {
        const auto size = fs::file_size(aFullPathFilename, ec);
        if (!ec) {
            Label_FileSize->setText(Tr("File size") + ": " +
                                    QString::fromStdString(FormatByteSize(static_cast<int64_t>(size))));
            Label_FileSize->show();
        }
    }
    SetCaption(Tr("Task completed"));
    std::string msg = _("%s is now ready.");
    // The name is put in by plain text replacement, so percent signs inside it have no special
    // meaning. A translation without the marker is left unchanged.
    if (const auto at = msg.find("%s"); at != std::string::npos) msg.replace(at, 2, aReadyObjectName);
    Label_Message->setText(QString::fromStdString(msg + " " + _("Would you like to open it?")));
    return RunModal ? RunModal(*this) : exec();
}

int TDialogSnapshotReady::ShowModalWith(const std::string& aReadyObjectName, const std::string& aFullPathFilename,
                                        bool CanOpenImage, double ElapsedTime) {
    const TSplitTime t = Split(ElapsedTime);
    // The seconds are whole and below 60, so a job of exactly one minute has 0 here and needs the
    // test on minutes. A job of 5.9 s counts as 5 and stays silent.
    if (t.Seconds > 5 || t.Hours > 0 || t.Minutes > 0) DoBeep();
    return ShowModalWith(aReadyObjectName, aFullPathFilename, CanOpenImage, ElapsedTimeText(ElapsedTime));
}

int TDialogSnapshotReady::ShowModalWithSec(const std::string& aReadyObjectName,
                                           const std::string& aFullPathFilename, bool CanOpenImage,
                                           int TimeTakenInSec) {
    if (TimeTakenInSec > 5) DoBeep();
    // The divisor is a double on purpose: integer division would make 0 of a job shorter than a
    // day. 125 s becomes about 0.00145 days, and the rounding in Split brings back 125000 ms.
    return ShowModalWith(aReadyObjectName, aFullPathFilename, CanOpenImage, TimeTakenInSec / 86400.0);
}

} // namespace lw
