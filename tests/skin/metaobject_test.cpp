/*
 * Checks the Qt meta objects of the skin classes against what a program built with their headers
 * expects. One table drives the test of names, bases and own members; the other tests look closer
 * at signals, slots, casts by name and calls by index. The cast and event filter tests use the
 * running application object, which has to be a KSApplication created before they start. The
 * expected order of methods matters as well as their names, because Qt addresses methods by index.
 */
#include "skin/kimageobjects.h"
#include "skin/kimageview.h"
#include "skin/kmenu.h"
#include "skin/ksapplication.h"
#include "skin/kshadowborder.h"
#include "skin/kskinbuttons.h"
#include "skin/kskininputs.h"
#include "skin/kskinoption.h"
#include "skin/kskinoptionmenuitem.h"
#include "skin/kskinoptionpeslider.h"
#include "skin/kskinoptionpushbutton.h"
#include "skin/kskinoptionroot.h"
#include "skin/kskinranges.h"
#include "skin/kskinstyle.h"
#include "skin/ksmainwindow.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace skin;

// What one class's meta object must say about itself. Only members the class adds are listed;
// inherited ones belong to the row of the base or to Qt.
struct ClassRow
{
    const QMetaObject *meta;
    const char *name;
    // Compared by address, not by name, so it must be the direct base: KSkinStyleEx names
    // KSkinStyle here, not QProxyStyle.
    const QMetaObject *base;
    // Spelled as Qt normalises them: the parameter that the exported C++ symbol shows as unsigned
    // int is uint here.
    std::vector<std::string> ownMethods; // signatures, in order
    // A count is enough here; for the option classes the names and types are compared in
    // options_test.cpp.
    int ownProperties;
};

// The table is built on the first call and kept for the run. A class that gains a signal, slot or
// property needs its row changed as well.
const std::vector<ClassRow> &classRows()
{
    static const std::vector<ClassRow> rows = {
        {&KSApplication::staticMetaObject,
         "skin::KSApplication",
         &QApplication::staticMetaObject,
         {},
         0},
        {&KSMainWindow::staticMetaObject, "skin::KSMainWindow", &QWidget::staticMetaObject, {}, 0},
        {&KSkinStyle::staticMetaObject, "skin::KSkinStyle", &QProxyStyle::staticMetaObject, {}, 0},
        {&KSkinStyleEx::staticMetaObject,
         "skin::KSkinStyleEx",
         &KSkinStyle::staticMetaObject,
         {},
         0},
        {&KSkinOption::staticMetaObject, "skin::KSkinOption", &QObject::staticMetaObject, {}, 0},
        {&KSkinOptionRoot::staticMetaObject,
         "skin::KSkinOptionRoot",
         &QObject::staticMetaObject,
         {},
         5},
        {&KSkinOptionPushButton::staticMetaObject,
         "skin::KSkinOptionPushButton",
         &KSkinOption::staticMetaObject,
         {},
         15},
        {&KSkinOptionPushButtonTextLight::staticMetaObject,
         "skin::KSkinOptionPushButtonTextLight",
         &KSkinOptionPushButton::staticMetaObject,
         {},
         0},
        {&KSkinOptionPushButtonTextStrong::staticMetaObject,
         "skin::KSkinOptionPushButtonTextStrong",
         &KSkinOptionPushButton::staticMetaObject,
         {},
         0},
        {&KSkinOptionPeSlider::staticMetaObject,
         "skin::KSkinOptionPeSlider",
         &KSkinOption::staticMetaObject,
         {},
         12},
        {&KSkinOptionMenuItem::staticMetaObject,
         "skin::KSkinOptionMenuItem",
         &KSkinOption::staticMetaObject,
         {},
         7},
        {&KImageView::staticMetaObject,
         "skin::KImageView",
         &QWidget::staticMetaObject,
         {"scaleChanged(double)", "fitModeChanged(uint)"},
         0},
        {&KShadowBorder::staticMetaObject,
         "skin::KShadowBorder",
         &QWidget::staticMetaObject,
         {"onDelayedShowTimer()"},
         0},
        {&KImageFormats::staticMetaObject,
         "skin::KImageFormats",
         &QObject::staticMetaObject,
         {},
         0},
        {&KImageLoader::staticMetaObject, "skin::KImageLoader", &QObject::staticMetaObject, {}, 0},
        {&KImageStatusView::staticMetaObject,
         "skin::KImageStatusView",
         &QObject::staticMetaObject,
         {},
         0},
        {&KLineEdit::staticMetaObject, "skin::KLineEdit", &QLineEdit::staticMetaObject, {}, 0},
        {&KMenu::staticMetaObject, "skin::KMenu", &QMenu::staticMetaObject, {}, 0},
        {&KPushButton::staticMetaObject,
         "skin::KPushButton",
         &QPushButton::staticMetaObject,
         {},
         0},
        {&KPushButtonEx::staticMetaObject,
         "skin::KPushButtonEx",
         &QPushButton::staticMetaObject,
         {},
         0},
        {&KScrollBar::staticMetaObject, "skin::KScrollBar", &QScrollBar::staticMetaObject, {}, 0},
        {&KSlider::staticMetaObject, "skin::KSlider", &QSlider::staticMetaObject, {}, 0},
        {&KSpinBox::staticMetaObject, "skin::KSpinBox", &QSpinBox::staticMetaObject, {}, 0},
        {&KToolButton::staticMetaObject,
         "skin::KToolButton",
         &QToolButton::staticMetaObject,
         {},
         0},
        {&KComboBoxDelegate::staticMetaObject,
         "skin::KComboBoxDelegate",
         &QAbstractItemDelegate::staticMetaObject,
         {},
         0},
        {&KComboBoxEx::staticMetaObject, "skin::KComboBoxEx", &QComboBox::staticMetaObject, {}, 0},
        {&KProgressBar::staticMetaObject,
         "skin::KProgressBar",
         &QProgressBar::staticMetaObject,
         {},
         0},
        {&ImageFormats::staticMetaObject, "ImageFormats", &QObject::staticMetaObject, {}, 0},
    };
    return rows;
}

