/*
 * Builds the trees form from its fixture text and plays it headless. MakeTreesForm registers the
 * fixture, creates the form and fills the Places tree combo with four nodes. RunTreesHeadless then
 * plays TreeSteps in order, one click or key each, and collects images, selections and the Changes
 * log into a TTreeRun. The tree and combo handlers append to Changes, and FontAdd limits the font
 * combo to five known names.
 */
#include <set>

#include "platform/forms/core/application.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/vcontrols/treeview/treeform.h"

KORCAM_REGISTER_CLASS(TVcTreesForm)

void TVcTreesForm::TreeChange(TvcCustomTreeView*, TvcTreeNode* Node) {
  // Logs "Tree " followed by the node's text, or "Tree nil" when there is no node.
  Changes.push_back("Tree " + (Node ? Node->Text() : std::string("nil")));
}

void TVcTreesForm::ComboChange(TObject* Sender) {
  // Logs the sender's component name and ignores senders that are not components.
  if (auto* Component = dynamic_cast<TComponent*>(Sender)) Changes.push_back(Component->Name());
}

void TVcTreesForm::FontAdd(TObject*, const std::string& Name, TvcComboFontType, const ENUMLOGFONTA&,
                           const NEWTEXTMETRICA&, bool& Accept) {
  static const std::set<std::string> Known = {"Arial", "DejaVu Sans", "DejaVu Serif", "Liberation Mono",
                                              "Verdana"};
  // Only names in this set are accepted, so the font combo lists at most these five fonts.
  Accept = Known.count(Name) != 0;
}

TVcTreesHolder MakeTreesForm() {
  // The fixture is registered before NewForm so that the form's text can be found.
  RegisterFormFixture("tests/fixtures/forms/vctrees.form", "forms/vctreesform.form");
  TVcTreesHolder Form(NewForm<TVcTreesForm>(nullptr));
  auto* Places = Form->Find<TvcCustomTreeCombo>("Places");
  TvcTreeNodes* Items = Places->TreeView()->Items();
  // Home, with Pictures and Videos under it, comes first and Desktop second. The two steps down
  // from the opened combo rely on this order to reach Pictures.
  TvcTreeNode* Home = Items->AddChild(nullptr, "Home");
  Items->AddChild(Home, "Pictures");
  Items->AddChild(Home, "Videos");
  Items->AddChild(nullptr, "Desktop");
  return Form;
}

// Each step names a target control for a click, or has a null Control for a key. Tree steps name a
// node and say whether to hit its state icon.
const TTreeStep TreeSteps[] = {
    {"check Show buttons", "Tree", "Show buttons", true, 0},
    {"select Large", "Tree", "Large", false, 0},
    {"up to Medium", nullptr, nullptr, false, VK_UP},
    {"open the places", "Places", nullptr, false, 0},
    {"down to Home", nullptr, nullptr, false, VK_DOWN},
    {"down to Pictures", nullptr, nullptr, false, VK_DOWN},
    {"take it", nullptr, nullptr, false, VK_RETURN},
    {"open the fonts", "Fonts", nullptr, false, 0},
    {"down to Arial", nullptr, nullptr, false, VK_DOWN},
    {"down to DejaVu Sans", nullptr, nullptr, false, VK_DOWN},
    {"take it", nullptr, nullptr, false, VK_RETURN},
};
const size_t TreeStepCount = std::size(TreeSteps);

POINT TreeClickPoint(TVcTreesForm* Form, const TTreeStep& Step) {
  // Find is a dynamic_cast, so combo steps fall through to the code below. The node named by the
  // step must exist, because Node is used without a check.
  if (auto* Tree = Form->Find<TvcTreeView>(Step.Control)) {
    TvcTreeNode* Node = Tree->Items()->FindNode(Step.Node, false);
    const RECT Text = Node->DisplayRect(true);
    const int Y = (Text.top + Text.bottom) / 2;
    // Clicks land on the vertical middle of the text. A state-icon click goes 6 px to the right of
    // the expand button, and a label click goes 4 px into the text.
    const POINT At = Step.StateIcon ? POINT{Tree->GetButtonRect(Node).right + 6, Y} : POINT{Text.left + 4, Y};
    return Form->ScreenToClient(Tree->ClientToScreen(At));
  }
  auto* Combo = Form->Find<TvcCustomCombo>(Step.Control);
  TWinControl* Host = Combo->ButtonHost();
  // The centre of the button host, taken in the combo's coordinates and then mapped to the form's
  // client coordinates.
  const POINT Middle{Host->Left() + Host->Width() / 2, Host->Top() + Host->Height() / 2};
  return Form->ScreenToClient(Combo->ClientToScreen(Middle));
}

TTreeRun RunTreesHeadless() {
  THeadlessRun Headless;
  TTreeRun Run;
  TVcTreesHolder Form = MakeTreesForm();
  Headless.Show(Form.get());
  Run.Before = Headless.ClientImage(Form.get());
  for (size_t Index = 0; Index < TreeStepCount; ++Index) {
    const TTreeStep& Step = TreeSteps[Index];
    if (Step.Control)
      Headless.Click(Form.get(), TreeClickPoint(Form.get(), Step));
    else
      Headless.Key(Step.VirtualKey);
    // Clicks far apart in time are no double clicks.
    Headless.Clock().Advance(1000);
    // Each step's messages are handled before the next click point is computed.
    Application->ProcessMessages();
  }
  Headless.PointerAway();
  Run.After = Headless.ClientImage(Form.get());
  auto* Tree = Form->Find<TvcTreeView>("Tree");
  // The selection is empty when no node is selected.
  Run.Selected = Tree->Selected() ? Tree->Selected()->Text() : "";
  Run.ShowButtonsChecked = Tree->Items()->FindNode("Show buttons", false)->Checked();
  Run.Place = Form->Find<TvcCustomTreeCombo>("Places")->Text();
  Run.Font = Form->Find<TvcFontCombo>("Fonts")->SelectedFont();
  Run.Changes = Form->Changes;
  return Run;
}
