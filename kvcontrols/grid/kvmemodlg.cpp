/*
 * Builds, places and runs the memo dialog's window. ExecuteMemoDialog creates a TkvMemoDlg, fills
 * its memo from the dialog's field or Lines, and hands over the font, caption, placement and
 * user-button captions before showing it modally. FormShow applies these settings only on the
 * first show, lays out the buttons and raises the dialog's init event. The keys, the OK button and
 * the close query decide the modal result, and the memo is written back only after a confirmed,
 * editable run. SetMemoDlg ties the dialog to the window while it shows and unties it before the
 * window is freed.
 */
#include "kvcontrols/grid/kvmemodlg.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvmemodialog.h"
#include "kvcontrols/grid/kvrichdialogform.h"
#include "platform/db/blobfields.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/textfields.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/edits/memo.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/menus.h"
#include "platform/forms/widgets/panel.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvMemoDlg)

TkvMemoDlg::TkvMemoDlg(TComponent* AOwner) : TForm(AOwner, 0) {
  SetCaption("Dialog");
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  Font()->SetStyle({fsBold});
  Font()->SetColor(clBlack);
  SetWidth(561);
  SetHeight(395);

  // WantTabs lets Tab type into the text instead of moving focus. ExecuteMemoDialog sets the real
  // text before the show.
  Memo = new TMemo(this);
  Memo->SetName("Memo");
  Memo->SetParent(this);
  Memo->SetBounds(0, 0, 545, 321);
  Memo->SetScrollBars(ssVertical);
  Memo->SetWantTabs(true);
  Memo->Lines()->Add("Memo");
  Memo->OnKeyDown = TKeyEvent(this, &TkvMemoDlg::MemoKeyDown);

  UserButtonPanel = new TPanel(this);
  UserButtonPanel->SetName("UserButtonPanel");
  UserButtonPanel->SetParent(this);
  UserButtonPanel->SetBounds(0, 322, 237, 41);
  UserButtonPanel->SetBevelInner(bvRaised);
  UserButtonPanel->SetBevelOuter(bvLowered);
  UserButtonPanel->SetCaption("");
  // The panel stays hidden until FormShow finds a user-button caption.
  UserButtonPanel->SetVisible(false);
  UserButton1 = new TButton(this);
  UserButton1->SetName("UserButton1");
  UserButton1->SetParent(UserButtonPanel);
  UserButton1->SetBounds(16, 8, 89, 26);
  UserButton1->SetVisible(false);
  UserButton1->OnClick = TNotifyEvent(this, &TkvMemoDlg::UserButton1Click);
  UserButton2 = new TButton(this);
  UserButton2->SetName("UserButton2");
  UserButton2->SetParent(UserButtonPanel);
  UserButton2->SetBounds(128, 8, 89, 26);
  UserButton2->SetVisible(false);
  UserButton2->OnClick = TNotifyEvent(this, &TkvMemoDlg::UserButton2Click);
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");

  OKBtn = kvCreateDialogButton(this, bkOK);
  OKBtn->SetName("OKBtn");
  OKBtn->SetTabOrder(1);
  // OKBtnClick only records that OK was pressed, so the close query lets a changed text go without
  // asking. Cancel needs no handler.
  OKBtn->OnClick = TNotifyEvent(this, &TkvMemoDlg::OKBtnClick);
  CancelBtn = kvCreateDialogButton(this, bkCancel);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetTabOrder(2);

  OnCloseQuery = TCloseQueryEvent(this, &TkvMemoDlg::FormCloseQuery);
  OnResize = TNotifyEvent(this, &TkvMemoDlg::ResizeControls);
  OnShow = TNotifyEvent(this, &TkvMemoDlg::FormShow);
  SetActiveControl(Memo);
}

void TkvMemoDlg::ResizeControls(TObject*) {
  // The memo fills the client area and leaves 53 pixels below it for the buttons. For example, a
  // 561 by 395 window with a dialog frame of 3 and a caption of 19 gives a memo of 541 by 317.
  Memo->SetBounds(6, 6, Width() - 20,
                  Height() - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION) - 53);
  // The memo's top is 6, so the buttons sit 11 pixels below its bottom.
  const int ButtonTop = Memo->Height() + 17;
  OKBtn->SetTop(ButtonTop);
  CancelBtn->SetTop(ButtonTop);
  if (UserButtonPanel->Visible()) UserButtonPanel->SetTop(Memo->Top() + Memo->Height() + 2);
  // In an editable dialog OK and Cancel sit at the right. With a memo 541 wide and buttons 75
  // wide, OK goes to 351 and Cancel to 446.
  if (!Memo->ReadOnly()) {
    OKBtn->SetLeft(Memo->Width() - 2 * OKBtn->Width() - 40);
    CancelBtn->SetLeft(Memo->Width() - OKBtn->Width() - 20);
    CancelBtn->SetVisible(true);
  } else if (UserButtonPanel->Visible()) {
    OKBtn->SetLeft(Memo->Left() + Memo->Width() - OKBtn->Width() - 25);
  } else {
    // Otherwise OK alone is centred under the memo. Cancel is hidden here, but its width still
    // centres OK.
    OKBtn->SetLeft(Memo->Width() / 2 + Memo->Left() - CancelBtn->Width() / 2);
  }
  OKBtn->SetVisible(true);
}

