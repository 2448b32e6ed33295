// The module's own meta-type registrations: made when the name is free, withdrawn with their
// alias, and never made or withdrawn over a registration that belongs to someone else.
#include "metatype/kmodulemetatype.h"

#include "support/recordingcalls.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

struct Point
{
    int x = 0;
    int y = 0;
};

// Someone else's type of the same size.
struct Declared
{
    int x = 0;
    int y = 0;
};

} // namespace

Q_DECLARE_METATYPE(Declared)

namespace {

// A registration under name as Q_DECLARE_METATYPE makes it.
int declare(const char *name)
{
    return qRegisterMetaType<Declared>(name, reinterpret_cast<Declared *>(quintptr(-1)));
}

KModuleMetaType pointType(const char *name, const char *alias = nullptr)
{
    return KModuleMetaType(name, destructModuleValue<Point>, constructModuleValue<Point>,
                           int(sizeof(Point)), QMetaType::MovableType, nullptr, alias);
}

TEST(ModuleMetaTypeTest, RegistersAFreeNameAndWithdrawsItWithItsAlias)
{
    KModuleMetaType type = pointType("test::FreePoint", "FreePoint");
    EXPECT_FALSE(type.isOwn());
    const int id = type.id();
    ASSERT_GE(id, int(QMetaType::User));
    EXPECT_TRUE(type.isOwn());
    EXPECT_EQ(type.id(), id);
    EXPECT_EQ(QMetaType::type("test::FreePoint"), id);
    EXPECT_EQ(QMetaType::type("FreePoint"), id);
    EXPECT_STREQ(QMetaType::typeName(id), "test::FreePoint");
    EXPECT_EQ(QMetaType::sizeOf(id), int(sizeof(Point)));

    const Point point{3, 4};
    const QVariant variant(id, &point);
    const QVariant copy = variant;
    EXPECT_EQ(static_cast<const Point *>(copy.constData())->y, 4);

    type.withdraw();
    EXPECT_FALSE(type.isOwn());
    EXPECT_EQ(QMetaType::type("test::FreePoint"), int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::type("FreePoint"), int(QMetaType::UnknownType));

    // Registered afresh on the next use.
    EXPECT_NE(type.id(), int(QMetaType::UnknownType));
    EXPECT_TRUE(type.isOwn());
    EXPECT_EQ(QMetaType::type("FreePoint"), type.id());
    type.withdraw();
}

TEST(ModuleMetaTypeTest, UsesAndKeepsSomeoneElsesRegistration)
{
    const int theirs = declare("test::TakenPoint");
    KModuleMetaType type = pointType("test::TakenPoint", "TakenPoint");
    EXPECT_EQ(type.id(), theirs);
    EXPECT_FALSE(type.isOwn());
    EXPECT_EQ(QMetaType::type("TakenPoint"), int(QMetaType::UnknownType));
    type.withdraw();
    EXPECT_EQ(QMetaType::type("test::TakenPoint"), theirs);
    EXPECT_TRUE(QMetaType::typeFlags(theirs) & QMetaType::WasDeclaredAsMetaType);
}

TEST(ModuleMetaTypeTest, RegistersTheNameOnceItsOwnerWithdrewIt)
{
    KModuleMetaType owner = pointType("test::HandedOverPoint");
    KModuleMetaType later = pointType("test::HandedOverPoint", "HandedOverPoint");
    const int first = owner.id();
    EXPECT_EQ(later.id(), first);
    EXPECT_FALSE(later.isOwn());
    owner.withdraw();
    const int second = later.id();
    EXPECT_TRUE(later.isOwn());
    EXPECT_EQ(QMetaType::type("test::HandedOverPoint"), second);
    EXPECT_EQ(QMetaType::type("HandedOverPoint"), second);
    later.withdraw();
    owner.withdraw(); // no longer the owner: nothing happens
    EXPECT_EQ(QMetaType::type("test::HandedOverPoint"), int(QMetaType::UnknownType));
}

TEST(ModuleMetaTypeTest, ADeclarationAfterTheRegistrationKeepsTheNameAndIsReported)
{
    testsupport::RecordingCalls calls;
    const platform::ScopedCalls scope(calls);
    KModuleMetaType type = pointType("test::DeclaredLaterPoint");
    const int id = type.id();
    EXPECT_EQ(declare("test::DeclaredLaterPoint"), id);
    type.withdraw();
    EXPECT_EQ(QMetaType::type("test::DeclaredLaterPoint"), id);
    EXPECT_EQ(calls.debugTexts,
              std::vector<std::u16string>{
                  u"meta type stays registered after unload: test::DeclaredLaterPoint"});
}

TEST(ModuleMetaTypeTest, PointerFunctionsCopyOrClear)
{
    QObject object;
    void *where = &object;
    QObject *source = &object;
    EXPECT_EQ(constructModulePointer(&where, nullptr), &where);
    EXPECT_EQ(where, nullptr);
    constructModulePointer(&where, &source);
    EXPECT_EQ(where, &object);
    destructModulePointer(&where);
    EXPECT_EQ(where, &object);
}

} // namespace
