#pragma once
// The one styled message box of the program and its fixed kinds.
//
// ShowMessageForm shows the shared TMessageForm modally with a caption, a text, a set of buttons
// (the flags below), a character glyph and its colour (also the colour of the box's frame), and
// returns the result of the button pressed; Esc and closing the box give 2 (Cancel). Every call starts
// from the layout's defaults, so nothing one box changes carries over to the next.
//
// Main thread only.
#include <QColor>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "uPrompter.h"
#include "uSCFormBase.h"

class QLabel;

namespace lw {

// Button flags of ShowMessageForm.
enum : int {
    mbfOK = 1,
    mbfCancel = 2,
    mbfQuit = 4,
    mbfDiscard = 8,
    mbfSave = 16,
    mbfOpenFolder = 32,
    mbfYes = 64, // the OK button, captioned "Yes", result 6
    mbfNo = 128, // the Cancel button, captioned "No", result 7
};

// The glyph indexes of the kinds of box.
enum : int {
    giError = 87,
    giWarning = 88,
    giConfirm = 89,
    giInformation = 90,
    giStop = 94,
};

// Colours of the glyph and frame.
inline const QColor clMessageBlue{0x00, 0x80, 0xFF};
inline const QColor clMessageRed{0xDD, 0x40, 0x40};

// The result a box returns for Open Folder.
inline constexpr int mrOpenFolder = 12;

// A round character glyph (error cross, warning mark, question mark, "i", stop hand) in a colour.
class TCharGlyphImage : public QWidget {
    Q_OBJECT
public:
    explicit TCharGlyphImage(QWidget* Parent = nullptr);
    int GlyphIndex() const { return FGlyph; }
    void SetGlyphIndex(int G);
    QColor GlyphColor() const { return FColor; }
    void SetGlyphColor(QColor C);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int FGlyph = giInformation;
    QColor FColor = clMessageBlue;
};

// A button of the box: its result and the small glyph it shows.
class TMessageButton : public QPushButton {
    Q_OBJECT
public:
    enum TKind { bkPlain, bkOK, bkStop, bkQuit, bkSave, bkDiscard, bkCancel, bkFolder };
    TMessageButton(const QString& Caption, int Result, TKind Kind, QWidget* Parent);
    int Result() const { return FResult; }
    void SetResult(int R) { FResult = R; }
    TKind Kind() const { return FKind; }
    void SetKind(TKind K);

private:
    int FResult;
    TKind FKind;
};

class TMessageForm : public TSCFormBase {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* Owner = nullptr);

    TCharGlyphImage* MessageImage() const { return FMessageImage; }
    QLabel* MessageLabel() const { return FMessageLabel; }
    QWidget* PanelBottom() const { return FPanelBottom; }
    TMessageButton* ButtonQuit() const { return FButtonQuit; }
    TMessageButton* ButtonSave() const { return FButtonSave; }
    TMessageButton* ButtonDiscard() const { return FButtonDiscard; }
    TMessageButton* ButtonOK() const { return FButtonOK; }
    TMessageButton* ButtonCancel() const { return FButtonCancel; }
    TMessageButton* ButtonOpenFolder() const { return FButtonOpenFolder; }
    // The visible buttons from left to right.
    std::vector<TMessageButton*> VisibleButtons() const;
    QColor FrameColor() const;

    // Sets the box up for one message (the steps of ShowMessageForm before it is shown).
    void Prepare(const QString& Caption, const QString& Text, int Flags, int Glyph, QColor GlyphColor,
                 bool Acrylic);
    // Sets the box up with buttons of the caller's own instead of the fixed ones; Esc gives
    // EscapeResult, the button of DefaultResult (else the first) has the focus.
    void PrepareButtons(const QString& Caption, const QString& Text,
                        const std::vector<TPromptButton>& Buttons, int DefaultResult, int EscapeResult,
                        int Glyph, QColor GlyphColor, bool Acrylic);
    int EscapeResult() const { return FEscapeResult; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* E) override;
    void showEvent(QShowEvent* E) override;

private:
    // Widens the box (up to its widest) and then makes it taller until the whole message shows.
    void FitToText();
    void ResetToLayout(const QString& Caption, const QString& Text, int Glyph, QColor GlyphColor,
                       bool Acrylic);
    TMessageButton* AddButton(const QString& Name, const QString& Caption, int Result,
                              TMessageButton::TKind Kind);

    TCharGlyphImage* FMessageImage;
    QLabel* FMessageLabel;
    QWidget* FPanelBottom;
    TMessageButton* FButtonOpenFolder;
    TMessageButton* FButtonSave;
    TMessageButton* FButtonDiscard;
    TMessageButton* FButtonQuit;
    TMessageButton* FButtonOK;
    TMessageButton* FButtonCancel;
    std::vector<TMessageButton*> FOwnButtons; // the caller's buttons of the last PrepareButtons
    int FEscapeResult = mrCancel;
};

// The shared box: made by the start-up (CreateMessageForm) or by the first box, freed at exit.
TMessageForm* MessageForm();
TMessageForm* CreateMessageForm();
void FreeMessageForm();

int ShowMessageForm(const QString& Caption, const QString& Text, int Flags, int Glyph, QColor GlyphColor,
                    bool Acrylic = false);
int ShowInfoMessage(const QString& Caption, const QString& Text, bool Acrylic = false);
int ShowErrorMessage(const QString& Caption, const QString& Text, bool Acrylic = false);
int ShowConfirmMessage(const QString& Caption, const QString& Text, bool Acrylic = false);
int ShowSaveDiscardCancelMessage(const QString& Caption, const QString& Text, bool Acrylic = false);
int ShowQuitCancelMessage(const QString& Caption, const QString& Text, bool Acrylic = false);
int ShowUserAbortedMessage(const QString& Text, bool Acrylic = false);
// True while the shared box exists and shows.
bool IsMessageFormShowing();
// "Lumiwash - " and the translated "Confirm".
QString GetConfirmCaption();

} // namespace lw
