// The message box in every language the chooser offers: each button shows its whole translated
// caption (none is cut by the button's width). Screenshots: build/artifacts/forms/box-<code>.png and
// box-<code>-save.png.
#include <gtest/gtest.h>

#include <QPushButton>

#include "ModalHelpers.h"
#include "QtTestApp.h"
#include "uCommon.h"
#include "uDialogMessage.h"
#include "uQtPrompter.h"
#include "uQtTranslate.h"
#include "uTranslate.h"

namespace lw {
namespace {

using test::WhenModal;

// The parameter is a language index. Two translations are switched together, the program's own and
// Qt's, and both go back to English afterwards. The shared message form is freed as well, so that
// no box outlives the language it was built in.
class BoxInLanguage : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        test::QtApp();
        FCode = LanguageIndexToCode(GetParam());
        // A failed ASSERT in SetUp keeps the test body from running, so a language that does not
        // load is reported here and not measured with English captions.
        ASSERT_TRUE(UseLanguage(FCode));
        UseQtLanguage(FCode);
    }
    void TearDown() override {
        FreeMessageForm();
        UseLanguage("en_US");
        UseQtLanguage("en_US");
    }
    std::string FCode;
};

TEST_P(BoxInLanguage, EveryButtonShowsItsWholeCaption) {
    const std::vector<std::vector<int>> sets = {
        {mrAbort, mrRetry, mrIgnore}, {mrYes, mrNo, mrCancel}, {mrTryAgain, mrContinue, mrClose},
        {mrYesToAll, mrNoToAll, mrAll}, {mrOk, mrHelp}};
    TQtPrompter prompter;
    // Counts buttons over all the boxes. A box with no visible buttons would otherwise pass the
    // width check without checking anything.
    int shown = 0;
    for (size_t s = 0; s < sets.size(); ++s) {
        TMessageRequest r;
        r.Kind = TMsgKind::mkConfirmation;
        r.Caption = _("Confirm");
        r.Text = _("Save artwork before proceeding?");
        for (int result : sets[s])
            r.Buttons.push_back(StandardButton(result));
        WhenModal([&, s](QWidget* w) {
            auto* f = qobject_cast<TMessageForm*>(w);
            ASSERT_NE(f, nullptr);
            for (QPushButton* b : f->VisibleButtons()) {
                ++shown;
                // The size hint is the width the button asks for with its present caption, so
                // anything narrower would cut the text.
                EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
            }
            if (s == 0) f->grab().save(test::ArtifactPath(QString::fromStdString("box-" + FCode + ".png")));
            f->VisibleButtons().at(0)->click();
        });
        prompter.MessageBox(r);
    }
    // Four sets of three and one of two: 3 + 3 + 3 + 3 + 2 = 14.
    EXPECT_EQ(shown, 14);
    // The save question's own buttons.
    WhenModal([&](QWidget* w) {
        auto* f = static_cast<TMessageForm*>(w);
        f->grab().save(test::ArtifactPath(QString::fromStdString("box-" + FCode + "-save.png")));
        for (QPushButton* b : f->VisibleButtons())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        // The box has to be answered for the call below to return. The answer itself is not
        // checked here.
        f->ButtonCancel()->click();
    });
    ShowSaveDiscardCancelMessage(GetConfirmCaption(), _("Changes not yet saved."));
}

// Range leaves out its end, so the indices run from 0 to kUILanguageCount - 1. The code becomes
// part of the test name, where GoogleTest accepts only letters, digits and underscores, and each
// code must be different.
INSTANTIATE_TEST_SUITE_P(Languages, BoxInLanguage, ::testing::Range(0, kUILanguageCount),
                         [](const auto& info) { return LanguageIndexToCode(info.param); });

} // namespace
} // namespace lw
