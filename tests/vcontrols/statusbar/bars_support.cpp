/*
 * Builds the bars test form from its form fixture, has its handlers record short event strings,
 * and replays the scripted steps headless. MakeBarsForm registers the fixture before creating the
 * form. BarsClickPoint turns a step into a point in the form's client coordinates. RunBarsHeadless
 * shows the form, captures its client image, plays each step as a click or a key, then captures
 * again and collects the events and the Caps Lock state.
 */
#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/vcontrols/statusbar/bars.h"

KORCAM_REGISTER_CLASS(TVcBarsForm)

namespace {

// A null item reads as "-", so a change from no item records as, say, "title ->1".
std::string Index(TvcButtonGroupItem* Item) {
  return Item ? std::to_string(Item->Index()) : "-";
}

}  // namespace

void TVcBarsForm::TitleChange(TvcCustomButtonGroup*, TvcButtonGroupItem* Old, TvcButtonGroupItem* New) {
  Events.push_back("title " + Index(Old) + ">" + Index(New));
}

void TVcBarsForm::OptionsChange(TvcCustomButtonGroup*, TvcButtonGroupItem* Old, TvcButtonGroupItem* New) {
  Events.push_back("page " + Index(Old) + ">" + Index(New));
}

void TVcBarsForm::ItemClick(TvcCustomOutlookList*, TvcOutlookListItem* Item) {
  Events.push_back("item " + Item->Text());
}

void TVcBarsForm::PanelClick(TObject* Sender) {
  // Only status panels are recorded; a click from any other sender adds nothing.
  if (auto* Panel = dynamic_cast<TvcStatusPanel*>(Sender)) Events.push_back("panel " + Panel->Name());
}

TVcBarsHolder MakeBarsForm() {
  // The fixture has to be registered before NewForm reads the form's text.
  RegisterFormFixture("tests/fixtures/forms/vcbars.form", "forms/vcbarsform.form");
  return TVcBarsHolder(NewForm<TVcBarsForm>(nullptr));
}

const TBarsStep BarsSteps[] = {
    {"the title group's second button", "TitleAlbum", -1, 0},
    {"the outlook bar's second page", "PageAlbum", -1, 0},
    {"the second item of the open list", "AlbumList", 1, 0},
    {"Caps Lock", nullptr, 0, VK_CAPITAL},
    // (also takes the pointer off the list, so that no item stays hot)
    {"the status bar's text panel", "Status", 0, 0},
};
const size_t BarsStepCount = std::size(BarsSteps);
const std::vector<std::string> BarsEvents = {"title 0>1", "page 0>1", "item Movies", "panel Panel0"};

POINT BarsClickPoint(TVcBarsForm* Form, const TBarsStep& Step) {
  auto* Control = Form->Find<TControl>(Step.Control);
  // An unknown control name gives {-1, -1}.
  if (!Control) return POINT{-1, -1};
  RECT Area{0, 0, Control->Width(), Control->Height()};
  // With Part at 0 or more, the item's hit rectangle or the panel's rectangle replaces the whole
  // control. For example, a panel at {0, 0, 100, 20} is clicked at its centre (50, 10).
  if (auto* List = dynamic_cast<TvcCustomOutlookList*>(Control); List && Step.Part >= 0)
    Area = List->Items()->Items(Step.Part)->HitRect();
  if (auto* Bar = dynamic_cast<TvcCustomStatusBar*>(Control); Bar && Step.Part >= 0)
    Area = Bar->Panels()->Items(Step.Part)->GetRect();
  const POINT Screen =
      Control->ClientToScreen(POINT{(Area.left + Area.right) / 2, (Area.top + Area.bottom) / 2});
  const POINT Origin = Form->ClientOrigin();
  return POINT{Screen.x - Origin.x, Screen.y - Origin.y};
}

TBarsRun RunBarsHeadless() {
  THeadlessRun Headless;
  // The slide sleeps between its steps: the clock moves while it does.
  Headless.Clock().SetSleepAdvances(true);
  TBarsRun Run;
  TVcBarsHolder Form = MakeBarsForm();
  Headless.Show(Form.get());
  Run.Before = Headless.ClientImage(Form.get());
  for (size_t Index = 0; Index < BarsStepCount; ++Index) {
    const TBarsStep& Step = BarsSteps[Index];
    if (Step.Control)
      Headless.Click(Form.get(), BarsClickPoint(Form.get(), Step));
    else
      Headless.Key(Step.VirtualKey);
  }
  Run.After = Headless.ClientImage(Form.get());
  Run.Events = Form->Events;
  // The low bit of GetKeyState is the key's toggle state.
  Run.CapsOn = (GetKeyState(VK_CAPITAL) & 1) != 0;
  return Run;
}
