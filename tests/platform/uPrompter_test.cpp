#include <gtest/gtest.h>

#include "uPrompter.h"

using namespace lw;

TEST(Prompter, ScriptedAnswersInOrderAndRecordsEveryQuestion) {
    TScriptedPrompter script;
    TScopedPrompter scope(script);
    // Answers are not tied to a kind of question; they are used in the order queued, so the calls
    // below must follow this same order.
    script.PushResult(mrAbort);
    TScriptedAnswer task;
    task.Result = 101;
    task.Verification = true;
    script.Push(task);
    script.PushFiles({"/a/x.png", "/a/y.png"});
    script.PushText("typed");
    script.PushCancel();

    TMessageRequest box;
    box.Kind = TMsgKind::mkError;
    box.Caption = "Error Notice";
    box.Text = "OpenGL 3.0 is required";
    box.Buttons = StandardButtons({mrAbort, mrIgnore});
    EXPECT_EQ(Prompter().MessageBox(box), mrAbort);

    TTaskRequest t;
    t.Title = "Lumiwash";
    t.Instruction = "Layer Merge";
    t.Content = "Merge the layers?";
    t.Buttons = {{"Merge", 100}, {"Merge visible", 101}};
    t.VerificationText = "Don't ask again";
    const TTaskResult tr = Prompter().TaskBox(t);
    // The result is the id of the chosen button, here the second one, not its position.
    EXPECT_EQ(tr.Result, 101);
    // The request left the box unticked, so the tick comes from the scripted answer.
    EXPECT_TRUE(tr.VerificationChecked);

    TFileDialogRequest open;
    open.Title = "Open";
    const TFileDialogResult fr = Prompter().OpenFileDialog(open); // single select: first file only
    EXPECT_TRUE(fr.Accepted);
    EXPECT_EQ(fr.Files, std::vector<std::filesystem::path>{"/a/x.png"});

    EXPECT_EQ(Prompter().InputBox({"Name", "Preset name:", "", false}).Value, "typed");
    // A cancelled folder choice is an empty optional, which cannot be mistaken for a path.
    EXPECT_FALSE(Prompter().SelectFolder({"Select Folder", "Select", {}}).has_value());
    EXPECT_EQ(script.Pending(), 0u);

    const auto& r = script.Records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].Kind, TPromptKind::pkMessage);
    EXPECT_EQ(r[0].MsgKind, TMsgKind::mkError);
    EXPECT_EQ(r[0].Caption, "Error Notice");
    EXPECT_EQ(r[0].Text, "OpenGL 3.0 is required");
    EXPECT_EQ(r[0].Buttons, (std::vector<TPromptButton>{{"&Abort", mrAbort}, {"&Ignore", mrIgnore}}));
    EXPECT_EQ(r[1].Kind, TPromptKind::pkTask);
    // The record joins instruction and content with a line break; the title is not part of the
    // text.
    EXPECT_EQ(r[1].Text, "Layer Merge\nMerge the layers?");
    EXPECT_EQ(r[1].Verification, "Don't ask again");
    EXPECT_EQ(r[2].Kind, TPromptKind::pkOpenFile);
    EXPECT_EQ(r[3].Kind, TPromptKind::pkInput);
    EXPECT_EQ(r[3].Text, "Preset name:");
    EXPECT_EQ(r[4].Kind, TPromptKind::pkFolder);
    EXPECT_EQ(r[4].Caption, "Select Folder");
}

TEST(Prompter, EmptyQueueTakesDefaultsAndCancelsDialogs) {
    TScriptedPrompter script;
    TScopedPrompter scope(script);
    // With no default named, the first button listed is the answer.
    EXPECT_EQ(ShowMessageBox(TMsgKind::mkConfirmation, "Confirm", "Sure?", {mrYes, mrNo}), mrYes);
    TMessageRequest r;
    r.Buttons = StandardButtons({mrYes, mrNo});
    // A named default wins over the button order, so No is returned although Yes comes first.
    r.DefaultResult = mrNo;
    EXPECT_EQ(Prompter().MessageBox(r), mrNo);
    TMessageRequest plain; // no buttons: one OK
    EXPECT_EQ(Prompter().MessageBox(plain), mrOk);
    EXPECT_EQ(script.Records().back().Buttons, std::vector<TPromptButton>{StandardButton(mrOk)});
    EXPECT_FALSE(Prompter().SaveFileDialog({}).Accepted);
    EXPECT_FALSE(Prompter().InputBox({}).Accepted);
    TTaskRequest t;
    // Without a scripted answer the check box keeps the state the request gave it.
    t.VerificationChecked = true;
    t.Buttons = {{"Go", 100}};
    EXPECT_EQ(Prompter().TaskBox(t).Result, 100);
    EXPECT_TRUE(Prompter().TaskBox(t).VerificationChecked);
}

TEST(Prompter, ScopesNestAndRestore) {
    // The prompter in place before the test is remembered by address, since the check below is
    // about the same object coming back.
    TPrompter* base = &Prompter();
    TScriptedPrompter outer, inner;
    {
        TScopedPrompter a(outer);
        {
            // The inner scope takes over until its block ends, then the outer script is asked
            // again. Scopes must therefore end in the reverse order of their start.
            TScopedPrompter b(inner);
            ShowErrorBox("E", "inner");
        }
        ShowErrorBox("E", "outer");
    }
    EXPECT_EQ(&Prompter(), base);
    ASSERT_EQ(inner.Records().size(), 1u);
    ASSERT_EQ(outer.Records().size(), 1u);
    EXPECT_EQ(outer.Records()[0].Text, "outer");
    EXPECT_EQ(outer.Records()[0].MsgKind, TMsgKind::mkError);
}
