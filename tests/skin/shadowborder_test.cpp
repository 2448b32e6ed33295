#include "skin/kshadowborder.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A shadow whose suppression the test decides.
class TestShadow : public skin::KShadowBorder
{
public:
    bool suppressed = false;
    bool isShadowSuppressed() const override { return suppressed; }
};

const QRect kTargetGeometry(100, 50, 400, 300);
const QRect kFramed(90, 40, 420, 320); // the target grown by 10 on every side
const QRect kStart(5, 6, 20, 30);      // where the shadow's window is before it follows

QRect nativeGeometry(const QWidget &widget)
{
    const QWindow *window = widget.windowHandle();
    return window ? window->geometry() : QRect();
}

struct FollowCase
{
    const char *name;
    bool hasTarget;
    bool targetShown;
    bool suppressed;
    bool shadowShown;
    int delayState;
    bool stackBelowTarget;
    bool useWindowGeometry;
    bool expectShown;
    bool expectMoved;
};

// Columns: a target set, the target shown, the shadow suppressed, the shadow shown before, the
// delay state, stacking below the target, the window geometry used; then whether the shadow is
// shown afterwards and whether its window moved to frame the target.
// clang-format off
const FollowCase kFollowCases[] = {
    // name                          target shown  supp.  shadow dly below  window shown  moved
    {"hidden shadow: shows, moves",  true,  true,  false, false, -1, false, false, true,  true},
    {"by the target's window",       true,  true,  false, false, -1, false, true,  true,  true},
    {"shown below its target",       true,  true,  false, false, -1, true,  false, true,  true},
    {"delay 0: stays hidden, moves", true,  true,  false, false, 0,  false, false, false, true},
    {"positive delay: stays hidden", true,  true,  false, false, 3,  false, true,  false, true},
    {"visible shadow in a delay",    true,  true,  false, true,  0,  false, false, true,  true},
    {"suppressed: hides, stays",     true,  true,  true,  true,  -1, false, false, false, false},
    {"suppressed, target hidden",    true,  false, true,  true,  -1, false, false, false, false},
    {"hidden target: nothing",       true,  false, false, false, -1, false, false, false, false},
    {"hidden target, shown shadow",  true,  false, false, true,  -1, false, false, true,  false},
    {"no target: nothing",           false, true,  false, true,  -1, false, false, true,  false},
};
// clang-format on

TEST(ShadowBorderTest, FollowTargetFramesTheTarget)
{
    for (const FollowCase &c : kFollowCases) {
        SCOPED_TRACE(c.name);
        QWidget target;
        target.setGeometry(kTargetGeometry);
        if (c.targetShown)
            target.show();
        TestShadow shadow;
        shadow.setGeometry(kStart);
        shadow.winId();
        if (c.shadowShown)
            shadow.show();
        if (c.hasTarget)
            shadow.setTarget(&target);
        shadow.setShadowWidth(10);
        shadow.setDelayState(c.delayState);
        shadow.setStackBelowTarget(c.stackBelowTarget);
        shadow.suppressed = c.suppressed;
        QCoreApplication::processEvents();
        ASSERT_EQ(nativeGeometry(shadow), kStart);
        if (c.targetShown) {
            ASSERT_EQ(target.geometry(), kTargetGeometry);
        }

        shadow.followTarget(c.useWindowGeometry);
        QCoreApplication::processEvents();

        EXPECT_EQ(shadow.isVisible(), c.expectShown);
        EXPECT_EQ(nativeGeometry(shadow), c.expectMoved ? kFramed : kStart);
        if (c.expectMoved && c.expectShown) {
            EXPECT_EQ(shadow.geometry(), kFramed) << "the widget follows its window";
        }
        EXPECT_EQ(target.isVisible(), c.targetShown);
    }
}

TEST(ShadowBorderTest, ChildTargetHasWidgetGeometryButNoWindowGeometry)
{
    QWidget window;
    window.setGeometry(200, 200, 300, 300);
    QWidget child(&window);
    child.setGeometry(30, 20, 100, 50);
    window.show();
    TestShadow shadow;
    shadow.setGeometry(kStart);
    shadow.winId();
    shadow.setTarget(&child);
    shadow.setShadowWidth(4);

    // The shadow shows before it takes the rectangle; a child without a native window of its
    // own has no window geometry, so the shadow stays where it is.
    shadow.followTarget(true);
    QCoreApplication::processEvents();
    ASSERT_EQ(child.windowHandle(), nullptr);
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(nativeGeometry(shadow), kStart);

    // The widget geometry is the child's, relative to its parent, taken as it is.
    shadow.followTarget(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(nativeGeometry(shadow), QRect(26, 16, 108, 58));
}

// The native window can be ahead of the widget: moved by the window system, with the widget
// not yet told. Following by window geometry frames where the window is.
TEST(ShadowBorderTest, WindowGeometryIsTheNativeWindowsOwn)
{
    QWidget target;
    target.setGeometry(kTargetGeometry);
    target.show();
    QCoreApplication::processEvents();
    TestShadow shadow;
    shadow.setTarget(&target);
    shadow.setShadowWidth(10);
    shadow.show(); // showing would deliver the pending move to the widget
    QCoreApplication::processEvents();

    target.windowHandle()->setGeometry(QRect(300, 200, 400, 300));
    ASSERT_EQ(target.geometry(), kTargetGeometry) << "the widget has not heard of the move yet";
    shadow.followTarget(true);
    EXPECT_EQ(nativeGeometry(shadow), QRect(290, 190, 420, 320));
}

TEST(ShadowBorderTest, DelayedShowFollowsByWidgetGeometry)
{
    QWidget target;
    target.setGeometry(kTargetGeometry);
    target.show();
    TestShadow shadow;
    shadow.setTarget(&target);
    shadow.setShadowWidth(10);
    ASSERT_TRUE(QMetaObject::invokeMethod(&shadow, "onDelayedShowTimer"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shadow.isVisible());
    EXPECT_EQ(nativeGeometry(shadow), kFramed);
}

TEST(ShadowBorderTest, ATargetThatIsGoneIsNoTarget)
{
    TestShadow shadow;
    shadow.setShadowWidth(10);
    {
        QWidget target;
        target.setGeometry(kTargetGeometry);
        target.show();
        shadow.setTarget(&target);
    }
    shadow.followTarget(false);
    EXPECT_FALSE(shadow.isVisible());
}

} // namespace
