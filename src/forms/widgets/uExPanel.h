#pragma once
// A collapsible section of a tool panel: a caption bar that rolls the section up or down, above a
// client area the panel fills. Tag is the lowest user level that shows the section (negative: never
// shown, a section kept for later); SetUserLevel applies that rule to every section under a widget.
// Rolling up or down raises OnRollUp and RolledUpChanged; the panels store RolledUp with their pages.
// Main thread only.
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace lw {

class TExPanel : public QWidget {
    Q_OBJECT
public:
    explicit TExPanel(const QString& Caption, QWidget* Parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& C);

    bool RolledUp() const { return FRolledUp; }
    void SetRolledUp(bool R);

    int Tag() const { return FTag; }
    void SetTag(int T) { FTag = T; }

    // The area under the caption; its layout is a top-aligned vertical box.
    QWidget* Client() const { return FClient; }
    QVBoxLayout* ClientLayout() const { return FClientLayout; }
    QToolButton* CaptionButton() const { return FCaptionButton; }

    // Sets the client height to the control's bottom edge and bottom margin (a fixed-height section).
    void FitPanelHeightToControl(const QWidget* Control);

    std::function<void(TExPanel*)> OnRollUp;

    // Shows every section under Root with 0 <= Tag <= Level and hides the rest.
    static void SetUserLevel(QWidget* Root, int Level);

signals:
    void RolledUpChanged(bool RolledUp);

private:
    void UpdateArrow();

    QToolButton* FCaptionButton;
    QWidget* FClient;
    QVBoxLayout* FClientLayout;
    bool FRolledUp = false;
    int FTag = 0;
};

} // namespace lw
