/*
 * Checks the skin options as a host sees them, through properties found by name. The tables give
 * each option class's properties in declaration order, and the tests use them to compare the meta
 * object, to write one property at a time and to read all of them back as text. The root object is
 * tested for handing out its five options as read-only pointers, and the last test checks that the
 * types behind these properties are registered with Qt.
 */
#include "valuetext.h"

#include "skin/kskinoptionmenuitem.h"
#include "skin/kskinoptionpeslider.h"
#include "skin/kskinoptionpushbutton.h"
#include "skin/kskinoptionroot.h"

#include <QMetaProperty>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace skin;

// One option class: its meta object, a way to make an instance and its expected properties. The
// names and types are kept as plain pointers, so they must be string literals or live as long as
// the table.
struct PropertyTable
{
    const QMetaObject *meta;
    // The caller owns the object this returns.
    std::function<QObject *()> create; // null for classes only introspected
    std::vector<std::pair<const char *, const char *>> properties; // name, type, in order
};

// Pairs each name with QColor and keeps the given order, which is the order the meta object is
// compared with.
std::vector<std::pair<const char *, const char *>>
colours(std::initializer_list<const char *> names)
{
    std::vector<std::pair<const char *, const char *>> result;
    for (const char *name : names)
        result.emplace_back(name, "QColor");
    return result;
}

// The list is shared by three tables. It has 12 colours followed by a gradient and two flags, 15
// in all, the number the class row in metaobject_test.cpp gives.
const std::vector<std::pair<const char *, const char *>> &pushButtonProperties()
{
    // The lambda runs once, on the first call; later calls return the same list.
    static const auto properties = [] {
        auto list =
            colours({"bg", "bghover", "bgclicked", "bgdisabled", "tx", "txhover", "txclicked",
                     "txdisabled", "bd", "bdhover", "bdclicked", "bddisabled"});
        list.emplace_back("txgrad", "QLinearGradient");
        list.emplace_back("txgradEnabled", "bool");
        list.emplace_back("txoutlineEnable", "bool");
        return list;
    }();
    return properties;
}

// The option classes with their own properties (the text classes inherit the push button's).
const std::vector<PropertyTable> &optionTables()
{
    static const std::vector<PropertyTable> tables = {
        {&KSkinOptionPushButton::staticMetaObject, [] { return new KSkinOptionPushButton; },
         pushButtonProperties()},
        {&KSkinOptionPushButtonTextLight::staticMetaObject,
         [] { return new KSkinOptionPushButtonTextLight; }, pushButtonProperties()},
        {&KSkinOptionPushButtonTextStrong::staticMetaObject,
         [] { return new KSkinOptionPushButtonTextStrong; }, pushButtonProperties()},
        {&KSkinOptionPeSlider::staticMetaObject, [] { return new KSkinOptionPeSlider; },
         colours({"leftBg", "leftBgDisabled", "rightBg", "rightBgDisabled", "sliderbd",
                  "sliderbdDisabled", "sliderbdhover", "sliderbddown", "sliderbg",
                  "sliderbgDisabled", "sliderbghover", "sliderbgdown"})},
        {&KSkinOptionMenuItem::staticMetaObject, [] { return new KSkinOptionMenuItem; },
         colours({"separator", "hover", "bg", "separatorBg", "fontColor", "shortcut", "frame"})},
    };
    return tables;
}

// In declaration order. HandsOutItsOptionsAndRefusesWrites indexes its accessors and class names
// in step with this array, so a change here has to be made there too.
const char *const kRootProperties[] = {"PushButton", "PushButtonTextLight", "PushButtonTextStrong",
                                       "PeSlider", "MenuItem"};

// Builds the name Qt expects of a standard setter, bghover giving setBghover. It is used only in
// the failure message for hasStdCppSet().
std::string setterName(const char *property)
{
    std::string name = property;
    // toupper is defined only for values of unsigned char, so a plain char that may be negative is
    // converted first.
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return "set" + name;
}

