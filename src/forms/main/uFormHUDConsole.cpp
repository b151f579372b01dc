/*
 * Shows a single check box in a translucent window and passes the user's changes to OnQSMChange.
 * Init sets the box silently, so the owner can mirror its own state without getting it back as a
 * change. Closing is reported through OnClosed, and the placement and opacity are kept in an ini
 * section. The owner sets the callbacks; unset ones are skipped.
 */
#include "uFormHUDConsole.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "uIniFile.h"
#include "uTranslate.h"

namespace lw {

namespace {
QString Tr(const char* Text) {
    // The catalogue's text is taken as UTF-8, which keeps accented and non-Latin translations
    // intact.
    return QString::fromUtf8(_(Text));
}
} // namespace

TFormHUDConsole::TFormHUDConsole() : TSCFormBase(nullptr) {
    setObjectName("FormHUDConsole");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SetCaption(Tr("Console"));
    CloseButton()->setAccessibleName(Tr("Close"));
    // A higher degree is more opaque: 217 of 255 is about 0.85.
    setWindowOpacity(FAutoFadeDegree / 255.0);
    resize(170, 80);
    QWidget* client = ClientPanel();
    auto* col = static_cast<QVBoxLayout*>(client->layout());
    col->setContentsMargins(8, 4, 8, 8);
    auto* row = new QHBoxLayout;
    Label_FastMode = new QLabel(Tr("Quick mode"), client);
    Label_FastMode->setObjectName("Label_FastMode");
    Label_FastMode->setToolTip(Tr("Quick Stroke Mode"));
    Switch_QSM = new QCheckBox(client);
    Switch_QSM->setObjectName("Switch_QSM");
    Switch_QSM->setAccessibleName(Tr("Quick mode"));
    // Stands until Init puts the caller's caption and hint in its place.
    Switch_QSM->setToolTip(Tr("Quick Stroke Mode | Use this mode on slow GPU"));
    Label_FastMode->setBuddy(Switch_QSM);
    row->addWidget(Label_FastMode, 1);
    row->addWidget(Switch_QSM);
    col->addLayout(row);
    col->addStretch(1);
    connect(Switch_QSM, &QCheckBox::toggled, this, [this](bool on) {
        if (OnQSMChange) OnQSMChange(on);
    });
}

void TFormHUDConsole::Init(bool aQSMEnabled, const QString& QSMCaption, const QString& QSMHint) {
    {
        // Keeps setChecked from emitting toggled, which would run OnQSMChange; the inner block
        // ends the silence before anything else happens.
        const QSignalBlocker block(Switch_QSM);
        Switch_QSM->setChecked(aQSMEnabled);
    }
    const QString hint = QSMCaption + "\r" + QSMHint;
    Label_FastMode->setToolTip(hint);
    Switch_QSM->setToolTip(hint);
    SetAcrylicBlur(false);
}

void TFormHUDConsole::ShowInit(bool aQSMEnabled, const QString& QSMCaption, const QString& QSMHint) {
    Init(aQSMEnabled, QSMCaption, QSMHint);
    show();
    raise();
}

void TFormHUDConsole::closeEvent(QCloseEvent* E) {
    TSCFormBase::closeEvent(E);
    if (OnClosed) OnClosed();
}

void TFormHUDConsole::SaveToStorage(TIniFile& Ini) const {
    const QRect g = geometry();
    Ini.WriteInteger(kSection, "Left", g.x());
    Ini.WriteInteger(kSection, "Top", g.y());
    Ini.WriteInteger(kSection, "Width", g.width());
    Ini.WriteInteger(kSection, "Height", g.height());
    Ini.WriteInteger(kSection, "ClientHeight", ClientPanel()->height());
    Ini.WriteInteger(kSection, "AutoFadeDegree", FAutoFadeDegree);
}

bool TFormHUDConsole::RestoreFromStorage(const TIniFile& Ini) {
    const bool placed = Ini.ValueExists(kSection, "Width") && Ini.ValueExists(kSection, "Height");
    if (placed) {
        // A size outside 100 to 800 by 50 to 800 is pulled to the nearest limit, so a stored width
        // of 20 becomes 100.
        const int w = std::clamp(Ini.ReadInteger(kSection, "Width", width()), 100, 800);
        const int h = std::clamp(Ini.ReadInteger(kSection, "Height", height()), 50, 800);
        setGeometry(Ini.ReadInteger(kSection, "Left", x()), Ini.ReadInteger(kSection, "Top", y()), w, h);
    }
    // Read even when no placement is stored, with the present degree as the fallback. The lower
    // limit of 40, about 16 percent, keeps the window from vanishing altogether.
    FAutoFadeDegree = std::clamp(Ini.ReadInteger(kSection, "AutoFadeDegree", FAutoFadeDegree), 40, 255);
    setWindowOpacity(FAutoFadeDegree / 255.0);
    return placed;
}

} // namespace lw
