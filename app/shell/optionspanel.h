#pragma once
// One options panel beside a page's picture (the WebCam page's, with the options table, and the
// Image page's, with that page's effects): the splitter that sizes it, the hide button centred on
// the splitter (F8), and the outlook bar inside it that follows its width.
//
// The panel is shown (the hide button up, its tag 0) or hidden (the button down, tag 1, the panel
// one pixel wide). The width it had when it was last shown is remembered, so that restoring it,
// and the settings file, give that width back.

#include <cstdint>
#include <functional>

class TControl;
class TSplitter;
class TvcImageBtn;
class TvcOutlookBar;
class TvcPanel;

class TOptionsPanel {
 public:
  // Narrower than this a panel shows no more than the signs of its rows: a window that leaves a
  // shown panel less room hides it, and a width below it is no width to restore.
  static constexpr int32_t LeastShownWidth = 40;

  struct TControls {
    TvcPanel* Panel;
    TSplitter* Splitter;
    TvcImageBtn* HideButton;
    TvcOutlookBar* OutlookBar;
    // A tool bar above the panel that the hide button is centred against as well (nullptr:
    // none).
    TControl* ToolBarAbove;
  };
  // The hide button's hints in its two states ("Hide Options F8", "Restore Options F8").
  struct THints {
    const char* Hide;
    const char* Restore;
  };

  TOptionsPanel(const TControls& Controls, const THints& Hints);

  // The splitter moved (or the window or the panel changed size): the hide button goes back to
  // the splitter's middle, a panel that is shown is remembered as shown at its width, Arrange
  // lays out the page, and the outlook bar takes the panel's width.
  void SplitterMoved(const std::function<void()>& Arrange);
  // The hide button to the splitter's middle alone (the panel changed size, by the window or by
  // its page): the shown or hidden state stays as it is.
  void CentreHideButton();
  // The hide button: hides a shown panel or restores a hidden one. The caller then runs the
  // splitter's handler.
  void ToggleHidden();
  // The window leaves the panel too little room to show anything: it is hidden as one dragged
  // shut, and the width it had is kept for the hide button to bring back. A hidden panel stays
  // as it is.
  void HideForLackOfRoom();
  // The hide button's pressed state and hint as its tag says (start-up, after the tags were
  // restored).
  void ShowHiddenState();

  bool Hidden() const;
  // The width the panel has when shown.
  int32_t RememberedWidth() const { return FRememberedWidth; }
  void SetRememberedWidth(int32_t Width) { FRememberedWidth = Width; }

 private:
  TControls FControls;
  THints FHints;
  int32_t FRememberedWidth = 0;
  // The panel's first width, restored where none is remembered (dragged shut to its edge).
  int32_t FFirstWidth = 0;
};