TEST(SkinOptionPropertyTest, OptionPropertiesAreReadWriteDesignableScriptableStored)
{
    for (const PropertyTable &table : optionTables()) {
        const QMetaObject &meta = *table.meta;
        SCOPED_TRACE(meta.className());
        // Counting starts behind KSkinOption, not at the class's own offset: the two text classes
        // add no properties, so their own offset would hide the 15 they inherit. With QObject's
        // objectName alone in front, first is 1 and txgrad, entry 12 of the list, is property 13.
        const int first = KSkinOption::staticMetaObject.propertyCount();
        // This stops the test on a different count, so the loop below doesn't read past the
        // class's properties.
        ASSERT_EQ(meta.propertyCount() - first, int(table.properties.size()));
        for (std::size_t i = 0; i < table.properties.size(); ++i) {
            const QMetaProperty property = meta.property(first + int(i));
            SCOPED_TRACE(property.name());
            EXPECT_STREQ(property.name(), table.properties[i].first);
            EXPECT_STREQ(property.typeName(), table.properties[i].second);
            const int type = property.userType(); // registers the type on first use
            // The lookup by name finds only registered types and doesn't register any, so it has
            // to come after userType().
            EXPECT_EQ(type, QMetaType::type(table.properties[i].second));
            EXPECT_TRUE(property.isReadable());
            EXPECT_TRUE(property.isWritable());
            EXPECT_TRUE(property.isDesignable());
            EXPECT_TRUE(property.isScriptable());
            EXPECT_TRUE(property.isStored());
            // True only if the property's write function has the standard name, which designer
            // tools and generated code rely on.
            EXPECT_TRUE(property.hasStdCppSet())
                << "write accessor " << setterName(property.name());
            EXPECT_FALSE(property.hasNotifySignal());
            EXPECT_FALSE(property.isResettable());
            EXPECT_FALSE(property.isConstant());
            EXPECT_FALSE(property.isFinal());
            EXPECT_FALSE(property.isUser());
            EXPECT_FALSE(property.isEnumType());
        }
    }
}

// A value for property index that differs from the defaults and from every other index's.
QVariant distinctValue(const char *type, int index)
{
    // Index 0 gives (10, 200, 7, 128) and index 11 gives (21, 189, 7, 128). The alpha of 128 also
    // shows whether transparency survives the round trip.
    if (qstrcmp(type, "QColor") == 0)
        return QColor(10 + index, 200 - index, 7, 128);
    // Both flags get true whatever their index. That is enough, since each write is made on a
    // fresh object and all other properties are compared too.
    if (qstrcmp(type, "bool") == 0)
        return true;
    // What is neither a colour nor a flag is taken for a gradient, so a property of a new type
    // needs its own branch above. txgrad has index 12 and gets a line from (12, 1) to (2, 3).
    QLinearGradient gradient(index, 1, 2, 3);
    gradient.setColorAt(0.25, QColor(Qt::red));
    gradient.setColorAt(1, QColor(0, 0, 255, 9));
    return QVariant::fromValue(gradient);
}

// Turns the values into text in table order, so two states of an object can be compared as a whole
// and a failure shows readable values.
std::vector<std::string> readAll(const QObject &object, const PropertyTable &table)
{
    std::vector<std::string> values;
    for (const auto &[name, type] : table.properties)
        values.push_back(variantText(object.property(name)).toStdString());
    return values;
}

