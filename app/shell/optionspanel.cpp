#include "app/shell/optionspanel.h"

#include "platform/forms/widgets/splitter.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/outlook/vcoutlookbar.h"
#include "vcontrols/panels/vcpanel.h"

namespace {

// The width of a hidden panel: it keeps one pixel, so its splitter stays aligned beside it.
constexpr int32_t HiddenWidth = 1;

}  // namespace

TOptionsPanel::TOptionsPanel(const TControls& Controls, const THints& Hints)
    : FControls(Controls), FHints(Hints), FFirstWidth(Controls.Panel->Width()) {}

bool TOptionsPanel::Hidden() const {
  return FControls.HideButton->Tag() != 0;
}

void TOptionsPanel::CentreHideButton() {
  TSplitter* Splitter = FControls.Splitter;
  TvcImageBtn* Button = FControls.HideButton;
  Button->SetLeft(Splitter->Left() + Splitter->Width() / 2 - Button->Width() / 2);
  const int32_t Above = FControls.ToolBarAbove ? FControls.ToolBarAbove->Height() : 0;
  Button->SetTop((FControls.Panel->Height() + Above - Button->Height()) / 2);
}

void TOptionsPanel::SplitterMoved(const std::function<void()>& Arrange) {
  TvcPanel* Panel = FControls.Panel;
  TvcImageBtn* Button = FControls.HideButton;
  CentreHideButton();
  // Dragging the splitter of a hidden panel shows it again, at the width it was dragged to; a
  // panel dragged shut to its edge is hidden, so that the button offers to restore it.
  if (Panel->Width() > HiddenWidth) {
    Button->SetTag(0);
    Button->SetDown(false);
    Button->SetHint(FHints.Hide);
    FRememberedWidth = Panel->Width();
  } else if (!Hidden()) {
    Button->SetTag(1);
    Button->SetDown(true);
    Button->SetHint(FHints.Restore);
    Panel->SetWidth(HiddenWidth);
  }
  if (Arrange) Arrange();
  TvcOutlookBar* Bar = FControls.OutlookBar;
  Bar->SetWidth(Panel->Width() - Bar->Left() + 1);
}

void TOptionsPanel::ToggleHidden() {
  TvcImageBtn* Button = FControls.HideButton;
  Button->SetTag(Button->Tag() == 0 ? 1 : 0);
  if (Button->Tag() == 1) {
    Button->SetDown(true);
    Button->SetHint(FHints.Restore);
    FRememberedWidth = FControls.Panel->Width();
    FControls.Panel->SetWidth(HiddenWidth);
  } else {
    Button->SetDown(false);
    Button->SetHint(FHints.Hide);
    // A panel dragged shut to its edge (or a width of none in the settings file, or a sliver
    // an earlier run left there) would stay out of sight while the button says it is restored.
    FControls.Panel->SetWidth(FRememberedWidth >= LeastShownWidth ? FRememberedWidth : FFirstWidth);
  }
}

void TOptionsPanel::HideForLackOfRoom() {
  if (!Hidden()) ToggleHidden();
}

void TOptionsPanel::ShowHiddenState() {
  TvcImageBtn* Button = FControls.HideButton;
  Button->SetDown(Hidden());
  Button->SetHint(Hidden() ? FHints.Restore : FHints.Hide);
}
