// The rich edit's editor window, run modally and driven by keys and clicks: the features its
// options leave, the close question and what reaches the control, one undo per Ctrl+Z, the format
// bar and its keys, the colour menu, the menu bar, saving as plain text, the user's buttons, a
// ruler drag, and a picture of the window.
#include "kvcontrols/grid/kvrichform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichparagraphdialog.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "kvcontrols/grid/kvtrackicon.h"
#include "platform/db/blobfields.h"
#include "platform/db/datasource.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/dialogs/pagesetupdialog.h"
#include "platform/forms/dialogs/printdialog.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/user/input.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/forms/pdftest.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/platform/user/twomonitors.h"

namespace KvRichTest {
namespace {

using FormsTest::ClickAt;
using FormsTest::TIdleScript;

using TStep = std::function<void(TkvRichEditForm&)>;

class KvRichForm : public TKvRichTest {
 protected:
  void TearDown() override {
    SetFileDialogScript(nullptr);
    SetPrintDialogScript(nullptr);
    SetPageSetupScript(nullptr);
    TKvRichTest::TearDown();
  }
  TkvRichEditForm* Editor() { return static_cast<TkvRichEditForm*>(Edit->EditorForm()); }
  // Opens the editor on Edit; Steps act on it, one per idle moment, and the window must close.
  bool Run(std::vector<TStep> Steps) {
    std::vector<std::function<void()>> Script;
    for (auto& Step : Steps)
      Script.push_back([this, Step] {
        TkvRichEditForm* Form = Editor();
        ASSERT_NE(Form, nullptr);
        FClock->Advance(1000);
        Step(*Form);
      });
    TIdleScript Idle(FClock.Get(), std::move(Script), [this] {
      if (TkvRichEditForm* Form = Editor()) Form->SetModalResult(mrAbort);
    });
    const bool Result = Edit->ExecuteEditor();
    EXPECT_TRUE(Idle.Finished());
    EXPECT_FALSE(Idle.Escaped()) << "the editor did not close";
    EXPECT_EQ(Edit->EditorForm(), nullptr);
    return Result;
  }
  static void Ctrl(int Key) {
    InjectKey(VK_CONTROL, true);
    InjectKeyStroke(Key);
    InjectKey(VK_CONTROL, false);
  }
  // Clicks the entry of a showing pop-up menu window that holds Item.
  static void ClickEntry(TPopupMenuWindow* Window, TMenuItem* Item) {
    ASSERT_NE(Window, nullptr);
    for (int Index = 0; Index < Window->EntryCount(); ++Index)
      if (Window->Entry(Index) == Item) {
        const RECT R = Window->EntryRect(Index);
        InjectMouseMove(FormsTest::ScreenPointOf(Window, R.left + 5, (R.top + R.bottom) / 2).x,
                        FormsTest::ScreenPointOf(Window, R.left + 5, (R.top + R.bottom) / 2).y);
        ClickAt(Window, R.left + 5, (R.top + R.bottom) / 2);
        return;
      }
    ADD_FAILURE() << "no entry " << Item->Caption();
  }
  // Clicks a title of the editor's menu bar.
  static void ClickTitle(TkvRichEditForm& Form, TMenuItem* Title) {
    RECT Window{};
    GetWindowRect(Form.Handle(), &Window);
    const RECT R = Form.MainMenu1->TitleRects()[size_t(Title->MenuIndex())];
    const int X = Window.left + (R.left + R.right) / 2, Y = Window.top + (R.top + R.bottom) / 2;
    InjectMouseMove(X, Y);
    InjectMouseButton(VK_LBUTTON, true, X, Y);
    InjectMouseButton(VK_LBUTTON, false, X, Y);
  }
  PARAFORMAT2 Format(TkvCustomRichEdit* Rich) {
    PARAFORMAT2 Result{};
    Rich->GetParagraphFormat(Result);
    return Result;
  }
};

TEST_F(KvRichForm, FeaturesFollowTheOptions) {
  struct TCase {
    const char* Name;
    TkvRichEditOptions Options;
    bool ReadOnly;
    // Load, SaveAs, SaveExit, FileSep1, Print, PageSetup, FileSep2, Justify, Insert, Format, View,
    // New, Tools; then the tool bar, the format bar, the status bar, the ruler.
    std::string Visible;
  };
  const TkvRichEditOptions Defaults = Edit->EditorOptions();
  const TCase Cases[] = {
      // Save and exit, print and page set-up, no load or save as, no justify, no spelling, and no
      // Insert menu: the window has no site for objects.
      {"defaults", Defaults, false,
       "0011111001110"
       "1111"},
      {"read-only: a viewer", Defaults, true,
       "0000111000000"
       "0000"},
      {"load and justify only", TkvRichEditOptions{reoShowLoad, reoShowJustifyButton}, false,
       "1001000101110"
       "0000"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetEditorOptions(Case.Options);
    Edit->SetReadOnly(Case.ReadOnly);
    std::string Seen;
    Run({[&](TkvRichEditForm& F) {
      const TMenuItem* Items[] = {F.Load1,  F.SaveAs1,    F.SaveExit1, F.FileSep1,
                                  F.Print1, F.PageSetup1, F.FileSep2};
      for (const TMenuItem* Item : Items) Seen += Item->Visible() ? '1' : '0';
      Seen += F.JustifyButton->Visible() ? '1' : '0';
      for (const TMenuItem* Item : {F.Insert1, F.Format1, F.View1}) Seen += Item->Visible() ? '1' : '0';
      Seen += F.NewButton->Visible() ? '1' : '0';
      Seen += F.Tools1->Visible() ? '1' : '0';
      for (const TControl* Bar :
           std::initializer_list<const TControl*>{F.Toolbar, F.FormatBar, F.StatusBar, F.Ruler})
        Seen += Bar->Visible() ? '1' : '0';
      // The buttons follow their items, the view items their bars.
      EXPECT_EQ(F.LoadButton1->Visible(), F.Load1->Visible());
      EXPECT_EQ(F.PrintButton->Visible(), F.Print1->Visible());
      EXPECT_EQ(F.Toolbar1->Checked(), F.Toolbar->Visible());
      EXPECT_EQ(F.Ruler1->Checked(), F.Ruler->Visible());
      F.Exit1->Click();
    }});
    EXPECT_EQ(Seen, Case.Visible);
  }
}

TEST_F(KvRichForm, OpensWhereItWasLeftWhileTheScreenReachesThere) {
  RECT Work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
  const int MaxWidth = GetSystemMetrics(SM_CXMAXTRACK), MaxHeight = GetSystemMetrics(SM_CYMAXTRACK);
  struct TCase {
    const char* Name;
    int32_t Left, Top, Width, Height;
    bool Stored;  // placed at Left, Top (else centred in the work area)
  };
  const TCase Cases[] = {
      {"where it was left", 30, 20, 500, 400, true},
      {"beyond the screen: centred", Work.right + 50, 20, 500, 400, false},
      {"at the largest numbers: centred, no larger than a window can be", INT32_MAX, INT32_MAX, INT32_MAX,
       INT32_MAX, false},
      {"a size past the screen's", 1, 1, 40000, 40000, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->EditorPosition()->SetLeft(Case.Left);
    Edit->EditorPosition()->SetTop(Case.Top);
    Edit->EditorPosition()->SetWidth(Case.Width);
    Edit->EditorPosition()->SetHeight(Case.Height);
    Run({[&](TkvRichEditForm& F) {
      EXPECT_EQ(F.Width(), std::min(Case.Width, MaxWidth));
      EXPECT_EQ(F.Height(), std::min(Case.Height, MaxHeight));
      if (Case.Stored) {
        EXPECT_EQ(F.Left(), Case.Left);
        EXPECT_EQ(F.Top(), Case.Top);
      } else {
        EXPECT_EQ(F.Left(), Work.left + (Work.right - Work.left - F.Width()) / 2);
        EXPECT_EQ(F.Top(), Work.top + (Work.bottom - Work.top - F.Height()) / 2);
      }
      F.Exit1->Click();
    }});
  }
}

// With two monitors: a place left on the second monitor is kept; one in the corner below it that
// no monitor shows would open the modal window out of sight, so it is centred instead, on the
// monitor of the window the control is on.
TEST_F(KvRichForm, OpensOnAMonitor) {
  TTwoMonitors Monitors;
  Form->SetBounds(1400, 100, 400, 300);
  struct TCase {
    const char* Name;
    int32_t Left, Top;
    bool Stored;
  };
  const TCase Cases[] = {
      {"on the second monitor: where it was left", 1500, 100, true},
      {"in the corner below the second monitor: centred on it", 1500, 900, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->EditorPosition()->SetLeft(Case.Left);
    Edit->EditorPosition()->SetTop(Case.Top);
    Edit->EditorPosition()->SetWidth(500);
    Edit->EditorPosition()->SetHeight(400);
    Run({[&](TkvRichEditForm& F) {
      const RECT Second = TTwoMonitors::Second;
      if (Case.Stored) {
        EXPECT_EQ(F.Left(), Case.Left);
        EXPECT_EQ(F.Top(), Case.Top);
      } else {
        EXPECT_EQ(F.Left(), Second.left + (Second.right - Second.left - F.Width()) / 2);
        EXPECT_EQ(F.Top(), Second.top + (Second.bottom - Second.top - F.Height()) / 2);
      }
      F.Exit1->Click();
    }});
  }
}

TEST_F(KvRichForm, ClosingAsksWhatBecomesOfTheChanges) {
  struct TCase {
    const char* Name;
    bool NoConfirmation;
    std::vector<int> Answers;  // to the exit warning, in order
    bool Result;
    const char* Text;  // the control's text afterwards
    size_t Boxes;
  };
  const TCase Cases[] = {
      {"Yes keeps the changes", false, {mrYes}, true, "old new", 1},
      {"No drops them", false, {mrNo}, false, "old", 1},
      {"Cancel stays, then No", false, {mrCancel, mrNo}, false, "old", 2},
      {"no confirmation keeps them without asking", true, {}, true, "old new", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText("old");
    Edit->SetModified(false);
    TkvRichEditOptions Options = Edit->EditorOptions();
    if (Case.NoConfirmation)
      Options.Include(reoNoConfirmation);
    else
      Options.Exclude(reoNoConfirmation);
    Edit->SetEditorOptions(Options);
    Boxes.clear();
    Answers.assign(Case.Answers.begin(), Case.Answers.end());
    std::vector<TStep> Steps{[&](TkvRichEditForm& F) {
                               // The window holds a copy, unchanged so far.
                               EXPECT_EQ(F.RichEdit1->Text(), "old");
                               EXPECT_FALSE(F.RichEdit1->Modified());
                               F.RichEdit1->SetSelStart(3);
                               InjectText(U" new");
                             },
                             [&](TkvRichEditForm& F) {
                               EXPECT_TRUE(F.RichEdit1->Modified());
                               // The control still has its own text.
                               EXPECT_EQ(Edit->Text(), "old");
                               F.Close();
                             }};
    if (Case.Answers.size() > 1) Steps.push_back([](TkvRichEditForm& F) { F.Exit1->Click(); });
    EXPECT_EQ(Run(Steps), Case.Result);
    EXPECT_EQ(Edit->Text(), Case.Text);
    EXPECT_EQ(Edit->Modified(), Case.Result);
    EXPECT_EQ(Boxes.size(), Case.Boxes);
  }
}

// A plain-text control edits its words in the window and takes back words, not the rich-text
// source the window hands its content over in; a blob field behind it keeps plain text, as the
// control posts it itself.
TEST_F(KvRichForm, APlainTextControlTakesBackItsWords) {
  auto* Data = new TMemoryDataSet(Form);
  Data->FieldDefs()->Add("Notes", ftBlob);
  Data->Open();
  Data->AppendRecord({std::string("old {text}")});
  Data->First();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Data);
  for (const bool Bound : {false, true}) {
    SCOPED_TRACE(Bound ? "bound to a blob" : "unbound");
    Edit->SetPlainText(true);
    if (Bound) {
      Edit->SetDataSource(Source);
      Edit->SetDataField("Notes");
    } else {
      Edit->SetText("old {text}");
    }
    Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
    EXPECT_EQ(Edit->Text(), "old {text}");
    EXPECT_TRUE(Run({[](TkvRichEditForm& F) {
                       EXPECT_EQ(F.RichEdit1->Text(), "old {text}");
                       F.RichEdit1->SetSelStart(10);
                       InjectText(U" new");
                     },
                     [](TkvRichEditForm& F) { F.SaveExit1->Click(); }}));
    EXPECT_EQ(Edit->Text(), "old {text} new");
    EXPECT_TRUE(Edit->PlainText());
    if (Bound) {
      Data->Post();
      EXPECT_EQ(Data->FieldByName("Notes")->AsString(), "old {text} new");
    }
  }
  Edit->SetDataSource(nullptr);
}

TEST_F(KvRichForm, EscapeClosesAViewerAndUndoesInAnEditor) {
  struct TCase {
    const char* Name;
    bool ReadOnly;
    bool CloseOnEscape;
    bool Closes;
  };
  const TCase Cases[] = {{"viewer", true, false, true},
                         {"editor closing on Escape", false, true, true},
                         {"editor undoing on Escape", false, false, false}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText("abc");
    Edit->SetReadOnly(Case.ReadOnly);
    TkvRichEditOptions Options = Edit->EditorOptions();
    if (Case.CloseOnEscape)
      Options.Include(reoCloseOnEscape);
    else
      Options.Exclude(reoCloseOnEscape);
    Options.Include(reoNoConfirmation);
    Edit->SetEditorOptions(Options);
    std::vector<TStep> Steps{[](TkvRichEditForm& F) {
                               if (!F.RichEdit1->ReadOnly()) {
                                 F.RichEdit1->SetSelStart(3);
                                 InjectText(U"d");
                               }
                             },
                             [](TkvRichEditForm&) { InjectKeyStroke(VK_ESCAPE); }};
    if (!Case.Closes)
      Steps.push_back([&](TkvRichEditForm& F) {
        // Escape took the typing back.
        EXPECT_EQ(F.RichEdit1->Text(), "abc");
        F.Exit1->Click();
      });
    Run(Steps);
  }
}

TEST_F(KvRichForm, OneCtrlZUndoesOneStep) {
  // Two steps: the text made bold, then a letter typed. Ctrl+Z is the Undo item's shortcut; its
  // release must not undo once more.
  Edit->SetText("abc");
  Run({[](TkvRichEditForm& F) {
         F.RichEdit1->SelectAll();
         Ctrl('B');
       },
       [](TkvRichEditForm& F) {
         EXPECT_TRUE(F.RichEdit1->SelAttributes()->Style().Contains(fsBold));
         EXPECT_TRUE(F.BoldButton->Down());
         F.RichEdit1->SetSelStart(3);
         InjectText(U"x");
       },
       [](TkvRichEditForm& F) {
         EXPECT_EQ(F.RichEdit1->Text(), "abcx");
         EXPECT_TRUE(F.Undo1->Enabled());
         Ctrl('Z');
       },
       [](TkvRichEditForm& F) {
         EXPECT_EQ(F.RichEdit1->Text(), "abc");
         F.RichEdit1->SetSelStart(1);
         F.RichEdit1->SetSelLength(1);
         EXPECT_TRUE(F.RichEdit1->SelAttributes()->Style().Contains(fsBold)) << "undid two steps";
         // The second undo takes the bold back; redo puts it again.
         F.UndoButton->Click();
         F.RichEdit1->SetSelStart(1);
         F.RichEdit1->SetSelLength(1);
         EXPECT_FALSE(F.RichEdit1->SelAttributes()->Style().Contains(fsBold));
         EXPECT_TRUE(F.Redo1->Enabled());
         F.Exit1->Click();
       }});
}

TEST_F(KvRichForm, FormatBarFollowsAndSetsTheSelection) {
  Edit->SetText("one two");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  const bool Result = Run({[](TkvRichEditForm& F) {
                             F.RichEdit1->SetSelStart(0);
                             F.RichEdit1->SetSelLength(3);
                             // Clicks on the buttons, as a user makes them.
                             ClickAt(F.ItalicButton, 5, 5);
                             ClickAt(F.CenterButton, 5, 5);
                           },
                           [](TkvRichEditForm& F) {
                             EXPECT_TRUE(F.RichEdit1->SelAttributes()->Style().Contains(fsItalic));
                             EXPECT_TRUE(F.ItalicButton->Down());
                             EXPECT_EQ(F.RichEdit1->Paragraph()->Alignment(), taCenter);
                             EXPECT_TRUE(F.CenterButton->Down());
                             // A second click takes the italic off again.
                             ClickAt(F.ItalicButton, 5, 5);
                           },
                           [](TkvRichEditForm& F) {
                             EXPECT_FALSE(F.RichEdit1->SelAttributes()->Style().Contains(fsItalic));
                             // A size typed into the combo and confirmed.
                             F.FontSizeCombo->SetText("20");
                             F.FontSizeComboCloseUp(F.FontSizeCombo, true);
                             EXPECT_EQ(F.RichEdit1->SelAttributes()->Size(), 20);
                             EXPECT_EQ(F.FontSizeCombo->ItemIndex(), F.FontSizeCombo->Items()->IndexOf("20"));
                             // A size that is no number fails as a conversion does.
                             F.FontSizeCombo->SetText("big");
                             EXPECT_THROW(F.FontSizeComboCloseUp(F.FontSizeCombo, true), EConvertError);
                             // A font the list lacks shows its name in red.
                             F.RichEdit1->SelAttributes()->SetName("No Such Font Anywhere");
                             F.UpdateControls();
                             EXPECT_EQ(F.FontNameCombo->Text(), "No Such Font Anywhere");
                             EXPECT_EQ(F.FontNameCombo->Font()->Color(), clRed);
                             F.FontNameComboDropDown(F.FontNameCombo);
                             EXPECT_EQ(F.FontNameCombo->Font()->Color(), clBlack);
                             // The status bar shows the hint of what the mouse is over.
                             Application->SetHint("Bold | Makes it bold");
                             EXPECT_EQ(F.StatusBar->Panels()->Items(0)->Text(), "Bold | Makes it bold");
                             F.SaveExit1->Click();
                           }});
  EXPECT_TRUE(Result);
  Select(0, 3);
  EXPECT_EQ(Edit->Paragraph()->Alignment(), taCenter);
  EXPECT_EQ(Edit->SelAttributes()->Size(), 20);
}

// What the paragraph dialog sets shows at once on the format bar's alignment buttons, as what
// the buttons themselves set does; the caret stays where it was.
TEST_F(KvRichForm, TheParagraphDialogsAlignmentShowsOnTheFormatBar) {
  Edit->SetText("one two");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  const auto Dialog = [] {
    for (int Index = 0; Index < Screen->FormCount(); ++Index)
      if (auto* Form = dynamic_cast<TkvRichParagraphDialog*>(Screen->Forms(Index)); Form && Form->Visible())
        return Form;
    return static_cast<TkvRichParagraphDialog*>(nullptr);
  };
  const bool Result = Run({[](TkvRichEditForm& F) {
                             F.RichEdit1->SetSelStart(0);
                             ASSERT_TRUE(F.LeftButton->Down());
                             F.Paragraph1->Click();
                             EXPECT_EQ(F.RichEdit1->Paragraph()->Alignment(), taRightJustify);
                             EXPECT_TRUE(F.RightButton->Down());
                             EXPECT_FALSE(F.LeftButton->Down());
                             F.SaveExit1->Click();
                           },
                           [&](TkvRichEditForm&) {
                             TkvRichParagraphDialog* Paragraph = Dialog();
                             ASSERT_NE(Paragraph, nullptr);
                             Paragraph->AlignmentCombo->SetItemIndex(2);
                             ClickAt(Paragraph->OKBtn, 5, 5);
                           }});
  EXPECT_TRUE(Result);
}

// What the editor's own popup menu does to the paragraph shows at once on the format bar and
// the ruler, as the same command from the bars or the main menu does: the caret stays where it
// was, so no selection change tells them.
TEST_F(KvRichForm, TheEditorsPopupMenuKeepsTheBarsUpToDate) {
  Edit->SetText("one two");
  int MarkerBefore = 0;
  Run({[&](TkvRichEditForm& F) {
         ASSERT_FALSE(F.BulletButton->Down());
         MarkerBefore = F.Ruler->LeftIndentIcon->Left();
         // The caret at the line's start, where the menu is then asked for a second later (no
         // double click): the right click finds the caret's place again, before and after the
         // bullet moved the words, so no selection change follows the menu's command.
         const POINT At = FormsTest::ScreenPointOf(F.RichEdit1, 3, 10);
         InjectMouseMove(At.x, At.y);
         InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
         InjectMouseButton(VK_LBUTTON, false, At.x, At.y);
       },
       [](TkvRichEditForm& F) {
         const POINT At = FormsTest::ScreenPointOf(F.RichEdit1, 3, 10);
         InjectMouseButton(VK_RBUTTON, true, At.x, At.y);
         InjectMouseButton(VK_RBUTTON, false, At.x, At.y);
       },
       [](TkvRichEditForm& F) {
         TPopupMenu* Menu = F.RichEdit1->DefaultPopupMenu();
         TMenuItem* Bullet = nullptr;
         for (int Index = 0; Index < Menu->Items()->Count(); ++Index)
           if (Menu->Items()->Items(Index)->Caption() == "&Bullet Style")
             Bullet = Menu->Items()->Items(Index);
         ASSERT_NE(Bullet, nullptr);
         ClickEntry(Menu->Window(), Bullet);
       },
       [&](TkvRichEditForm& F) {
         EXPECT_EQ(F.RichEdit1->Paragraph()->Numbering(), nsBullet);
         EXPECT_TRUE(F.BulletButton->Down());
         EXPECT_TRUE(F.BulletStyle1->Checked());
         // The hanging indent of the bullet puts the left-indent marker half an inch in.
         EXPECT_EQ(F.Ruler->LeftIndentIcon->Left(), MarkerBefore + 48);
         F.RichEdit1->SetModified(false);
         F.Exit1->Click();
       }});
}

// In the editor window too, with its menu bar and shortcuts about, the keyboard reaches the
// popup menu.
TEST_F(KvRichForm, TheMenuKeysOpenTheEditorsPopupMenu) {
  Edit->SetText("one two");
  for (const int Key : {VK_F10, VK_APPS}) {
    SCOPED_TRACE(Key == VK_F10 ? "Shift+F10" : "menu key");
    bool Shown = false;
    Run({[Key](TkvRichEditForm& F) {
           F.RichEdit1->SetFocus();
           if (Key == VK_F10) InjectKey(VK_SHIFT, true);
           InjectKeyStroke(Key);
           if (Key == VK_F10) InjectKey(VK_SHIFT, false);
         },
         [&](TkvRichEditForm& F) {
           Shown = F.RichEdit1->DefaultPopupMenu()->Window() != nullptr;
           // Escape closes the menu alone, not the editor under it.
           InjectKeyStroke(VK_ESCAPE);
         },
         [](TkvRichEditForm& F) {
           F.RichEdit1->SetModified(false);
           F.Exit1->Click();
         }});
    EXPECT_TRUE(Shown);
  }
}

TEST_F(KvRichForm, ColourMenuDrawsSwatchesAndColoursTheSelection) {
  Edit->SetText("colour");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  Run({[](TkvRichEditForm& F) {
         F.RichEdit1->SelectAll();
         ClickAt(F.ColorButton, 5, 5);
       },
       [](TkvRichEditForm& F) {
         TPopupMenuWindow* Window = F.PopupMenu1->Window();
         ASSERT_NE(Window, nullptr);
         EXPECT_EQ(Window->EntryCount(), 17);
         Window->Repaint();
         // The swatch of "Red" is filled with red.
         TMenuItem* Red = F.PopupMenu1->Items()->Items(9);
         EXPECT_EQ(Red->Caption(), "Red");
         const RECT R = Window->EntryRect(9);
         HDC DC = GetDC(Window->Handle());
         EXPECT_EQ(GetPixel(DC, R.left + 20, (R.top + R.bottom) / 2), RGB(255, 0, 0));
         ReleaseDC(Window->Handle(), DC);
         FormsTest::SaveWindowPng(Window, "kvrichform_colours");
         ClickEntry(Window, Red);
       },
       [](TkvRichEditForm& F) {
         F.RichEdit1->SetSelStart(1);
         EXPECT_EQ(ColorToRGB(F.RichEdit1->SelAttributes()->Color()), RGB(255, 0, 0));
         F.Exit1->Click();
       }});
}

TEST_F(KvRichForm, MenuBarCommandsAndViewToggles) {
  Edit->SetText("first line\rsecond");
  Run({[](TkvRichEditForm& F) { ClickTitle(F, F.Edit1); },
       [](TkvRichEditForm& F) {
         // The Edit menu is down, brought up to date: nothing selected, so no cut or copy.
         ASSERT_NE(F.MainMenu1->Showing(), nullptr);
         EXPECT_FALSE(F.Copy1->Enabled());
         EXPECT_TRUE(F.SelectAll1->Enabled());
         ClickEntry(F.MainMenu1->Showing(), F.SelectAll1);
       },
       [](TkvRichEditForm& F) {
         EXPECT_EQ(F.RichEdit1->SelLength(), F.RichEdit1->CharLength());
         EXPECT_TRUE(F.Copy1->Enabled());
         ClickTitle(F, F.View1);
       },
       [](TkvRichEditForm& F) { ClickEntry(F.MainMenu1->Showing(), F.Toolbar1); },
       [](TkvRichEditForm& F) {
         // The tool bar is gone, its check mark too, and the text moved up into its room.
         EXPECT_FALSE(F.Toolbar->Visible());
         EXPECT_FALSE(F.Toolbar1->Checked());
         EXPECT_EQ(F.RichEdit1->Top(), F.FormatBar->Height() + 2 + F.Ruler->Height() + 2);
         EXPECT_EQ(F.RichEdit1->Top() + F.RichEdit1->Height(), F.StatusBar->Top());
         F.Exit1->Click();
       }});
}

TEST_F(KvRichForm, SavingWithTheTextFilterWritesPlainText) {
  const std::filesystem::path Folder = std::filesystem::path(testing::TempDir()) / "kvrichform_save";
  std::filesystem::create_directories(Folder);
  const std::string FileName = (Folder / "note").string();
  std::filesystem::remove(FileName + ".txt");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoShowSaveAs);
  LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0\\par}");
  SetFileDialogScript([&](TFileDialogSession& Session) {
    Session.SetFilterIndex(2);
    Session.SetFileName(FileName + ".txt");
    Session.Accept();
  });
  Run({[](TkvRichEditForm& F) {
         EXPECT_TRUE(F.SaveAsButton->Visible());
         ClickAt(F.SaveAsButton, 5, 5);
       },
       [](TkvRichEditForm& F) {
         // The window still holds rich text.
         EXPECT_FALSE(F.RichEdit1->PlainText());
         F.Exit1->Click();
       }});
  std::ifstream In(FileName + ".txt");
  std::stringstream Content;
  Content << In.rdbuf();
  EXPECT_EQ(Content.str().find("\\rtf"), std::string::npos);
  EXPECT_NE(Content.str().find("plain bold"), std::string::npos);
  EXPECT_NE(Rtf().find("\\b"), std::string::npos);
  std::filesystem::remove_all(Folder);
}

TEST_F(KvRichForm, UserButtonsJoinTheToolBarAndGoBackHidden) {
  auto* First = new TSpeedButton(Form);
  First->SetParent(Form);
  First->SetBounds(350, 10, 30, 20);
  auto* Second = new TSpeedButton(Form);
  Second->SetParent(Form);
  Second->SetBounds(350, 40, 30, 20);
  Edit->SetUserSpeedButton1(First);
  Edit->SetUserSpeedButton2(Second);
  Run({[&](TkvRichEditForm& F) {
    EXPECT_EQ(First->Parent(), F.Toolbar);
    EXPECT_TRUE(First->Visible());
    EXPECT_EQ(First->Left(), F.UndoButton->Left() + 32);
    EXPECT_EQ(First->Top(), F.UndoButton->Top());
    EXPECT_EQ(Second->Left(), First->Left() + First->Width());
    EXPECT_TRUE(F.UserButtonBevel->Visible());
    F.Exit1->Click();
  }});
  EXPECT_EQ(First->Parent(), Form);
  EXPECT_EQ(Second->Parent(), Form);
  EXPECT_FALSE(First->Visible());
  EXPECT_FALSE(Second->Visible());
}

TEST_F(KvRichForm, RulerDragSetsTheParagraphsIndent) {
  Edit->SetText("one\rtwo");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  const bool Result = Run({[](TkvRichEditForm& F) {
                             F.RichEdit1->SetSelStart(0);
                             TkvTrackIcon* Icon = F.Ruler->LeftIndentIcon;
                             POINT At = F.Ruler->ClientToScreen(
                                 POINT{Icon->Left() + Icon->Width() / 2, Icon->Top() + Icon->Height() / 2});
                             InjectMouseMove(At.x, At.y);
                             InjectMouseButton(VK_LBUTTON, true, At.x, At.y);
                             InjectMouseMove(At.x + 24, At.y + 1);
                             InjectMouseMove(At.x + 48, At.y + 1);
                             InjectMouseButton(VK_LBUTTON, false, At.x + 48, At.y + 1);
                           },
                           [this](TkvRichEditForm& F) {
                             // The other lines half an inch in (96 pixels an inch), the first one
                             // where it was.
                             EXPECT_EQ(Format(F.RichEdit1).dxStartIndent, 0);
                             EXPECT_EQ(Format(F.RichEdit1).dxOffset, 720);
                             FormsTest::SaveWindowPng(&F, "kvrichform_window");
                             F.SaveExit1->Click();
                           }});
  EXPECT_TRUE(Result);
  Select(0, 0);
  EXPECT_EQ(Format(Edit).dxOffset, 720);
}

TEST_F(KvRichForm, PrintsThroughThePrintDialogAndSetsUpThePage) {
  FormsTest::TPdfFolder Folder;
  FormsTest::TPdfPrinterScope Pdf(Folder.File("editor.pdf"));
  Edit->SetText("printed from the editor");
  Edit->SetPrintJobName("Editor job");
  Edit->SetEditWidth(rewPrinterSize);
  Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
  bool Collate = false;
  SetPrintDialogScript([&](TPrintDialogSession& Session) {
    Collate = Session.Choice().Collate;
    Session.Accept();
  });
  SetPageSetupScript([](TPageSetupSession& Session) {
    Session.SetMarginText(0, "2");
    Session.Accept();
  });
  int RulerBefore = 0;
  const bool Result = Run({[](TkvRichEditForm& F) {
                             EXPECT_TRUE(F.Print1->Enabled());
                             EXPECT_TRUE(F.PageSetup1->Enabled());
                             Ctrl('P');
                           },
                           [&](TkvRichEditForm& F) {
                             // Under print layout the ruler is as wide as the printed line:
                             // letter paper less the margins, and the edit's own 12 pixels.
                             RulerBefore = F.Ruler->Width();
                             EXPECT_EQ(RulerBefore, (85 - 20) * 96 / 10 + 12);
                             F.PageSetup1->Click();
                           },
                           [&](TkvRichEditForm& F) {
                             EXPECT_DOUBLE_EQ(F.RichEdit1->PrintMargins()->Left(), 2.0);
                             // One inch more of margin, one inch less of line.
                             EXPECT_EQ(F.Ruler->Width(), RulerBefore - 96);
                             FormsTest::SaveWindowPng(&F, "kvrichform_printlayout");
                             F.SaveExit1->Click();
                           }});
  EXPECT_TRUE(Result);
  EXPECT_TRUE(Collate) << "the print dialog starts with collated copies";
  const FormsTest::TPdfInfo Info = FormsTest::ReadPdfInfo(Folder.File("editor.pdf"));
  EXPECT_EQ(Info.Pages, 1);
  EXPECT_EQ(Info.Title, "Editor job");
  EXPECT_NE(FormsTest::PdfText(Folder.File("editor.pdf")).find("printed from the editor"), std::string::npos);
  // The page set-up made in the window stays with the control.
  EXPECT_DOUBLE_EQ(Edit->PrintMargins()->Left(), 2.0);
}

TEST_F(KvRichForm, BoundFieldsTakeTheEditedContent) {
  struct TCase {
    const char* Field;
    const char* Stored;  // what the field holds afterwards, in part
  };
  // A blob field takes rich text; a text field the plain text (it used to take nothing while its
  // record was marked changed).
  const TCase Cases[] = {{"Notes", "firs\\b0 t added"}, {"Name", "first added"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Field);
    auto* Data = new TMemoryDataSet(Form);
    Data->FieldDefs()->Add("Name", ftString, 40);
    Data->FieldDefs()->Add("Notes", ftBlob);
    Data->Open();
    Data->AppendRecord({"first", std::string(R"({\rtf1 first})")});
    Data->First();
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Edit->SetDataSource(Source);
    Edit->SetDataField(Case.Field);
    Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
    EXPECT_EQ(Edit->Text(), "first");
    EXPECT_TRUE(Run({[](TkvRichEditForm& F) {
                       EXPECT_EQ(F.RichEdit1->Text(), "first");
                       F.RichEdit1->SetSelStart(5);
                       InjectText(U" added");
                     },
                     [](TkvRichEditForm& F) {
                       F.RichEdit1->SetSelStart(0);
                       F.RichEdit1->SetSelLength(4);
                       Ctrl('B');
                     },
                     [](TkvRichEditForm& F) { F.SaveExit1->Click(); }}));
    EXPECT_EQ(Data->State(), dsEdit);
    Data->Post();
    const std::string Stored = Data->FieldByName(Case.Field)->AsString();
    EXPECT_NE(Stored.find(Case.Stored), std::string::npos) << Stored;
    EXPECT_NE(Stored.find("added"), std::string::npos) << Stored;
    Edit->SetDataSource(nullptr);
    Source->Free();
    Data->Free();
  }
}

// A field whose display text differs from its value (a formatted number): the window edits the
// value whichever control has the focus when it opens; it used to start from the display text of
// an unfocused control, and Save and Exit then wrote that text back, unit and all.
TEST_F(KvRichForm, TheWindowEditsTheFieldsValueNotItsDisplayText) {
  auto* Other = new TkvDBRichEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 220, 100, 40);
  for (const bool Focused : {false, true}) {
    SCOPED_TRACE(Focused ? "control focused" : "control unfocused");
    auto* Data = new TMemoryDataSet(Form);
    Data->FieldDefs()->Add("Weight", ftFloat);
    Data->Open();
    auto* Weight = static_cast<TFloatField*>(Data->FieldByName("Weight"));
    Weight->SetDisplayFormat("#,##0.00 kg");
    Weight->SetEditFormat("0.##");
    Data->AppendRecord({1234.5});
    Data->First();
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Weight");
    Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
    (Focused ? static_cast<TWinControl*>(Edit) : Other)->SetFocus();
    Pump();
    EXPECT_EQ(Edit->Text(), Focused ? "1234.5" : "1,234.50 kg");
    EXPECT_TRUE(Run({[](TkvRichEditForm& F) {
                       EXPECT_EQ(F.RichEdit1->Text(), "1234.5");
                       F.RichEdit1->SetSelStart(6);
                       InjectText(U"6");
                     },
                     [](TkvRichEditForm& F) { F.SaveExit1->Click(); }}));
    Data->Post();
    EXPECT_DOUBLE_EQ(Weight->AsFloat(), 1234.56);
    // The control shows the field again as its focus state asks.
    EXPECT_EQ(Edit->Text(), Focused ? "1234.56" : "1,234.56 kg");
    Edit->SetDataSource(nullptr);
    Source->Free();
    Data->Free();
  }
}

TEST_F(KvRichForm, ARecordTheControlCannotEditOpensAViewer) {
  // Without AutoEdit the control takes no typing until its record is put in edit mode; the
  // editor window must follow it, or the typing was lost at Save and Exit with a raised error.
  for (const bool Editing : {false, true}) {
    SCOPED_TRACE(Editing ? "record in edit mode" : "record browsed");
    auto* Data = new TMemoryDataSet(Form);
    Data->FieldDefs()->Add("Notes", ftBlob);
    Data->Open();
    Data->AppendRecord({std::string(R"({\rtf1 first})")});
    Data->First();
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Source->SetAutoEdit(false);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Notes");
    Edit->SetEditorOptions(Edit->EditorOptions() + reoNoConfirmation);
    if (Editing) Data->Edit();
    EXPECT_NO_THROW(Run({[&](TkvRichEditForm& F) {
                           EXPECT_EQ(F.RichEdit1->ReadOnly(), !Editing);
                           EXPECT_EQ(F.NewButton->Visible(), Editing);
                           F.RichEdit1->SetSelStart(5);
                           InjectText(U" added");
                         },
                         [](TkvRichEditForm& F) {
                           // Escape closes a viewer; Save and Exit is not shown there.
                           if (F.RichEdit1->ReadOnly())
                             InjectKeyStroke(VK_ESCAPE);
                           else
                             F.SaveExit1->Click();
                         }}));
    EXPECT_EQ(Data->State(), Editing ? dsEdit : dsBrowse);
    const std::string Stored = Data->FieldByName("Notes")->AsString();
    EXPECT_EQ(Stored.find("added") != std::string::npos, Editing) << Stored;
    Edit->SetDataSource(nullptr);
    Source->Free();
    Data->Free();
  }
}

TEST_F(KvRichForm, ALoadedFileCountsAsAChange) {
  const std::filesystem::path Folder = std::filesystem::path(testing::TempDir()) / "kvrichform_load";
  std::filesystem::create_directories(Folder);
  const std::string FileName = (Folder / "letter.rtf").string();
  std::ofstream(FileName) << R"({\rtf1 from the {\b file}})";
  Edit->SetText("before");
  Edit->SetEditorOptions(Edit->EditorOptions() + reoShowLoad);
  SetFileDialogScript([&](TFileDialogSession& Session) {
    Session.SetFileName(FileName);
    Session.Accept();
  });
  // Without a change of its own, Save and Exit still takes the loaded text back.
  EXPECT_TRUE(Run({[](TkvRichEditForm& F) { F.Load1->Click(); },
                   [](TkvRichEditForm& F) {
                     EXPECT_EQ(F.RichEdit1->Text(), "from the file");
                     F.SaveExit1->Click();
                   }}));
  EXPECT_EQ(Edit->Text(), "from the file");
  std::filesystem::remove_all(Folder);
}

}  // namespace
}  // namespace KvRichTest