void TkvMemoDlg::OKBtnClick(TObject*) {
  FOKPressed = true;
  FAllowClose = true;
}

// After a change made without OK, Yes closes with mrCancel so nothing is written back, and No
// keeps the window open.
void TkvMemoDlg::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (Memo->Modified() && !FOKPressed) {
    const int Answer = MessageDlg(kvGlobalIntl->UserMessages()->MemoChangesWarning(), mtConfirmation,
                                  TMsgDlgButtons{mbYes, mbNo}, 0);
    if (Answer == mrYes)
      SetModalResult(mrCancel);
    else
      CanClose = false;
  }
  // The flag is reset on every query, so a later close that does not come from OK asks again.
  FOKPressed = false;
}

void TkvMemoDlg::FormShow(TObject*) {
  // OnShow can fire again when the window is shown once more, and the handed-over settings are
  // applied only the first time.
  if (FShown) return;
  FShown = true;
  // Key preview lets the form's KeyPress see Escape before the focused control does.
  SetKeyPreview(true);
  // Without a font, the memo keeps the one set in the constructor.
  if (FShowFont) Memo->Font()->Assign(FShowFont);
  SetCaption(FShowCaption);
  const int ScreenWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  const int ScreenHeight = Screen ? Screen->Height() : GetSystemMetrics(SM_CYSCREEN);
  // A size of nothing (a program's setting never filled in) made a modal window nobody could see
  // or close, and one far beyond the screen a window too big to make: the window keeps its own
  // size for the one and is held to the screen for the other.
  auto Fitted = [](int Placed, int Own, int ScreenSize) {
    // A size of 0 or less takes the window's own size, and a screen size above 0 caps it. With a
    // screen 1024 wide, 0 gives 561 and 5000 gives 1024.
    const int Size = Placed > 0 ? Placed : Own;
    return ScreenSize > 0 ? std::min(Size, ScreenSize) : Size;
  };
  const int PlacedWidth = Fitted(FPlacement.right - FPlacement.left, Width(), ScreenWidth);
  const int PlacedHeight = Fitted(FPlacement.bottom - FPlacement.top, Height(), ScreenHeight);
  // A negative left or top with neither above 0 matches no branch, so the window keeps its
  // constructed bounds.
  if (FPlacement.left == 0 && FPlacement.top == 0) {
    // Only the size: the window stays in the middle of the screen.
    SetBounds((ScreenWidth - PlacedWidth) / 2, (ScreenHeight - PlacedHeight) / 2, PlacedWidth, PlacedHeight);
  } else if (FPlacement.left > 0 || FPlacement.top > 0) {
    // A position past the screen's edge would show a modal window out of reach.
    SetBounds(std::min<int>(FPlacement.left, std::max(0, ScreenWidth - PlacedWidth)),
              std::min<int>(FPlacement.top, std::max(0, ScreenHeight - PlacedHeight)), PlacedWidth,
              PlacedHeight);
  }
  // Without a dialog no user button is shown.
  const bool First = FDialog && !FDialog->UserButton1Caption().empty();
  const bool Second = FDialog && !FDialog->UserButton2Caption().empty();
  if (First || Second) {
    UserButtonPanel->SetLeft(Memo->Left() - 1);
    UserButtonPanel->SetTop(Memo->Top() + Memo->Height() + 2);
    UserButtonPanel->SetVisible(true);
    TButton* Last = nullptr;
    if (First) {
      UserButton1->SetLeft(10);
      UserButton1->SetVisible(true);
      Last = UserButton1;
    }
    if (Second) {
      // The second button follows the first with a 15-pixel gap, or stands alone at 15.
      UserButton2->SetLeft(First ? UserButton1->Left() + UserButton1->Width() + 15 : 15);
      UserButton2->SetVisible(true);
      Last = UserButton2;
    }
    // Last is set here because First or Second holds, and the panel ends 10 pixels past it.
    UserButtonPanel->SetWidth(Last->Left() + Last->Width() + 10);
  }
  // The buttons follow the panel that may just have shown.
  ResizeControls(this);
  Font()->SetStyle(kvGlobalIntl->DialogFontStyle());
  if (FDialog) {
    // The dialog's MemoDlg points at this window from here until ExecuteMemoDialog's cleanup
    // clears it.
    FDialog->SetMemoDlg(this);
    FDialog->DoInitDialog(this);
  }
  // Modified is reset and OnChange attached only now. The loaded text and any change the init
  // handler makes then neither enable OK nor trigger the close question.
  Memo->SetModified(false);
  Memo->OnChange = TNotifyEvent(this, &TkvMemoDlg::MemoChange);
}

void TkvMemoDlg::MemoKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  if ((Key == VK_RETURN && Shift.Contains(ssCtrl)) || Key == VK_F2) {
    // The key is spent here: Ctrl+Enter types no line break into the text it confirms.
    Key = 0;
    // OKBtnClick runs first, so the close query lets the changed text close without asking.
    OKBtnClick(OKBtn);
    SetModalResult(mrOk);
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    // Escape cancels through the close query, which still asks if the text changed.
    SetModalResult(mrCancel);
  }
}

