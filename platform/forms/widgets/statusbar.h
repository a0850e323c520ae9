#pragma once
// TStatusBar: the row of panels at the bottom of a form, over the common controls' status-bar
// window. Each panel has a width (the last one reaches the right end), a text and an edge:
// lowered by default, none or raised. Panel texts and widths may change at any time; the window
// follows at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/core/wincontrol.h"

class TStatusBar;

KORCAM_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel {
 public:
  explicit TStatusPanel(TStatusBar* Owner) : FOwner(Owner) {}
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value);
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  int Index() const;

 private:
  TStatusBar* FOwner;
  int32_t FWidth = 50;
  std::string FText;
  TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels {
 public:
  explicit TStatusPanels(TStatusBar* Owner) : FOwner(Owner) {}
  TStatusPanel* Add();
  int Count() const { return int(FItems.size()); }
  TStatusPanel* Items(int Index) const { return FItems.at(size_t(Index)).get(); }
  int IndexOf(const TStatusPanel* Panel) const;

 private:
  TStatusBar* FOwner;
  std::vector<std::unique_ptr<TStatusPanel>> FItems;
};

class TStatusBar : public TWinControl {
  KORCAM_CLASS(TStatusBar, TWinControl)

 public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;

  // A grip in the corner while the bar sits on a form that can be resized.
  PROPERTY(bool, SizeGrip, true)

 public:
  TStatusPanels* Panels() const { return FPanels.get(); }
  // Gives the window the panels' widths and texts again (a panel changed).
  void UpdatePanels();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  std::unique_ptr<TStatusPanels> FPanels;
};
