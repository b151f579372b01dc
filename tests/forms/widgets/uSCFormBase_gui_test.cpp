// The styled base window under a real X server: the after-show and relayout events, centring over
// the owner, the layout kick and its guard, the caption's active and inactive looks, the close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizeGrip>

#include "WidgetInput.h"
#include "uSCFormBase.h"
#include "uTranslate.h"

using namespace lw;
using namespace lw::test;

namespace {

// Counts the handled private events and the layout kicks.
class TCountingForm : public TSCFormBase {
public:
    using TSCFormBase::TSCFormBase;
    int AfterShows = 0;
    int Relayouts = 0;
    int Resizes = 0;
    // Off by default, so that plain resizes are only counted. Switched on, the handler calls the
    // kick from inside the kick's own resizes.
    bool KickFromResize = false;

protected:
    void WMRefreshAfterShow() override {
        // Counts first and then runs the base handler, so the form still behaves like a plain
        // TSCFormBase. The two overrides below do the same.
        ++AfterShows;
        TSCFormBase::WMRefreshAfterShow();
    }
    void WMRefreshLayout() override {
        ++Relayouts;
        TSCFormBase::WMRefreshLayout();
    }
    void resizeEvent(QResizeEvent* E) override {
        ++Resizes;
        TSCFormBase::resizeEvent(E);
        if (KickFromResize) FixUIBugByChangingWidth(); // a resize handler that kicks again
    }
};

// Several rounds, so that events posted while others are being handled are delivered too.
void Pump() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Waits at most two seconds for the window to become active, in slices of up to 20 ms. It returns
// the state reached instead of failing, because activation depends on the window system; the
// caller decides what a false means.
bool WaitActive(QWidget* W) {
    QElapsedTimer t;
    t.start();
    while (!W->isActiveWindow() && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return W->isActiveWindow();
}

class SCFormBase : public ::testing::Test, public TAppFirst {};

TEST_F(SCFormBase, CreationSetsTheDefaultsAndTheOpaqueLook) {
    TSCFormBase f;
    EXPECT_TRUE(f.FixViaClientPanel());
    EXPECT_TRUE(f.InactiveCaptionToggle());
    EXPECT_FALSE(f.AcrylicBlur());
    EXPECT_EQ(f.BorderFrameWidth(), 1);
    EXPECT_EQ(f.AcrylicBlurAlpha(), 160);
    f.SetAcrylicBlurAlpha(255);
    EXPECT_EQ(f.AcrylicBlurAlpha(), 255);
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(f.CaptionBar()->height(), 33);
    EXPECT_EQ(f.CloseButton()->size(), QSize(45, 33));
    EXPECT_EQ(f.CloseButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(f.SizeBox()->isHidden());
    EXPECT_EQ(f.ScaleByPPI(31), 31);
    f.SetCaption("Paper");
    EXPECT_EQ(f.Caption(), "Paper");
    EXPECT_EQ(f.windowTitle(), "Paper");
}

TEST_F(SCFormBase, AfterShowIsPostedOncePerInstance) {
    TCountingForm f;
    f.show();
    // No event loop has run since show(), so a count of 1 here would mean that the handler was
    // called from within the show.
    EXPECT_EQ(f.AfterShows, 0); // posted, not sent: it runs after the show has completed
    Pump();
    EXPECT_EQ(f.AfterShows, 1);
    f.hide();
    f.show();
    Pump();
    f.hide();
    f.show();
    Pump();
    EXPECT_EQ(f.AfterShows, 1);
    EXPECT_TRUE(f.Refreshed());
}

TEST_F(SCFormBase, RelayoutActsOnlyWhileShowing) {
    TCountingForm f;
    f.KickFromResize = false;
    // Sends the kick through the window's width instead of the client panel, so that it can be
    // seen in Resizes.
    f.SetFixViaClientPanel(false);
    f.DWMClientMaximized();
    Pump();
    EXPECT_EQ(f.Relayouts, 1);
    EXPECT_EQ(f.Resizes, 0); // hidden: no kick
    f.show();
    Pump();
    // Showing the window can bring resize events of its own, so the baseline is taken after it.
    const int before = f.Resizes;
    f.DWMClientRestored();
    Pump();
    EXPECT_EQ(f.Relayouts, 2);
    EXPECT_GT(f.Resizes, before);
}

TEST_F(SCFormBase, CentringOverTheOwnerHappensAtTheNextShowOnly) {
    QWidget owner;
    // The odd size makes the halves uneven: with no frame around the owner, x is 100 + (801 - 200)
    // / 2 = 400 and y is 100 + (601 - 100) / 2 = 350, both rounded down.
    owner.setGeometry(100, 100, 801, 601);
    owner.show();
    struct Case {
        bool WithOwner;
        bool Flag;
        bool Centred;
    };
    // Centring needs both an owner and the flag; with either one missing the window stays where
    // move() put it.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        TSCFormBase f(c.WithOwner ? &owner : nullptr);
        f.resize(200, 100);
        f.move(10, 20);
        f.SetInitPositionFlag(c.Flag);
        f.show();
        Pump();
        const QRect o = owner.frameGeometry();
        const QPoint centred(o.left() + (o.width() - 200) / 2, o.top() + (o.height() - 100) / 2);
        EXPECT_EQ(f.pos() == centred, c.Centred) << c.WithOwner << c.Flag;
        if (!c.Centred) {
            EXPECT_EQ(f.pos(), QPoint(10, 20));
        }
        // The show uses the flag up, even when there was no owner to centre over. That is why the
        // second show below keeps (30, 40).
        EXPECT_FALSE(f.InitPositionFlag());
        // A second show does not centre again.
        f.hide();
        f.move(30, 40);
        f.show();
        Pump();
        EXPECT_EQ(f.pos(), QPoint(30, 40));
    }
}

TEST_F(SCFormBase, LayoutKickIsGuardedAndLeavesTheWidth) {
    TCountingForm f;
    f.SetFixViaClientPanel(false);
    f.resize(300, 200);
    f.show();
    Pump();
    // Set only after the first show, so that the resizes of showing do not start kicks.
    f.KickFromResize = true;
    const int before = f.Resizes;
    f.FixUIBugByChangingWidth(); // its own resizes call it again: those calls return at once
    // Qt sends a resize event only for a real change of size, so two events and a final width of
    // 300 mean one step away and one step back. Without the guard, each of the two would start
    // another kick.
    EXPECT_EQ(f.Resizes - before, 2);
    EXPECT_EQ(f.width(), 300);
    // Through the client panel no resize happens at all.
    f.SetFixViaClientPanel(true);
    const int again = f.Resizes;
    f.FixUI();
    EXPECT_EQ(f.Resizes, again);
    // The kick through the panel must leave no margin behind, or the contents would stay shifted.
    EXPECT_EQ(f.ClientPanel()->contentsMargins(), QMargins());
}

TEST_F(SCFormBase, InactiveCaptionGreysAndDims) {
    TSCFormBase f;
    // Called directly, so that both looks are checked whether or not the window system ever
    // activates the form.
    f.scStyledFormChangeActive(false);
    EXPECT_EQ(f.LabelCaption()->FontColor(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(f.CloseButton()->GlyphAlpha(), 150);
    f.scStyledFormChangeActive(true);
    EXPECT_EQ(f.LabelCaption()->FontColor(), f.palette().color(QPalette::ButtonText));
    EXPECT_EQ(f.CloseButton()->GlyphAlpha(), 255);

    // Real activation changes reach it.
    TSCFormBase other;
    f.show();
    other.show();
    f.activateWindow();
    WaitActive(&f);
    // Activation may never arrive on a bare X server; the check is then skipped rather than
    // failed.
    if (f.isActiveWindow()) {
        other.activateWindow();
        if (WaitActive(&other)) {
            EXPECT_EQ(f.CloseButton()->GlyphAlpha(), 150);
        }
    }
}

TEST_F(SCFormBase, CloseButtonLooksAndClosing) {
    TSCFormBase f;
    f.show();
    Pump();
    TCaptionCloseButton* b = f.CloseButton();
    EXPECT_EQ(b->FillColor().alpha(), 0);
    // The enter event is made by hand, so the hover look does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->FillColor(), QColor(255, 0, 0, 220));
    EXPECT_EQ(b->GlyphColor(), QColor(Qt::white));
    // setDown shows the pressed look without a click, so the window stays open for the checks that
    // follow.
    b->setDown(true);
    EXPECT_EQ(b->FillColor(), QColor(255, 0, 0, 180));
    b->setDown(false);
    Leave(b);
    EXPECT_EQ(b->FillColor().alpha(), 0);
    b->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SCFormBase, LongCaptionIsElidedAndTheCaptionBarMovesTheWindow) {
    TSCFormBase f;
    f.SetCaption("A caption far too long to fit into the caption bar of this small window");
    f.show();
    Pump();
    EXPECT_TRUE(f.LabelCaption()->ShownText().endsWith(QChar(0x2026)));
    // No window manager here: the window moves itself.
    const QPoint start = f.pos();
    // The pointer goes from (10, 10) to (40, 30) in a single move, and the window has to follow by
    // the same (30, 20). The positions are relative to the label, which travels with the window.
    Press(f.LabelCaption(), QPoint(10, 10));
    Move(f.LabelCaption(), QPoint(40, 30));
    Release(f.LabelCaption(), QPoint(40, 30));
    Pump();
    EXPECT_EQ(f.pos(), start + QPoint(30, 20));
    f.SetUseResizeBox(true);
    EXPECT_TRUE(f.SizeBox()->isVisible());
    // The size box has to sit exactly in the window's bottom right corner.
    EXPECT_EQ(f.SizeBox()->geometry().bottomRight(), f.rect().bottomRight());
}

TEST_F(SCFormBase, TextsOfTheFormAreTranslated) {
    ASSERT_TRUE(UseLanguage("de"));
    TSCFormBase f;
    auto* label = new QLabel("Confirm", f.ClientPanel());
    auto* button = new QPushButton("Error", f.ClientPanel());
    button->setToolTip("Select");
    auto* untranslated = new QLabel("no such text", f.ClientPanel());
    // Only the panel's tree is walked here, and a text without a catalogue entry keeps its
    // wording.
    TSCFormBase::TranslateComponent(f.ClientPanel());
    // English is restored before the checks, because a failing ASSERT leaves the function at once
    // and would let German leak into later tests. The widgets keep the texts already written to
    // them.
    UseLanguage("en_US");
    ASSERT_TRUE(HasCatalogue("de"));
    EXPECT_EQ(label->text(), QString::fromUtf8("Best\u00e4tigen"));
    EXPECT_NE(button->text(), "Error");
    EXPECT_NE(button->toolTip(), "Select");
    EXPECT_EQ(untranslated->text(), "no such text");
}

} // namespace