void TkvMemoDlg::KeyPress(char32_t& Key) {
  if (Key == 27) Key = 0;
  TForm::KeyPress(Key);
}

void TkvMemoDlg::UserButton1Click(TObject*) {
  // The handler gets the window and its memo, and the window stays open.
  if (FDialog && FDialog->OnUserButton1Click) FDialog->OnUserButton1Click(this, Memo);
}

void TkvMemoDlg::UserButton2Click(TObject*) {
  if (FDialog && FDialog->OnUserButton2Click) FDialog->OnUserButton2Click(this, Memo);
}

void TkvMemoDlg::MemoChange(TObject*) {
  // The first change enables OK. A read-only dialog never disabled it.
  OKBtn->SetEnabled(true);
}

bool ExecuteMemoDialog(TCustomForm* CallingForm, TkvMemoDialog* Dialog, bool Editable) {
  // A null dialog returns False without creating a window.
  if (!Dialog) return false;
  auto* Window = new TkvMemoDlg(Application);
  // The cleanup runs on every exit, including an exception from FieldByName or a field read. It
  // unties the dialog before freeing the window, so MemoDlg never points at a freed window.
  const TScopeExit Free([&] {
    Dialog->SetMemoDlg(nullptr);
    Window->Free();
  });
  if (CallingForm && CallingForm->FormStyle() == fsStayOnTop) Window->SetFormStyle(fsStayOnTop);
  Window->SetDialog(Dialog);
  TField* Field = nullptr;
  TDataSource* Source = Dialog->DataSource();
  if (Source && Source->DataSet() && !Dialog->DataField().empty()) {
    Field = Source->DataSet()->FieldByName(Dialog->DataField());
    // A field that cannot take a value (read-only, calculated, or on a data set that cannot be
    // changed) is shown read-only: typed into, it would refuse the text only once confirmed.
    if (!Field->CanModify()) Editable = false;
    // A blob field fills the memo's lines directly, and any other field gives its text as a
    // string.
    if (auto* Blob = dynamic_cast<TBlobField*>(Field)) {
      Blob->AssignToStrings(*Window->Memo->Lines());
    } else {
      Window->Memo->SetText(Field->AsString());
      // The field would cut off what it cannot hold once the user confirmed; the memo takes no
      // more, as the grid's cell editor does.
      if (dynamic_cast<TStringField*>(Field) && Field->Size() > 0) Window->Memo->SetMaxLength(Field->Size());
    }
  } else {
    // With no field, the memo edits a copy of Lines.
    Window->Memo->Lines()->Assign(*Dialog->Lines());
  }
  const TkvMemoAttributes Attributes = Dialog->MemoAttributes();
  Window->Memo->SetWordWrap(Attributes.Contains(mWordWrap));
  Window->SetBorderStyle(Attributes.Contains(mSizeable) ? bsSizeable : bsDialog);
  Window->SetShowFont(Dialog->Font());
  Window->SetShowCaption(Dialog->Caption());
  // Hiding Cancel and making the memo read-only also makes ResizeControls place OK alone.
  if (!Editable) {
    Window->CancelBtn->SetVisible(false);
    Window->Memo->SetReadOnly(true);
  }
  // Held to window coordinates, so that the right and bottom edges can be reckoned at all.
  const int Left = std::clamp(Dialog->DlgLeft(), -32768, 32767),
            Top = std::clamp(Dialog->DlgTop(), -32768, 32767);
  // A negative width or height clamps to 0, which FormShow's Fitted replaces with the window's own
  // size. A left of 100 with a width of 561 gives a right edge of 661.
  Window->SetPlacement(RECT{Left, Top, Left + std::clamp(Dialog->DlgWidth(), 0, 32767),
                            Top + std::clamp(Dialog->DlgHeight(), 0, 32767)});
  // A positive left or top replaces the constructor's screen-centre position, and FormShow then
  // sets the bounds itself.
  if (Left > 0 || Top > 0) Window->SetPosition(poDefault);
  Window->UserButton1->SetCaption(Dialog->UserButton1Caption());
  Window->UserButton2->SetCaption(Dialog->UserButton2Caption());
  // In an editable dialog OK stays disabled until MemoChange enables it.
  if (Editable) Window->OKBtn->SetEnabled(false);
  const bool Confirmed = Window->ShowModal() == mrOk;
  // The close event runs while the window still exists, so its handler can read the memo before
  // anything is written back.
  Dialog->DoCloseDialog(Window);
  if (Editable && Confirmed) {
    if (Field) {
      // Edit comes first, because a field takes a value only while its data set is being edited.
      Field->DataSet()->Edit();
      if (auto* Blob = dynamic_cast<TBlobField*>(Field))
        Blob->AssignStrings(*Window->Memo->Lines());
      else
        Field->SetAsString(Window->Memo->Text());
    } else {
      Dialog->Lines()->Assign(*Window->Memo->Lines());
    }
  }
  return Confirmed;
}
