// Deferred window positioning: the moves of a batch happen at its end, in order; a batch with a
// window that does not exist is dropped whole; a stale batch handle is refused.

#include <gtest/gtest.h>

#include <array>

#include "platform/user/user.h"
#include "tests/platform/user/messagelog.h"

namespace {

// Fixture: each test gets a 200x200 popup parent and two 10x10 children at the parent's origin, so
// any left edge other than 0 means a child moved; TearDown destroys only Parent before
// unregistering the class.
class DeferWindowPosTest : public UserTest::TUserTest {
 protected:
  void SetUp() override {
    TUserTest::SetUp();
    WNDCLASSA Class{};
    Class.lpfnWndProc = DefWindowProcA;
    Class.lpszClassName = "DeferTest";
    RegisterClassA(&Class);
    Parent =
        CreateWindowExA(0, "DeferTest", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    for (HWND& Child : Children)
      Child = CreateWindowExA(0, "DeferTest", "", WS_CHILD, 0, 0, 10, 10, Parent, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(Parent);
    UnregisterClassA("DeferTest", nullptr);
    TUserTest::TearDown();
  }
  // Converts the screen rectangle to Parent's client coordinates and keeps its size, so a child
  // placed at (5,6) with 30x40 reads {5,6,35,46}.
  RECT Bounds(HWND Window) {
    RECT R{};
    GetWindowRect(Window, &R);
    POINT TopLeft{R.left, R.top};
    ScreenToClient(Parent, &TopLeft);
    return RECT{TopLeft.x, TopLeft.y, TopLeft.x + (R.right - R.left), TopLeft.y + (R.bottom - R.top)};
  }
  HWND Parent = nullptr;
  HWND Children[2] = {};
};

TEST_F(DeferWindowPosTest, MovesHappenAtTheEndOfTheBatch) {
  HDWP Batch = BeginDeferWindowPos(2);
  ASSERT_NE(Batch, nullptr);
  Batch = DeferWindowPos(Batch, Children[0], nullptr, 5, 6, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  // Begin asked for 2 entries and a third follows, and the batch stays non-null, so the count does
  // not cap the batch.
  Batch = DeferWindowPos(Batch, Children[1], nullptr, 50, 60, 20, 10, SWP_NOZORDER | SWP_NOACTIVATE);
  // A later entry for the same window is applied last, so it wins.
  Batch = DeferWindowPos(Batch, Children[0], nullptr, 7, 8, 30, 40, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_NE(Batch, nullptr);
  EXPECT_EQ(Bounds(Children[0]).left, 0) << "nothing moves before the end";
  EXPECT_TRUE(EndDeferWindowPos(Batch));
  const RECT First = Bounds(Children[0]);
  const RECT Second = Bounds(Children[1]);
  // The last entry for Children[0] wins: (7,8) plus 30x40 gives right 37 and bottom 48.
  EXPECT_EQ((std::array<LONG, 4>{First.left, First.top, First.right, First.bottom}),
            (std::array<LONG, 4>{7, 8, 37, 48}));
  // (50,60) plus 20x10 gives right 70 and bottom 70.
  EXPECT_EQ((std::array<LONG, 4>{Second.left, Second.top, Second.right, Second.bottom}),
            (std::array<LONG, 4>{50, 60, 70, 70}));
  EXPECT_FALSE(EndDeferWindowPos(Batch)) << "the batch is gone after its end";
}

TEST_F(DeferWindowPosTest, AWindowThatDoesNotExistDropsTheBatch) {
  HDWP Batch = BeginDeferWindowPos(1);
  Batch = DeferWindowPos(Batch, Children[0], nullptr, 5, 5, 10, 10, SWP_NOZORDER);
  DestroyWindow(Children[1]);
  // DeferWindowPos returns null, and Batch still holds the old handle, which EndDeferWindowPos
  // must then refuse.
  EXPECT_EQ(DeferWindowPos(Batch, Children[1], nullptr, 1, 1, 1, 1, SWP_NOZORDER), nullptr);
  EXPECT_EQ(Bounds(Children[0]).left, 0) << "the dropped batch moved nothing";
  EXPECT_FALSE(EndDeferWindowPos(Batch));
  // A negative count and a null handle are both refused with null.
  EXPECT_EQ(BeginDeferWindowPos(-1), nullptr);
  EXPECT_EQ(DeferWindowPos(nullptr, Children[0], nullptr, 0, 0, 1, 1, 0), nullptr);
}

}  // namespace
