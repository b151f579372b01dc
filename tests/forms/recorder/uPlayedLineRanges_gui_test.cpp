// Played stroke lines with every panel bound as start-up binds them: a number no recording holds
// (the largest and smallest a line can carry, an index beyond every list) is held to its row's range
// or changes nothing; it never widens a range, picks a preset or a layer that is not there, or gives
// the brush a pressure or a spine no pen could.
#include "SettingsWindowFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "uBrushHead.h"
#include "uBrushLoading.h"
#include "uBrushSkeleton.h"
#include "uMainWindow.h"
#include "uMasterWetness.h"
#include "uPaintSim.h"
#include "uPaper.h"
#include "uProfileSets.h"
#include "uRecorderPlayback.h"
#include "uSettingDefs.h"
#include "uSimLayers.h"
#include "uSimStepper.h"
#include "uStrokeRecorder.h"
#include "uTuft.h"

namespace lw {
namespace {

// Feeds recorded lines to a stroke recorder bound to the form's playback and checks the state they
// leave behind. SetUp binds first and then wraps the recorder's pose handler, so the pressure can
// be read while the earlier handler still runs. Play loads a list of lines and steps through its
// frames; the test runs a table of such lists, each with a condition evaluated afterwards. Nothing
// is reset between entries, so their order matters.
class PlayedLineRanges : public TSettingsWindowFixture {
protected:
    // Set in the constructor, so the flag already stands when the base SetUp runs.
    PlayedLineRanges() { BindEveryPage = true; }
    void SetUp() override {
        TSettingsWindowFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call; without this
        // check the lines below would use a form that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        Form->Logic().Playback->Bind(Rec);
        // The pose as the recorder hands it on (the brush takes it only while it may be driven).
        Rec.OnApplyBrushPost = [this, was = Rec.OnApplyBrushPost](const TBrushPost& p, bool physics) {
            // Kept before the earlier handler is called, so the value is seen whether or not the
            // brush takes the pose.
            Pressure = p.Pressure;
            if (was) was(p, physics);
        };
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, when Form may be null. Unbinding
        // comes before Rec, a member of this object, is destroyed.
        if (Form) Form->Logic().Playback->Unbind();
        TSettingsWindowFixture::TearDown();
    }
    // Plays the lines' frames one after the other, as playback steps through them.
    void Play(const std::vector<std::string>& lines) {
        // A failed assertion leaves only Play, not the calling test, whose next checks still run.
        // The message reads the first line, so the list must not be empty.
        ASSERT_TRUE(Rec.LoadfromStringList(lines)) << lines.front() << ": " << Rec.LastLoadError;
        for (int i = 0; i < Rec.GetFrameCount(); ++i) {
            Rec.StrokeFrameIndex = i;
            Rec.PlayOneStep();
        }
    }
    TStrokeRecorder Rec;
    // Starts outside 0 to 1, so an expected pressure of 0 or 1 cannot be met unless a pose has
    // arrived.
    float Pressure = -1.0f;
};

// Builds a b line of 30 numbers, all 0.01 but the eighth. Spine(0.5f) puts 0.500000 there, which
// the test reads back as Data[1].LatLineAngle; with 1e6f the whole spine must stay as it was, not
// just that value.
std::string Spine(float odd) {
    std::string s = "b";
    for (int i = 0; i < 30; ++i)
        s += i == 7 ? " " + std::to_string(odd) : " 0.01";
    return s;
}

TEST_F(PlayedLineRanges, EveryNumberIsHeldToItsRangeOrChangesNothing) {
    TSettingsModel& m = Sim->Settings;
    TBrushHead& h = *BrushHead;
    using B = TBrushCtl;
    using C = TColorsCtl;
    using P = TPaperMatCtl;
    const TSettingId size = B::FrameSlider_Brush_Size, stiff = B::FrameImageSlider_Brush_Stiffness,
                     scratch = B::FrameImageSlider_Feibai_Easy, blend = C::FrameImageSlider_Color_Blend,
                     saturated = P::FrameImageSlider_Color_Deposit_On_Saturated_Paper,
                     shiftX = P::FrameSlider_PaperTexShiftX, shiftY = P::FrameSlider_PaperTexShiftY;
    const double sizeMax = m.Max(size);
    auto at = [&m](TSettingId id, double v) { return std::abs(m.Float(id) - v) < 1e-6; };
    auto ranges = [&] { return m.Max(size) == sizeMax && m.Min(size) == 0; };
    const int brushPreset = ProfileSets->Brush().CurrentProfile(), colourPreset = ProfileSets->Colors().CurrentProfile();
    const int layers = Paper->LayerManager->Count();
    const TPigmentAdjusterMode adjuster = h.PigmentAdjusterMode();
    // The reference is read back from the spine, so it holds whatever the spine reports for an
    // empty configuration.
    h.MainTuft().Skeleton->Spine->SetConfiguration({});
    const TSpineConfig spine = h.MainTuft().Skeleton->Spine->GetConfiguration();
    // Just inside the float limit of about 3.4028e38, so both are finite as floats, yet far beyond
    // the range of int.
    const std::string big = "3.4e38", small = "-3.4e38";

    struct Case {
        std::vector<std::string> Lines;
        // Runs after all of the entry's lines. An entry may lean on the one before: the first d
        // entry drives blend to its maximum and saturated to its minimum, and the next, whose
        // indices fit no setting, must leave both there.
        std::function<bool()> Holds;
    } cases[] = {
        // A spine first, while the brush holds the one set above.
        {{Spine(1e6f)}, [&] { return h.MainTuft().Skeleton->Spine->GetConfiguration().Data == spine.Data; }},
        {{Spine(0.5f)}, [&] { return h.MainTuft().Skeleton->Spine->GetConfiguration().Data[1].LatLineAngle == 0.5f; }},
        {{"B " + big}, [&] { return h.Size() == static_cast<int>(sizeMax) && m.Int(size) == h.Size() && ranges(); }},
        {{"B " + small}, [&] { return m.Int(size) == static_cast<int>(m.Min(size)) && ranges(); }},
        {{"f " + big}, [&] { return at(stiff, m.Max(stiff)); }},
        {{"f " + small}, [&] { return at(stiff, m.Min(stiff)); }},
        {{"i " + big}, [&] { return at(scratch, m.Max(scratch)); }},
        {{"i " + small}, [&] { return at(scratch, m.Min(scratch)); }},
        {{"d 0 " + big, "d 1 " + small}, [&] { return at(blend, m.Max(blend)) && at(saturated, m.Min(saturated)); }},
        {{"d 2147483647 0.5", "d " + small + " 0.5"},
         [&] { return at(blend, m.Max(blend)) && at(saturated, m.Min(saturated)); }},
        {{"x " + big + " " + small}, [&] { return at(shiftX, m.Max(shiftX)) && at(shiftY, m.Min(shiftY)); }},
        {{"t " + big + " " + small},
         [&] { return Sim->FlowGravity.FRawVector.x == 0.05f && Sim->FlowGravity.FRawVector.y == -0.05f; }},
        {{"w " + big}, [&] { return h.BrushLoading->MasterWetness().FValue == 1.0f; }},
        {{"w " + small}, [&] { return h.BrushLoading->MasterWetness().FValue == 0.01f; }},
        {{"a 3 " + big, "a 0 " + small},
         [&] {
             const TBrushLoading& l = *h.BrushLoading;
             return l.AdjustmentShift.FAdjustmentRounded == 1.0f && l.AdjustmentLightness.FAdjustmentRounded == -1.0f;
         }},
        {{"e " + big}, [&] { return h.Eraser.Control() == ecRub; }},
        {{"e " + small}, [&] { return h.Eraser.Control() == ecOff; }},
        {{"h 3 " + big, "h 3 " + small, "h " + big + " 1"}, [&] { return h.PigmentAdjusterMode() == adjuster; }},
        {{"k " + big}, [] { return SimStepper.WetAreaLock == 2; }},
        {{"k " + small}, [] { return SimStepper.WetAreaLock == 0; }},
        {{"m " + big, "m " + small}, [] { return true; }},
        {{"l " + big + " 255 0 0", "l " + small + " 255 0 0"},
         [&] {
             // Without a ramp there are no stops to count, so null passes.
             const TGradientRamp* g = h.BrushLoading->GradientEditorColorBase();
             return !g || g->StopCount() <= TBrushLoading::kMaxRecordedNodes;
         }},
        {{"T " + big, "T " + small, "C " + big, "C " + small},
         [&] {
             return ProfileSets->Brush().CurrentProfile() == brushPreset &&
                    ProfileSets->Colors().CurrentProfile() == colourPreset;
         }},
        {{"L " + big + " " + small, "L 0 " + big + " 1", "L 0 0 " + small},
         [&] { return Paper->LayerManager->Count() == layers; }},
        {{"P 100 0", "P " + big + " " + small},
         [&] { return std::abs(Paper->TexSpaceDelta().x) <= 1.0f && std::abs(Paper->TexSpaceDelta().y) <= 1.0f; }},
        {{"P 0 100"}, [] { return !Paper->IsTranslating(); }},
        {{"s 0 0.5 0 25 5 0 " + big}, [&] { return Pressure == 1.0f; }},
        {{"s 0 0.5 0 25 5 0 " + small}, [&] { return Pressure == 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines.front());
        Play(c.Lines);
        EXPECT_TRUE(c.Holds());
        // Checked after every entry, not just the size ones. The m entry's own condition is
        // constantly true, so this and getting through the playback are what it tests.
        EXPECT_EQ(m.Max(size), sizeMax);
    }
}

} // namespace
} // namespace lw
