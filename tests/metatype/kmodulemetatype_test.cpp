// The module's meta types as the meta-type library registers them: once per process, under
// their names, with the same ids for every user; a pointer type names the meta-object of the
// copy that holds it, and QObject's once that copy lets it go.
#include "metatype/kmodulemetatype.h"

#include <QLinearGradient>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TypeCase
{
    ModuleMetaTypeKind kind;
    const char *name;
    const char *alias;
    bool pointer;
};

class ModuleMetaTypeTest : public testing::TestWithParam<TypeCase>
{
};

TEST_P(ModuleMetaTypeTest, RegisteredOnceUnderItsName)
{
    KModuleMetaType first(GetParam().kind);
    KModuleMetaType second(GetParam().kind);
    const int id = first.id();
    ASSERT_GE(id, int(QMetaType::User));
    EXPECT_EQ(first.id(), id);
    EXPECT_EQ(second.id(), id);
    EXPECT_STREQ(QMetaType::typeName(id), GetParam().name);
    EXPECT_EQ(QMetaType::type(GetParam().name), id);
    if (GetParam().alias) {
        EXPECT_EQ(QMetaType::type(GetParam().alias), id);
    }
    EXPECT_EQ(bool(QMetaType::typeFlags(id) & QMetaType::PointerToQObject), GetParam().pointer);
    EXPECT_FALSE(QMetaType::typeFlags(id) & QMetaType::WasDeclaredAsMetaType);
}

INSTANTIATE_TEST_SUITE_P(Types, ModuleMetaTypeTest,
                         testing::Values(TypeCase{ModuleMetaTypeKind::RunnerPointer,
                                                  "KPhotoPluginRunner*", nullptr, true},
                                         TypeCase{ModuleMetaTypeKind::OptionPointer,
                                                  "skin::KSkinOption*", "KSkinOption*", true},
                                         TypeCase{ModuleMetaTypeKind::LinearGradient,
                                                  "QLinearGradient", nullptr, false}));

TEST(ModuleMetaTypeValuesTest, GradientValuesCopyAndCompare)
{
    KModuleMetaType type(ModuleMetaTypeKind::LinearGradient);
    QLinearGradient gradient(1, 2, 3, 4);
    gradient.setColorAt(0.5, Qt::red);
    const QVariant variant(type.id(), &gradient);
    const QVariant copy = variant;
    EXPECT_EQ(*static_cast<const QLinearGradient *>(copy.constData()), gradient);
    EXPECT_EQ(QMetaType::metaObjectForType(type.id()), &QGradient::staticMetaObject);
}

// Two users of the option pointer type with meta-objects of their own, as two copies of the
// module would be.
TEST(ModuleMetaTypeHandOverTest, TheHolderNamesItsMetaObjectUntilItLetsGo)
{
    KModuleMetaType first(ModuleMetaTypeKind::OptionPointer, &QTimer::staticMetaObject);
    KModuleMetaType second(ModuleMetaTypeKind::OptionPointer, &QThread::staticMetaObject);
    const int id = first.id();
    EXPECT_TRUE(first.holdsMetaObject());
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QTimer::staticMetaObject);
    EXPECT_EQ(second.id(), id);
    EXPECT_FALSE(second.holdsMetaObject());
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QTimer::staticMetaObject);

    second.release(); // not the holder: nothing changes
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QTimer::staticMetaObject);
    first.release();
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QObject::staticMetaObject);
    // The flags and the name stay as they were.
    EXPECT_EQ(int(QMetaType::typeFlags(id)),
              int(QMetaType::MovableType | QMetaType::PointerToQObject));
    EXPECT_EQ(QMetaType::type("skin::KSkinOption*"), id);

    EXPECT_EQ(second.id(), id);
    EXPECT_TRUE(second.holdsMetaObject());
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QThread::staticMetaObject);
    second.release();
    EXPECT_EQ(QMetaType::metaObjectForType(id), &QObject::staticMetaObject);
}

} // namespace
