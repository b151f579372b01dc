#pragma once
// What does not fit on a panel's page, as lines naming the controls (empty when everything fits):
// controls whose right edge passes the room the page has, captions and boxes cut by the control that
// holds them or squeezed below their height, and buttons narrower than their caption. And the
// interface language set as a start-up with that choice sets it.
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "uCommon.h"

namespace lw::test {

inline std::string ControlName(const QWidget* w) {
    std::string s = std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
    const QString text = w->property("text").toString();
    if (!text.isEmpty()) s += " '" + text.toStdString() + "'";
    return s;
}

// The language the user chose, by its catalogue code: the program's language state, which the
// settings window's first show puts back into effect (a bare catalogue switch would not last past it).
inline void UseInterfaceLanguage(const std::string& code) {
    for (int i = 0; i < kUILanguageCount; ++i)
        if (LanguageIndexToCode(i) == code) {
            LanguageState.Apply(i);
            return;
        }
    LanguageState.Apply(uiEnglish);
}

struct TPageFit {
    std::string PastTheEdge, Cut, Narrow;
};

inline TPageFit CheckPageFit(QWidget* content, int room) {
    TPageFit f;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(content)) continue;
        const int right = w->mapTo(content, QPoint(w->width(), 0)).x();
        if (right > room) f.PastTheEdge += ControlName(w) + " (right edge " + std::to_string(right) + ")\n";
        const bool captioned = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w);
        if (captioned && w->parentWidget() && !w->parentWidget()->rect().contains(w->geometry()))
            f.Cut += ControlName(w) + "\n";
        else if (captioned && w->height() < w->minimumSizeHint().height())
            f.Cut += ControlName(w) + " (" + std::to_string(w->height()) + " high of " +
                     std::to_string(w->minimumSizeHint().height()) + ")\n";
        // The caption's own width against the button's (a glyph button may be a little under its hint).
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            // A caption of several lines needs the width of its widest line.
            int text = 0;
            for (const QString& line : QString(b->text()).remove('&').split('\n'))
                text = std::max(text, b->fontMetrics().horizontalAdvance(line));
            if (text > b->width() - 4)
                f.Narrow += ControlName(w) + " (" + std::to_string(b->width()) + " for a caption of " +
                            std::to_string(text) + ")\n";
        }
        // What makes a page wider than its room: the widest controls (for the message).
        if (right > room && w->minimumSizeHint().width() > room - 60)
            f.PastTheEdge += "  minimum " + std::to_string(w->minimumSizeHint().width()) + ": " + ControlName(w) + "\n";
    }
    return f;
}

// Grabs laid side by side in device pixels (the grabs carry the scale), 8 pixels apart on white.
inline QImage SideBySide(const std::vector<QPixmap>& Shots) {
    int w = 0, h = 0;
    for (const QPixmap& p : Shots) {
        w += p.width() + 8;
        h = std::max(h, p.height());
    }
    QImage all(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    int x = 0;
    for (const QPixmap& p : Shots) {
        QImage one = p.toImage();
        one.setDevicePixelRatio(1.0);
        painter.drawImage(x, 0, one);
        x += p.width() + 8;
    }
    return all;
}

// Tab bars under `content` whose captions are shortened, closer than 3 px to their tab's borders, or
// do not fit side by side (the bar scrolls them), as lines naming the captions (empty when all fit).
inline std::string TightTabs(QWidget* content) {
    std::string tight;
    for (QTabBar* bar : content->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        if (bar->sizeHint().width() > bar->width())
            tight += bar->objectName().toStdString() + " scrolls (" + std::to_string(bar->width()) + " for " +
                     std::to_string(bar->sizeHint().width()) + ")\n";
        for (int k = 0; k < bar->count(); ++k) {
            if (!bar->isTabVisible(k)) continue;
            int text = 0;
            // The caption as shown: "&&" is one "&", a single "&" marks the accelerator.
            QString shown = bar->tabText(k);
            shown.replace("&&", QString(QChar(0xE000))).remove('&').replace(QChar(0xE000), "&");
            for (const QString& line : shown.split('\n'))
                text = std::max(text, bar->fontMetrics().horizontalAdvance(line));
            if (bar->tabRect(k).width() - text < 2 * 3)
                tight += bar->tabText(k).toStdString() + " (" + std::to_string(bar->tabRect(k).width()) +
                         " for " + std::to_string(text) + ")\n";
        }
    }
    return tight;
}

} // namespace lw::test