TEST(SkinMetaObjectTest, ClassesHaveTheirNamesBasesAndMembers)
{
    // The trace puts the class name into each failure message, since all rows share the same
    // checks.
    for (const ClassRow &row : classRows()) {
        SCOPED_TRACE(row.name);
        const QMetaObject &meta = *row.meta;
        EXPECT_STREQ(meta.className(), row.name);
        EXPECT_EQ(meta.superClass(), row.base);
        std::vector<std::string> methods;
        // Method indices run on from the base class, so the own methods are those from
        // methodOffset() up to methodCount(). For a class that adds none the two are equal, the
        // loop doesn't run and the empty list matches the row.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            methods.push_back(meta.method(i).methodSignature().toStdString());
        // Comparing the whole vectors checks order and number together, so an extra method or two
        // swapped ones fail.
        EXPECT_EQ(methods, row.ownMethods);
        EXPECT_EQ(meta.propertyCount() - meta.propertyOffset(), row.ownProperties);
        // Count equal to offset means that the class adds nothing of its own: no enumerators here,
        // and no class information in the next check.
        EXPECT_EQ(meta.enumeratorCount(), meta.enumeratorOffset());
        EXPECT_EQ(meta.classInfoCount(), meta.classInfoOffset());
        // Constructors aren't inherited in a meta object, so this count is compared with 0 and not
        // with an offset.
        EXPECT_EQ(meta.constructorCount(), 0);
    }
}

// Checks the two signals twice: first as the meta object describes them, then by emitting them and
// looking at what the receivers get.
TEST(SkinMetaObjectTest, ImageViewSignalsComeInOrderAndPassTheirArgument)
{
    const QMetaObject &meta = KImageView::staticMetaObject;
    const QMetaMethod scale = meta.method(meta.methodOffset());
    const QMetaMethod fitMode = meta.method(meta.methodOffset() + 1);
    // The position is relative to the base's methods: scaleChanged is the first method KImageView
    // adds, fitModeChanged the second.
    EXPECT_EQ(meta.indexOfSignal("scaleChanged(double)"), meta.methodOffset());
    EXPECT_EQ(meta.indexOfSignal("fitModeChanged(uint)"), meta.methodOffset() + 1);
    for (const QMetaMethod &method : {scale, fitMode}) {
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal);
        EXPECT_EQ(method.access(), QMetaMethod::Public);
        EXPECT_EQ(method.returnType(), int(QMetaType::Void));
        EXPECT_EQ(method.parameterCount(), 1);
    }
    EXPECT_EQ(scale.parameterType(0), int(QMetaType::Double));
    EXPECT_EQ(scale.parameterNames(), QList<QByteArray>{"scale"});
    EXPECT_EQ(fitMode.parameterType(0), int(QMetaType::UInt));
    // The second signal's parameter has no name in the meta object; Qt reports that as one empty
    // entry, not as an empty list.
    EXPECT_EQ(fitMode.parameterNames(), QList<QByteArray>{""});

    KImageView view;
    double scaleSeen = 0;
    uint fitModeSeen = 0;
    // Connected without a receiver object, the lambdas run directly inside the emit, so the
    // captured variables are set by the time it returns and no event loop is needed.
    QObject::connect(&view, &KImageView::scaleChanged, [&](double value) { scaleSeen = value; });
    QObject::connect(&view, &KImageView::fitModeChanged, [&](uint value) { fitModeSeen = value; });
    // 2.5 has an exact binary form, so the comparison below can use plain equality.
    emit view.scaleChanged(2.5);
    emit view.fitModeChanged(3u);
    EXPECT_EQ(scaleSeen, 2.5);
    EXPECT_EQ(fitModeSeen, 3u);
}

