#pragma once
// A standard message dialog whose buttons carry the caller's captions (and, when an image list is
// given, its pictures).
//
// Main thread only.
#include <QString>

#include <vector>

namespace lw {

struct TImageList;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons of the dialog, a bit set; they are created in this order, and captions[j] and
// imageIndexes[j] go to the j-th button created.
enum TMsgDlgBtn : int {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
    mbAll = 1 << 7,
    mbNoToAll = 1 << 8,
    mbYesToAll = 1 << 9,
    mbHelp = 1 << 10,
    mbClose = 1 << 11,
};

// Shows the dialog modally at the screen's centre and returns the result of the button pressed
// (mrYes, mrNo, mrOk ... as the prompter numbers them); closing it gives mrCancel. Missing captions keep
// the standard ones. Beep sounds the system's bell first.
int CustomMessageDlg(const QString& Text, TMsgDlgType Type, int Buttons, const std::vector<QString>& Captions,
                     const std::vector<int>& ImageIndexes = {}, const TImageList* Images = nullptr,
                     bool Beep = false);

} // namespace lw