// For each property, takes the text of a fresh object, replaces the one entry about to be written
// and expects exactly that after the write. A setter that stores into a neighbour's member fails
// at two entries.
TEST(SkinOptionPropertyTest, WritingByNameChangesOnlyThatProperty)
{
    for (const PropertyTable &table : optionTables()) {
        SCOPED_TRACE(table.meta->className());
        for (std::size_t i = 0; i < table.properties.size(); ++i) {
            const auto &[name, type] = table.properties[i];
            SCOPED_TRACE(name);
            // A new object for each property keeps earlier writes from hiding a wrong one.
            const std::unique_ptr<QObject> object(table.create());
            std::vector<std::string> expected = readAll(*object, table);
            const QVariant value = distinctValue(type, int(i));
            expected[i] = variantText(value).toStdString();
            // Without a visible difference from the default the write below would prove nothing,
            // so the test stops here.
            ASSERT_NE(expected, readAll(*object, table));

            EXPECT_TRUE(object->setProperty(name, value));
            EXPECT_EQ(readAll(*object, table), expected);
            // Qt stores a value under an unknown name as a dynamic property, and reading it back
            // would then succeed. An empty list shows that the write went to the declared
            // property.
            EXPECT_TRUE(object->dynamicPropertyNames().isEmpty());
        }
    }
}

// Crosses the two ways in: what the setter stores is read as a property, and what is written as a
// property is read with the getter.
TEST(SkinOptionPropertyTest, AccessorsAndPropertiesShareTheMember)
{
    KSkinOptionPushButton button;
    button.setBghover(QColor(1, 2, 3));
    EXPECT_EQ(button.property("bghover").value<QColor>(), QColor(1, 2, 3));
    button.setProperty("txgradEnabled", true);
    EXPECT_TRUE(button.txgradEnabled());
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setColorAt(0.5, Qt::yellow);
    button.setProperty("txgrad", QVariant::fromValue(gradient));
    EXPECT_EQ(button.txgrad(), gradient);
    // The default of bg is an invalid colour, which is not equal to black.
    EXPECT_EQ(button.bg(), QColor()) << "other members untouched";
}

TEST(SkinOptionRootTest, PropertiesAreReadOnlyOptionPointers)
{
    const QMetaObject &meta = KSkinOptionRoot::staticMetaObject;
    const int first = QObject::staticMetaObject.propertyCount();
    ASSERT_EQ(meta.propertyCount() - first, 5);
    for (int i = 0; i < 5; ++i) {
        const QMetaProperty property = meta.property(first + i);
        SCOPED_TRACE(property.name());
        EXPECT_STREQ(property.name(), kRootProperties[i]);
        // The meta object keeps the type as it was written in the declaration, without the
        // namespace. The registered name has it, as the meta type test shows.
        EXPECT_STREQ(property.typeName(), "KSkinOption*");
        EXPECT_EQ(property.userType(), qMetaTypeId<KSkinOption *>());
        EXPECT_TRUE(property.isReadable());
        EXPECT_FALSE(property.isWritable());
        EXPECT_TRUE(property.isDesignable());
        EXPECT_TRUE(property.isScriptable());
        EXPECT_TRUE(property.isStored());
        // This goes with isWritable() being false: there is no write function whose name could be
        // standard.
        EXPECT_FALSE(property.hasStdCppSet());
        EXPECT_FALSE(property.hasNotifySignal());
    }
}

TEST(SkinOptionRootTest, HandsOutItsOptionsAndRefusesWrites)
{
    KSkinOptionRoot root;
    // The accessors are listed in the order of kRootProperties, and the class names below follow
    // the same order.
    const KSkinOption *members[] = {root.pushButton(), root.pushButtonTextLight(),
                                    root.pushButtonTextStrong(), root.peSlider(), root.menuItem()};
    const char *classes[] = {"skin::KSkinOptionPushButton", "skin::KSkinOptionPushButtonTextLight",
                             "skin::KSkinOptionPushButtonTextStrong", "skin::KSkinOptionPeSlider",
                             "skin::KSkinOptionMenuItem"};
    // It has the very type of the property, so a refused write is due to the property being
    // read-only and not to a failed conversion.
    KSkinOption stranger;
    for (int i = 0; i < 5; ++i) {
        const char *name = kRootProperties[i];
        SCOPED_TRACE(name);
        const QVariant value = root.property(name);
        EXPECT_EQ(value.userType(), qMetaTypeId<KSkinOption *>());
        EXPECT_EQ(value.value<KSkinOption *>(), members[i]);
        ASSERT_NE(members[i], nullptr);
        EXPECT_STREQ(members[i]->metaObject()->className(), classes[i]);
        // The root is the parent, so the options are deleted with it and a caller must not delete
        // them or keep them longer.
        EXPECT_EQ(members[i]->parent(), &root);

        // The write must both report failure and leave the old pointer in place, which the next
        // check reads back.
        EXPECT_FALSE(root.setProperty(name, QVariant::fromValue(&stranger)));
        EXPECT_EQ(root.property(name).value<KSkinOption *>(), members[i]);
    }
    EXPECT_TRUE(root.dynamicPropertyNames().isEmpty());
}

