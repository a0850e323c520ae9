// A data grid form on a real X server: the server shows exactly what the headless back end
// rendered, and the same wheel turns over the grid, sent as X events from another connection,
// move the data set to the same record and leave the same picture. The pictures are kept to be
// looked at.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/forms/application.h"
#include "tests/kvcontrols/grid/x11/gridform.h"
#include "tests/platform/backends/x11/demorender.h"

// Xlib last: its macros (Below, GrayScale...) would meet the library's names.
#include "tests/platform/backends/x11/x11fixture.h"

using namespace X11Test;

namespace {

class X11Grid : public TX11BackendTest {
 protected:
  bool ShowsExactly(::Window Id, const TScreenImage& Expected, const std::string& Name) {
    TScreenImage Shown{Expected.Width, Expected.Height, {}};
    bool Same = false;
    const auto Start = std::chrono::steady_clock::now();
    while (!Same && std::chrono::steady_clock::now() - Start < std::chrono::seconds(5)) {
      PumpFor(50);
      Shown.Pixels = Other->Pixels(Id, Shown.Width, Shown.Height);
      Same = Shown.Pixels == Expected.Pixels;
    }
    SaveScreenImagePng(Shown, PictureFolder() + "/" + Name + "-x11.png");
    SaveScreenImagePng(Expected, PictureFolder() + "/" + Name + "-headless.png");
    if (!Same) {
      int Count = 0;
      for (size_t Index = 0; Index < Shown.Pixels.size() && Index < Expected.Pixels.size(); ++Index)
        Count += Shown.Pixels[Index] != Expected.Pixels[Index];
      ADD_FAILURE() << Count << " pixels differ; see " << PictureFolder();
    }
    return Same;
  }
};

TEST_F(X11Grid, TheServerShowsTheGridAndTheWheelScrollsItsRecords) {
  // The headless run goes first, with the X11 back end stopped, so that it is all its own.
  StopX11Backend();
  const TGridRun Headless = RunGridHeadless();
  ASSERT_EQ(Headless.Current, "Name" + std::to_string(GridWheelTurns));
  TX11StartOptions Options;
  Options.DisplayName = Server->Name().c_str();
  ASSERT_TRUE(StartX11Backend(Options));

  TkvDBGrid* Grid = nullptr;
  TMemoryDataSet* Set = nullptr;
  TGridFormHolder Form = MakeGridForm(Grid, Set);
  Form->Show();
  const ::Window Id = WaitForXWindow(Form->Handle());
  ASSERT_NE(Id, 0u);
  ASSERT_EQ(Form->ClientWidth(), Headless.Before.Width);
  EXPECT_TRUE(ShowsExactly(Id, Headless.Before, "kvdbgrid"));

  // Button 5 is a turn of the wheel towards the user: the next record.
  const POINT Over = GridWheelPoint(Grid);
  const POINT InForm = Form->ScreenToClient(Over);
  for (int Turn = 0; Turn < GridWheelTurns; ++Turn) {
    Other->SendButton(Id, Button5, true, InForm.x, InForm.y);
    Other->SendButton(Id, Button5, false, InForm.x, InForm.y, Button5Mask);
    PumpUntil([&] { return CurrentName(Set) == "Name" + std::to_string(Turn + 1); }, 2000);
  }
  EXPECT_EQ(CurrentName(Set), Headless.Current);
  EXPECT_TRUE(ShowsExactly(Id, Headless.After, "kvdbgrid-scrolled"));
}

}  // namespace