// The slot is found by its signature and must also be the first method the class adds. With the
// single entry in the class table this leaves it as the only one.
TEST(SkinMetaObjectTest, ShadowBorderHasOnePrivateSlot)
{
    const QMetaObject &meta = KShadowBorder::staticMetaObject;
    const QMetaMethod slot = meta.method(meta.indexOfSlot("onDelayedShowTimer()"));
    // An unknown signature gives index -1 and an invalid method, so the test stops here before
    // reading its details.
    ASSERT_TRUE(slot.isValid());
    EXPECT_EQ(slot.methodIndex(), meta.methodOffset());
    EXPECT_EQ(slot.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(slot.access(), QMetaMethod::Private);
    EXPECT_EQ(slot.parameterCount(), 0);
    // followTarget is exported as a C++ function, but callers can't reach it by name through the
    // meta object.
    EXPECT_EQ(meta.indexOfMethod("followTarget(bool)"), -1) << "a plain member, not a slot";
}

// One call of qt_metacast: the object asked, the class name given and the address that must come
// back, null when the object isn't of that class.
struct CastRow
{
    const char *label;
    QObject *object;
    const char *name;
    const void *expected;
};

// Covers the class's own name, names further up the chain, names that must be refused and a null
// name, which has to give null instead of being compared.
TEST(SkinMetaObjectTest, MetacastAnswersOwnBaseAndSecondBaseNames)
{
    auto *app = qobject_cast<KSApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    KSMainWindow window;
    KSkinStyle style;
    KSkinStyleEx styleEx;
    // The conversion moves the pointer to the filter part inside the application object.
    // qt_metacast returns an untyped pointer, so for this name it must return the moved address;
    // the object's own address would be misread by the caller.
    const QAbstractNativeEventFilter *filter = app;
    // If both addresses were equal, the row for the second base couldn't tell a right answer from
    // a wrong one.
    ASSERT_NE(static_cast<const void *>(filter), static_cast<const void *>(app));

    const CastRow rows[] = {
        {"application, own name", app, "skin::KSApplication", app},
        {"application, second base", app, "QAbstractNativeEventFilter", filter},
        {"application, base", app, "QApplication", app},
        {"application, foreign name", app, "skin::KSMainWindow", nullptr},
        {"application, null name", app, nullptr, nullptr},
        {"window, own name", &window, "skin::KSMainWindow", &window},
        {"window, base", &window, "QWidget", &window},
        {"window, style name", &window, "skin::KSkinStyle", nullptr},
        {"window, null name", &window, nullptr, nullptr},
        {"style, own name", &style, "skin::KSkinStyle", &style},
        {"style, derived name", &style, "skin::KSkinStyleEx", nullptr},
        {"style, base", &style, "QProxyStyle", &style},
        {"style, null name", &style, nullptr, nullptr},
        {"extended style, own name", &styleEx, "skin::KSkinStyleEx", &styleEx},
        {"extended style, base", &styleEx, "skin::KSkinStyle", &styleEx},
        {"extended style, Qt base", &styleEx, "QStyle", &styleEx},
        {"extended style, null name", &styleEx, nullptr, nullptr},
    };
    // The call is virtual, so each object answers through its real class although the table holds
    // plain QObject pointers.
    for (const CastRow &row : rows)
        EXPECT_EQ(row.object->qt_metacast(row.name), row.expected) << row.label;

    // The virtual metaObject() must lead to the class's own static object; a class without its own
    // override would give its base's.
    EXPECT_EQ(app->metaObject(), &KSApplication::staticMetaObject);
    EXPECT_EQ(window.metaObject(), &KSMainWindow::staticMetaObject);
    EXPECT_EQ(style.metaObject(), &KSkinStyle::staticMetaObject);
    EXPECT_EQ(styleEx.metaObject(), &KSkinStyleEx::staticMetaObject);
}

TEST(SkinMetaObjectTest, MetacallGoesToTheBase)
{
    // The classes declare no methods, so a call by index reaches the base's: here QWidget's
    // property "windowTitle" read through the skin window.
    KSMainWindow window;
    window.setWindowTitle(QStringLiteral("title"));
    // The index counts from the root of the class chain, which is the form qt_metacall expects
    // from outside; each level takes off its own share before passing the rest on.
    const int index = window.metaObject()->indexOfProperty("windowTitle");
    QString title;
    // For ReadProperty the first element points to where the value is written, so it must point to
    // a QString, the type of windowTitle.
    void *args[] = {&title};
    window.qt_metacall(QMetaObject::ReadProperty, index, args);
    EXPECT_EQ(title, QStringLiteral("title"));
}

TEST(SkinMetaObjectTest, ApplicationAnswersItsNativeEventFilterFlags)
{
    auto *app = qobject_cast<KSApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The whole value is compared, so one bit more or less fails.
    EXPECT_EQ(app->nativeEventFilterFlags(), 0x105u);
    long result = 0;
    // False lets the event go on to Qt's normal handling. The filter is called here with a null
    // message, so this path must give its answer without needing one.
    EXPECT_FALSE(app->nativeEventFilter("xcb_generic_event_t", nullptr, &result));
}

} // namespace
