// Menus, action managers and tool bars read from form text: items under their menu and under
// each other, the default item, hints, items and tool-bar entries that show actions of the
// manager, handlers bound by name; the text written back reads the same; misplaced items fail.

#include <gtest/gtest.h>

#include "platform/classes/formreader.h"
#include "platform/forms/actions/actionmanager.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/menus.h"
#include "tests/platform/forms/controltest.h"

namespace FormsTest {

// Form class whose published fields and methods are bound by the reader to the objects and handler
// names in the form text. Each handler appends its own name to Log, so tests see which handlers
// ran and in what order.
class TCommandsForm : public TForm {
  KORCAM_CLASS(TCommandsForm, TForm)

 public:
  explicit TCommandsForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  PUBLISHED_FIELD(TActionManager, Manager)
  PUBLISHED_FIELD(TAction, ActionOpen)
  PUBLISHED_FIELD(TAction, ActionExit)
  PUBLISHED_FIELD(TPopupMenu, PopupMenuTray)
  PUBLISHED_FIELD(TMenuItem, Open1)
  PUBLISHED_FIELD(TActionToolBar, ToolBar1)
  PUBLISHED_METHOD(OpenExecute, TObject* Sender)
  PUBLISHED_METHOD(ExitExecute, TObject* Sender)
  PUBLISHED_METHOD(Open1Click, TObject* Sender)
  PUBLISHED_METHOD(PopupMenuTrayPopup, TObject* Sender)
  std::string Log;
};

KORCAM_REGISTER_CLASS(TCommandsForm)

void TCommandsForm::OpenExecute(TObject*) {
  // Each entry ends in ";", so several runs join into one string such as
  // "ExitExecute;Open1Click;".
  Log += "OpenExecute;";
}
void TCommandsForm::ExitExecute(TObject*) {
  Log += "ExitExecute;";
}
void TCommandsForm::Open1Click(TObject*) {
  Log += "Open1Click;";
}
void TCommandsForm::PopupMenuTrayPopup(TObject*) {
  Log += "Popup;";
}

namespace {

// The image list appears before the manager that names it in Images. Exit2 names ActionExit, and
// the tool bar's entries name both actions of the manager.
const char* const CommandsText = R"(object CommandsForm: TCommandsForm
  Caption = 'Commands'
  ClientWidth = 300
  ClientHeight = 120
  object Images: TImageList
  end
  object Manager: TActionManager
    Images = Images
    object ActionOpen: TAction
      Caption = 'Open'
      Hint = 'Open the window'
      ShortCut = 16463
      OnExecute = OpenExecute
    end
    object ActionExit: TAction
      Caption = 'Exit'
      Hint = 'Application Close'
      OnExecute = ExitExecute
    end
  end
  object PopupMenuTray: TPopupMenu
    OnPopup = PopupMenuTrayPopup
    object Open1: TMenuItem
      Caption = 'Open'
      Default = True
      OnClick = Open1Click
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object More1: TMenuItem
      Caption = 'More'
      object Exit2: TMenuItem
        Action = ActionExit
      end
    end
    object Close1: TMenuItem
      Caption = 'Exit'
      Hint = 'Application Close'
    end
  end
  object ToolBar1: TActionToolBar
    ActionManager = Manager
    HorzMargin = 5
    Items = <
      item
        Action = ActionOpen
      end
      item
        Caption = '-'
      end
      item
        Caption = 'View'
        Items = <
          item
            Action = ActionExit
          end>
      end>
  end
end
)";

// A deleter that lets unique_ptr free forms through Free instead of delete.
struct TFreeForm {
  void operator()(TForm* Form) const { Form->Free(); }
};
using TFormHolder = std::unique_ptr<TCommandsForm, TFreeForm>;

// Constructs the form with no owner and reads Text into it. If reading throws, the holder frees
// the form as the exception leaves.
TFormHolder ReadCommands(const std::string& Text) {
  TFormHolder Form(new TCommandsForm(nullptr));
  ReadComponentText(Form.get(), Text);
  return Form;
}

class FromTextTest : public TFormsTest {};

// Checks the bound fields and handlers, the menu's structure, items that take their caption and
// hint from an action, and the tool bar's entries and layout.
TEST_F(FromTextTest, AMenuAndAToolBarReadFromFormText) {
  TFormHolder Form = ReadCommands(CommandsText);
  // Fields bound, handlers bound by name.
  ASSERT_NE(Form->PopupMenuTray, nullptr);
  ASSERT_NE(Form->Open1, nullptr);
  TMenuItem* Root = Form->PopupMenuTray->Items();
  ASSERT_EQ(Root->Count(), 4);
  EXPECT_EQ(Root->Items(0), Form->Open1);
  // A caption of '-' makes the item a line.
  EXPECT_TRUE(Root->Items(1)->IsLine());
  EXPECT_EQ(Root->DefaultItem(), Form->Open1);
  EXPECT_EQ(Root->Items(3)->Hint(), "Application Close");
  // An item inside an item; it shows the manager's action.
  TMenuItem* More = Root->Items(2);
  ASSERT_EQ(More->Count(), 1);
  EXPECT_EQ(More->Items(0)->Action(), Form->ActionExit);
  // Exit2 has no caption or hint in the text, so both come from ActionExit.
  EXPECT_EQ(More->Items(0)->Caption(), "Exit");
  EXPECT_EQ(More->Items(0)->Hint(), "Application Close");
  // The action's item runs ExitExecute, then Open1 runs its own OnClick, and Log keeps that order.
  More->Items(0)->Click();
  Form->Open1->Click();
  EXPECT_EQ(Form->Log, "ExitExecute;Open1Click;");
  // The actions are in their manager, in order; the shortcut is Ctrl+O.
  ASSERT_EQ(Form->Manager->ActionCount(), 2);
  EXPECT_EQ(Form->Manager->Actions(0), Form->ActionOpen);
  EXPECT_EQ(ShortCutToText(Form->ActionOpen->ShortCut()), "Ctrl+O");
  // The tool bar: its entries, the manager's images, a drop-down entry.
  TActionToolBar* Bar = Form->ToolBar1;
  // Three buttons: the Open action, a '-' separator, and View, whose nested Items give it a
  // drop-down.
  ASSERT_EQ(Bar->ButtonCount(), 3);
  EXPECT_EQ(Bar->Buttons(0)->Caption(), "Open");
  EXPECT_TRUE(Bar->Buttons(1)->IsSeparator());
  EXPECT_TRUE(Bar->Buttons(2)->HasDropDown());
  // The bar takes the manager's image list, which is the object named Images in the text.
  EXPECT_EQ(Bar->Images(), Form->FindComponent("Images"));
  // HorzMargin = 5 puts the first button 5 pixels from the bar's left edge.
  EXPECT_EQ(Bar->Buttons(0)->Left(), 5);
}

// Writes the form to text and reads that text into a new form, then checks its structure. Writing
// the copy must give exactly the same text.
TEST_F(FromTextTest, WrittenBackItReadsTheSame) {
  TFormHolder Form = ReadCommands(CommandsText);
  const std::string Written = WriteComponentText(Form.get());
  TFormHolder Copy = ReadCommands(Written);
  TMenuItem* Root = Copy->PopupMenuTray->Items();
  ASSERT_EQ(Root->Count(), 4);
  EXPECT_EQ(Root->DefaultItem(), Copy->Open1);
  ASSERT_EQ(Root->Items(2)->Count(), 1);
  EXPECT_EQ(Root->Items(2)->Items(0)->Action(), Copy->ActionExit);
  ASSERT_EQ(Copy->ToolBar1->Items()->Count(), 3);
  EXPECT_EQ(Copy->ToolBar1->Items()->Items(2)->Items()->Count(), 1);
  EXPECT_EQ(Copy->ToolBar1->Items()->Items(0)->Action(), Copy->ActionOpen);
  EXPECT_EQ(Copy->Manager->ActionCount(), 2);
  EXPECT_EQ(WriteComponentText(Copy.get()), Written);
}

// Each text places a component where the reader refuses it. Reading must throw an EReadError whose
// message contains the expected text.
TEST_F(FromTextTest, MisplacedItemsAndActionsFailToLoad) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Message;
  };
  const TCase Cases[] = {
      {"a menu item outside a menu", R"(object CommandsForm: TCommandsForm
  object Images: TImageList
    object Item1: TMenuItem
    end
  end
end
)",
       "A menu item can only be placed in a menu or in another menu item"},
      {"an action outside a list", R"(object CommandsForm: TCommandsForm
  object Action1: TAction
  end
end
)",
       "An action can only be placed in an action list"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Each case gets a fresh form, and the holder frees it whether or not reading throws.
    TFormHolder Form(new TCommandsForm(nullptr));
    try {
      ReadComponentText(Form.get(), Case.Text);
      // Reached only when reading succeeded, which fails the case.
      ADD_FAILURE() << "read without error";
    } catch (const EReadError& E) {
      EXPECT_NE(E.Message().find(Case.Message), std::string::npos) << E.Message();
    }
  }
}

}  // namespace
}  // namespace FormsTest