// What a host that knows only the meta-object system does: names all the way down.
TEST(SkinOptionRootTest, HostReachesOptionsByName)
{
    KSkinOptionRoot root;
    QObject *host = &root;
    QObject *slider = host->property("PeSlider").value<QObject *>();
    // The variant holds a KSkinOption pointer; value<QObject *>() can convert it only because the
    // type is registered as a pointer to a QObject class. Otherwise this would be null.
    ASSERT_NE(slider, nullptr);
    EXPECT_TRUE(slider->setProperty("sliderbghover", QColor(Qt::magenta)));
    EXPECT_EQ(slider->property("sliderbghover").value<QColor>(), QColor(Qt::magenta));
    // The accessor returns the base type. The cast fits because the root makes this option a
    // KSkinOptionPeSlider, which the test above checks by class name.
    EXPECT_EQ(static_cast<KSkinOptionPeSlider *>(root.peSlider())->sliderbghover(),
              QColor(Qt::magenta));

    QObject *light = host->property("PushButtonTextLight").value<QObject *>();
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->setProperty("txoutlineEnable", true));
    EXPECT_TRUE(light->property("txoutlineEnable").toBool());
    // The light text option and the plain push button option are separate objects, so setting the
    // flag on one leaves the other at false.
    EXPECT_FALSE(
        host->property("PushButton").value<QObject *>()->property("txoutlineEnable").toBool());
}

// Takes the type ids from the properties first, which registers the types, and then checks that
// names, flags and the types' meta objects lead to the same ids.
TEST(SkinMetaTypeTest, OptionPointerAndGradientAreRegistered)
{
    const int pointer = KSkinOptionRoot::staticMetaObject
                            .property(KSkinOptionRoot::staticMetaObject.indexOfProperty("MenuItem"))
                            .userType();
    EXPECT_NE(pointer, int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::type("skin::KSkinOption*"), pointer);
    EXPECT_STREQ(QMetaType::typeName(pointer), "skin::KSkinOption*");
    // This flag is what lets a variant with such a pointer be read as a QObject pointer.
    EXPECT_TRUE(QMetaType::typeFlags(pointer) & QMetaType::PointerToQObject);
    EXPECT_EQ(QMetaType::metaObjectForType(pointer), &KSkinOption::staticMetaObject);

    const QMetaObject &button = KSkinOptionPushButton::staticMetaObject;
    const int gradient = button.property(button.indexOfProperty("txgrad")).userType();
    EXPECT_NE(gradient, int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::type("QLinearGradient"), gradient);
    EXPECT_FALSE(QMetaType::typeFlags(gradient) & QMetaType::PointerToQObject);
    // QLinearGradient has no meta object of its own and inherits QGradient's, so that is the one
    // found.
    EXPECT_EQ(QMetaType::metaObjectForType(gradient), &QGradient::staticMetaObject);

    // Code that declares the types itself finds the same registrations.
    EXPECT_EQ(qMetaTypeId<KSkinOption *>(), pointer);
    EXPECT_EQ(qMetaTypeId<QLinearGradient>(), gradient);
}

} // namespace
