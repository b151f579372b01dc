// The shared message box: buttons and results of each kind, their order, glyphs and frame colours,
// Esc, the font rule, a fresh layout for every call, and the prompter's boxes and save dialog.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <filesystem>

#include "CustomDialog.h"
#include "ModalHelpers.h"
#include "QtTestApp.h"
#include "TestSupport.h"
#include "uDialogMessage.h"
#include "uQtPrompter.h"

namespace lw {
namespace {

using test::WhenModal;

// Object names identify the buttons whatever their captions say, and the order of the input is
// kept.
QStringList Names(const std::vector<TMessageButton*>& Buttons) {
    QStringList out;
    for (auto* b : Buttons)
        out << b->objectName();
    return out;
}

// The message form is kept between calls, so it is freed after each test. The next test then
// starts with a newly built one.
class MessageForm_ : public ::testing::Test {
protected:
    void SetUp() override { test::QtApp(); }
    void TearDown() override { FreeMessageForm(); }
};

// One kind of box. Show blocks until the box is answered, and Results[i] is what it must return
// after a click on Buttons[i], so the two lists must have the same length and order.
struct TKindCase {
    const char* Name;
    std::function<int()> Show;
    QStringList Buttons; // left to right
    std::vector<int> Results;
    int Glyph;
    QColor Colour;
};

TEST_F(MessageForm_, EachKindShowsItsButtonsGlyphAndFrameAndReturnsTheButtonsResults) {
    // The results are written as plain numbers: 1 is OK, 2 Cancel, 6 Yes and 7 No. Save and Quit
    // answer with 6, Discard with 7. The "yes no" row expects the names Button_OK and
    // Button_Cancel because these two buttons are reused with other results.
    const std::vector<TKindCase> cases = {
        {"info", [] { return ShowInfoMessage("C", "T"); }, {"Button_OK"}, {1}, 90, clMessageBlue},
        {"error", [] { return ShowErrorMessage("C", "T"); }, {"Button_OK"}, {1}, 87, clMessageRed},
        {"confirm",
         [] { return ShowConfirmMessage("C", "T"); },
         {"Button_OK", "Button_Cancel"},
         {1, 2},
         89,
         clMessageBlue},
        {"save",
         [] { return ShowSaveDiscardCancelMessage("C", "T"); },
         {"Button_Save", "Button_Discard", "Button_Cancel"},
         {6, 7, 2},
         90,
         clMessageBlue},
        {"quit",
         [] { return ShowQuitCancelMessage("C", "T"); },
         {"Button_Quit", "Button_Cancel"},
         {6, 2},
         90,
         clMessageBlue},
        {"aborted", [] { return ShowUserAbortedMessage("T"); }, {"Button_OK"}, {1}, 94, clMessageRed},
        {"open folder",
         [] { return ShowMessageForm("C", "T", mbfOpenFolder | mbfOK, 90, clMessageBlue); },
         {"Button_OpenFolder", "Button_OK"},
         {12, 1},
         90,
         clMessageBlue},
        {"yes no",
         [] { return ShowMessageForm("C", "T", mbfYes | mbfNo, 89, clMessageBlue); },
         {"Button_OK", "Button_Cancel"},
         {6, 7},
         89,
         clMessageBlue},
    };
    for (const auto& c : cases) {
        // A click closes the box, so each kind is opened once for every button it has: the save
        // question three times, with 6, 7 and 2 as answers.
        for (size_t pick = 0; pick < c.Results.size(); ++pick) {
            SCOPED_TRACE(std::string(c.Name) + " button " + std::to_string(pick));
            QStringList shown;
            int glyph = 0;
            QColor frame, glyphColour;
            bool stopOnOK = false;
            std::vector<int> xs;
            // Everything is copied out while the box is open and compared after it has closed. The
            // click comes last, since it ends the box.
            WhenModal([&](QWidget* w) {
                auto* f = qobject_cast<TMessageForm*>(w);
                ASSERT_NE(f, nullptr);
                auto buttons = f->VisibleButtons();
                shown = Names(buttons);
                // mapTo turns each position into the form's own coordinates, so the values can be
                // compared whatever widget the buttons sit in.
                for (auto* b : buttons)
                    xs.push_back(b->mapTo(f, QPoint(0, 0)).x());
                glyph = f->MessageImage()->GlyphIndex();
                glyphColour = f->MessageImage()->GlyphColor();
                frame = f->FrameColor();
                stopOnOK = f->ButtonOK()->Kind() == TMessageButton::bkStop;
                buttons.at(pick)->click();
            });
            EXPECT_EQ(c.Show(), c.Results[pick]);
            EXPECT_EQ(shown, c.Buttons);
            // The names come in the order of VisibleButtons. Rising x positions show that this is
            // also the order on the screen.
            EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
            EXPECT_EQ(glyph, c.Glyph);
            EXPECT_EQ(glyphColour, c.Colour);
            EXPECT_EQ(frame, c.Colour);
            // Glyph 87 belongs to the error row alone, so in the other rows the OK button must not
            // be of the stop kind.
            EXPECT_EQ(stopOnOK, c.Glyph == 87);
            EXPECT_FALSE(IsMessageFormShowing());
        }
    }
}

TEST_F(MessageForm_, YesNoCaptionsAndTheStopGlyphDoNotCarryOverToTheNextBox) {
    WhenModal([](QWidget* w) { static_cast<TMessageForm*>(w)->ButtonOK()->click(); });
    // Puts the shared form in the state that could leak: OK answers as Yes, Cancel stands for No,
    // and the glyph is 87. The confirm box that follows must show none of it.
    EXPECT_EQ(ShowMessageForm("C", "T", mbfYes | mbfNo, 87, clMessageRed), mrYes);
    QString ok, cancel;
    int okResult = 0, cancelResult = 0;
    // Starts as true, the value that fails, so the last check cannot pass unless the box was
    // really inspected.
    bool stop = true;
    WhenModal([&](QWidget* w) {
        auto* f = static_cast<TMessageForm*>(w);
        ok = f->ButtonOK()->text();
        cancel = f->ButtonCancel()->text();
        okResult = f->ButtonOK()->Result();
        cancelResult = f->ButtonCancel()->Result();
        stop = f->ButtonOK()->Kind() == TMessageButton::bkStop;
        f->ButtonCancel()->click();
    });
    EXPECT_EQ(ShowConfirmMessage("C", "T"), mrCancel);
    EXPECT_EQ(ok, "OK");
    EXPECT_EQ(cancel, "&Cancel");
    EXPECT_EQ(okResult, mrOk);
    EXPECT_EQ(cancelResult, mrCancel);
    EXPECT_FALSE(stop);
}

TEST_F(MessageForm_, EscAndClosingTheBoxGiveCancel) {
    WhenModal([](QWidget* w) {
        // The key press is sent straight to the box and carries the character 27, so the test does
        // not depend on which widget has the focus.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
        QApplication::sendEvent(w, &esc);
    });
    EXPECT_EQ(ShowSaveDiscardCancelMessage("C", "T"), mrCancel);
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(ShowQuitCancelMessage("C", "T"), mrCancel);
}

TEST_F(MessageForm_, ShortTextsGetTheLargerFontEveryCallStartsFromTheLayoutFont) {
    // The limit lies between 49 and 50 characters: 49 gives 11 points, 50 gives 13 pixels, and an
    // empty text counts as short. QFont reports -1 for the unit that is not in use, so each row
    // also tells which of the two was set.
    struct {
        int Length;
        int Point;
        int Pixel;
    } cases[] = {{49, 11, -1}, {50, -1, 13}, {0, 11, -1}, {200, -1, 13}};
    // Short and long texts alternate, so a font left over from the call before would show up as a
    // wrong size in the next one.
    for (auto c : cases) {
        SCOPED_TRACE(c.Length);
        QFont font;
        WhenModal([&](QWidget* w) {
            font = static_cast<TMessageForm*>(w)->MessageLabel()->font();
            static_cast<TMessageForm*>(w)->ButtonOK()->click();
        });
        ShowInfoMessage("C", QString(c.Length, 'x'));
        EXPECT_EQ(font.pointSize(), c.Point);
        EXPECT_EQ(font.pixelSize(), c.Pixel);
    }
}

// No message is cut off: a long path wraps inside the box, and a long text makes the box wider and
// then taller until every line shows; a short one keeps the box's usual size.
TEST_F(MessageForm_, EveryMessageShowsWholeInsideTheBox) {
    // The only space is near the start. The rest has no blank to wrap at and must be broken within
    // the path itself.
    const QString path = "/home/someone/Pictures/watercolour studies/2026/a_very_long_folder_name_that_"
                         "goes_on_and_on/sketchbook_page_with_a_long_name_too.qaw";
    QString many;
    for (int i = 0; i < 18; ++i)
        many += QString("Line %1 of a message that has a good deal to say about what went wrong.\n").arg(i);
    struct {
        const char* Name;
        QString Text;
        // Whether the box may become taller than its usual 255. The long path alone must still fit
        // in that height.
        bool Grows;
    } cases[] = {{"short", "Saved.", false},
                 {"one long path", "Unable to save to file " + path + ". Permission denied", false},
                 {"many lines", many + path, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QSize box, label;
        int needed = 0, labelRight = 0, boxInner = 0;
        WhenModal([&](QWidget* w) {
            auto* form = static_cast<TMessageForm*>(w);
            QLabel* l = form->MessageLabel();
            box = form->size();
            label = l->size();
            // The height the wrapped text needs at the width the label really got. If the label is
            // lower than this, the last lines are cut off.
            needed = l->heightForWidth(l->width());
            // The label's right edge in the form's coordinates, so it can be compared with the
            // form's width.
            labelRight = l->mapTo(form, QPoint(l->width(), 0)).x();
            boxInner = form->width();
            form->grab().save(test::ArtifactPath(QString("message_fit_%1.png").arg(c.Name).replace(' ', '_')));
            form->ButtonOK()->click();
        });
        ShowErrorMessage("Lumiwash - Error", c.Text);
        EXPECT_LE(needed, label.height()) << "the text is cut off at the bottom";
        EXPECT_LE(labelRight, boxInner) << "the text runs out of the box";
        if (c.Grows)
            EXPECT_GT(box.height(), 255);
        else
            EXPECT_LE(box.height(), 255);
    }
}

TEST_F(MessageForm_, IsShowingOnlyWhileABoxIsOpen) {
    EXPECT_FALSE(IsMessageFormShowing());
    bool during = false;
    QColor frameLeft;
    WhenModal([&](QWidget* w) {
        during = IsMessageFormShowing();
        const QImage shot = w->grab().toImage();
        shot.save(test::ArtifactPath("message_save_prompt.png"));
        // Reads the drawn picture at the left edge, halfway down, where only the frame can be. The
        // height is taken from the image and not from the widget, so the point stays in the middle
        // on a scaled screen too.
        frameLeft = shot.pixelColor(0, shot.height() / 2);
        static_cast<TMessageForm*>(w)->ButtonSave()->click();
    });
    ShowSaveDiscardCancelMessage(GetConfirmCaption(), "The artwork has changed. Save it before closing?");
    EXPECT_TRUE(during);
    EXPECT_EQ(frameLeft, clMessageBlue); // the frame as drawn
    EXPECT_FALSE(IsMessageFormShowing());
    EXPECT_EQ(GetConfirmCaption(), "Lumiwash - Confirm");
}

TEST_F(MessageForm_, ThePrompterAsksInTheStyledBoxWithItsOwnButtons) {
    TQtPrompter prompter;
    TMessageRequest r;
    r.Kind = TMsgKind::mkError;
    r.Caption = "Cap";
    r.Text = "Text";
    r.Buttons = StandardButtons({mrAbort, mrRetry, mrIgnore});
    // The default is the second button and the Escape answer the third, while the test clicks the
    // first. The three results differ, so each shows which path gave it.
    r.DefaultResult = mrRetry;
    r.EscapeResult = mrIgnore;
    QStringList captions;
    QString caption;
    QWidget* focused = nullptr;
    QColor frame;
    WhenModal([&](QWidget* w) {
        auto* f = qobject_cast<TMessageForm*>(w);
        ASSERT_NE(f, nullptr);
        for (auto* b : f->VisibleButtons())
            captions << b->text();
        caption = f->Caption();
        frame = f->FrameColor();
        // Tests the default flag in place of keyboard focus and leaves the pointer null if the
        // second button does not have it. The pointer is only compared with null after the box has
        // closed.
        focused = f->VisibleButtons().at(1)->isDefault() ? f->VisibleButtons().at(1) : nullptr;
        f->VisibleButtons().at(0)->click();
    });
    EXPECT_EQ(prompter.MessageBox(r), mrAbort);
    EXPECT_EQ(captions.size(), 3);
    EXPECT_EQ(caption, "Cap");
    EXPECT_EQ(frame, clMessageRed);
    EXPECT_NE(focused, nullptr);

    // Esc gives the request's own answer; no buttons means one OK.
    WhenModal([](QWidget* w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
    });
    EXPECT_EQ(prompter.MessageBox(r), mrIgnore);
    // The default and Escape results of the old buttons are still set in the request. The box must
    // offer its single OK regardless and answer mrOk.
    r.Buttons.clear();
    int count = 0;
    WhenModal([&](QWidget* w) {
        count = int(static_cast<TMessageForm*>(w)->VisibleButtons().size());
        static_cast<TMessageForm*>(w)->VisibleButtons().at(0)->click();
    });
    EXPECT_EQ(prompter.MessageBox(r), mrOk);
    EXPECT_EQ(count, 1);
}

// A task box with more buttons than fit side by side on the screen (the first run's twelve
// languages, at twice the text size as on a doubled-scale screen) shows every caption whole, inside
// the screen. Screenshot: build/artifacts/forms/taskbox-large-text.png.
TEST_F(MessageForm_, ATaskBoxWithManyButtonsShowsEveryCaptionWhole) {
    // The application font applies to every widget, so it is saved here and put back as soon as
    // the box has closed, before the checks.
    const QFont saved = QApplication::font();
    QFont large = saved;
    large.setPointSizeF(saved.pointSizeF() * 2);
    QApplication::setFont(large);
    TQtPrompter prompter;
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = "Choose the language of the user interface";
    const char* names[] = {"English", "中文 (繁體)", "日本語", "Français", "Español", "Suomi",
                           "Hrvatski", "한국어", "Deutsch", "Italiano", "Português", "العربية"};
    // The results are 100 to 111 in the order of the names. Português has index 10, which gives
    // the expected answer 110.
    for (int i = 0; i < 12; ++i)
        r.Buttons.push_back({names[i], 100 + i});
    r.DefaultResult = 100;
    r.AllowCancel = false;
    std::vector<std::string> cut;
    QRect box, screen;
    WhenModal([&](QWidget* w) {
        // Laying out the box posts further events, so several rounds are run before anything is
        // measured. A single round could catch sizes that are not final.
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        // The frame geometry includes the title bar and borders, and the available geometry leaves
        // out space reserved by the desktop, so the whole window has to fit in the usable area.
        box = w->frameGeometry();
        screen = w->screen()->availableGeometry();
        QPushButton* portuguese = nullptr;
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            // The caption's width plus 8 pixels for the button's edges. Cut captions are collected
            // and not asserted on the spot, so the box still gets its answer and the failure can
            // name the first one.
            if (b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 8) cut.push_back(b->text().toStdString());
            if (b->text() == QString::fromUtf8("Português")) portuguese = b;
        }
        w->grab().save(test::ArtifactPath("taskbox-large-text.png"));
        ASSERT_NE(portuguese, nullptr);
        portuguese->click();
    });
    const int answer = prompter.TaskBox(r).Result;
    QApplication::setFont(saved);
    EXPECT_EQ(answer, 110);
    EXPECT_TRUE(cut.empty()) << cut.size() << " captions cut, the first: " << (cut.empty() ? "" : cut[0]);
    EXPECT_TRUE(screen.contains(box)) << box.width() << "x" << box.height() << " on " << screen.width() << "x"
                                      << screen.height();
}

TEST_F(MessageForm_, ATaskBoxStaysAboveTheFloatingPanels) {
    // The floating control panel and the tool windows stay on top; a modal task box under one of
    // them blocked the whole program with its question out of sight.
    TQtPrompter prompter;
    TTaskRequest r;
    r.Title = "Lumiwash";
    r.Instruction = "No stylus detected";
    r.VerificationText = "Don't show again";
    r.AllowCancel = true;
    bool onTop = false;
    WhenModal([&](QWidget* w) {
        // The flag is read while the box is open, and the result is checked once TaskBox has
        // returned.
        onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        w->close();
    });
    prompter.TaskBox(r);
    EXPECT_TRUE(onTop);
}

// The suffix is taken from the filter only when it has exactly one pattern with a real extension,
// and it keeps its case: "(*.png)" gives "png". Several patterns, a wildcard extension or no
// pattern at all give the fallback.
TEST(SaveDialogSuffix, TheChosenTypesExtensionOrTheFallback) {
    const struct {
        const char* Item;
        const char* Want;
    } cases[] = {
        {"Lumiwash Stroke Files (*.QST)", "QST"},
        {"PNG (*.png)", "png"},
        {"Pictures (*.png *.jpg)", "QST"}, // several patterns: the request's own
        {"All files (*)", "QST"},
        {"Odd (*.*)", "QST"},
        {"No pattern", "QST"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuffixOfFilter(c.Item, "QST"), QString(c.Want)) << c.Item;
}

TEST_F(MessageForm_, ASavedNameTypedWithoutExtensionGetsTheChosenTypes) {
    // The recorder saved "name.QST" but was handed "name" back, looked for that file and reloaded
    // nothing; every caller wants the name of the file it writes.
    const std::filesystem::path dir = test::TempHome() / "save-dialog";
    std::filesystem::create_directories(dir);
    TQtPrompter prompter;
    TFileDialogRequest r;
    r.Title = "Save Strokes To File";
    // The filter is made of pairs, a label and its pattern, so it has two types. FilterIndex
    // counts them from 1: 1 is QST and 2 is QPT.
    r.Filter = "Lumiwash Stroke Files (*.QST)|*.QST|Lumiwash Painting Files (*.QPT)|*.QPT";
    // Matches the first type only. In the second round the chosen type has to win over it, giving
    // strokes.QPT and not strokes.QST.
    r.DefaultExt = ".QST";
    r.InitialDir = dir;
    for (const int type : {1, 2}) {
        r.FilterIndex = type;
        // Set again in each round, without an extension, so that the suffix in the result can only
        // come from the dialog.
        r.FileName = "strokes";
        WhenModal([](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(d, nullptr);
            QMetaObject::invokeMethod(d, "accept"); // as the Save button does
        });
        const TFileDialogResult res = prompter.SaveFileDialog(r);
        ASSERT_TRUE(res.Accepted);
        // The returned path must already carry the extension. The file is never written, so the
        // second round starts from the same empty folder.
        EXPECT_EQ(res.Files.front(), dir / (type == 1 ? "strokes.QST" : "strokes.QPT"));
        EXPECT_EQ(res.FilterIndex, type);
    }
}

TEST_F(MessageForm_, AQuestionAskedWhileABoxIsOpenGetsABoxOfItsOwn) {
    TQtPrompter prompter;
    // No button gives -1, so the final check also shows that the inner box was really asked and
    // answered.
    int inner = -1;
    WhenModal([&](QWidget* outer) {
        // Registered while the outer box is open and before the inner one is asked, since
        // MessageBox blocks until its own box is answered.
        WhenModal([&, outer](QWidget* w) {
            EXPECT_NE(w, outer);
            static_cast<TMessageForm*>(w)->VisibleButtons().at(0)->click();
        });
        TMessageRequest r;
        r.Text = "inner";
        r.Buttons = StandardButtons({mrYes, mrNo});
        inner = prompter.MessageBox(r);
        // The outer box is answered only after the inner one has closed. Had both used one form,
        // the inner question would have replaced the outer one's buttons, and this Cancel would
        // not reach the outer call.
        static_cast<TMessageForm*>(outer)->ButtonCancel()->click();
    });
    EXPECT_EQ(ShowConfirmMessage("C", "outer"), mrCancel);
    EXPECT_EQ(inner, mrYes);
}

TEST_F(MessageForm_, CustomDialogButtonsCarryTheCallersCaptions) {
    QStringList captions;
    WhenModal([&](QWidget* w) {
        QList<QPushButton*> buttons = w->findChildren<QPushButton*>();
        QPushButton* keep = nullptr;
        // Collects every push button in the dialog, so an extra one would make the list comparison
        // at the end fail.
        for (auto* b : buttons) {
            captions << b->text();
            // The captions are matched to the buttons in the order Yes, No, Cancel. "Keep" is the
            // second and therefore stands for No, which is why the call must return mrNo.
            if (b->text() == "Keep") keep = b;
        }
        ASSERT_NE(keep, nullptr);
        keep->click();
    });
    EXPECT_EQ(CustomMessageDlg("Replace the file?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel,
                               {"Replace", "Keep", "Stop"}),
              mrNo);
    // Sorted because findChildren follows the object tree, which need not be the order on the
    // screen. The test is about the captions and not their places.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Keep", "Replace", "Stop"}));
}

} // namespace
} // namespace lw
