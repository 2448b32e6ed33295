/*
 * Checks the plain data records of the skin: the defaults their constructors give and what their
 * copy operations carry over. Values are turned into text, so a failure shows them and unlike
 * types can share one table. For the style options, RecordTraits supplies a filling and a text
 * function per record, and the typed tests run the same copy checks on each of them. The resource
 * loader has tests of its own, which also check that copies share their data until one side
 * changes.
 */
#include "valuetext.h"

#include "skin/kskinresourceloader.h"
#include "skin/kstyleoptioncheckbox.h"
#include "skin/kstyleoptioncombobox.h"
#include "skin/kstyleoptionmenu.h"
#include "skin/kstyleoptionpushbutton.h"
#include "skin/kstyleoptionshadowborder.h"

#include <QApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace skin;

// One default: the member's name for the message, the text of the value found and the text
// expected.
struct DefaultRow
{
    const char *member;
    QString actual;
    QString expected;
};

// Takes integers and reals alike, so a real 1.0 and an integer 1 both read "1". Qt's default of
// six significant digits is enough for the defaults, but would round longer numbers.
QString number(double value)
{
    return QString::number(value);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Every default the records' default constructors give, read back from the module.
std::vector<DefaultRow> defaultRows()
{
    // Check box, radio button and push button all keep the version and type of Qt's button option,
    // so code that casts to QStyleOptionButton accepts them.
    const QString button = versionTypeText(QStyleOptionButton::Version, QStyleOption::SO_Button);
    // The records are built without arguments and left untouched, so the rows show what the
    // module's constructors set.
    const KStyleOptionCheckBox check;
    const KStyleOptionRadioButton radio;
    const KStyleOptionComboBox combo;
    const KStyleOptionMenuFrame frame;
    const KStyleOptionMenuItem item;
    const KStyleOptionPushButton push;
    const KStyleOptionShadowBorder shadow;
    return {
        {"CheckBox base", versionTypeText(check.version, check.type), button},
        {"CheckBox extraIcon", iconText(check.extraIcon), "null"},
        {"RadioButton base", versionTypeText(radio.version, radio.type), button},
        {"RadioButton extraIcon", iconText(radio.extraIcon), "null"},
        {"ComboBox base", versionTypeText(combo.version, combo.type),
         versionTypeText(QStyleOptionComboBox::Version, QStyleOption::SO_ComboBox)},
        {"ComboBox extraIcon", iconText(combo.extraIcon), "null"},
        {"ComboBox extraFont", fontText(combo.extraFont),
         QApplication::font().family() + ", size default, weight default, upright"},
        {"ComboBox extraFont is the application font",
         boolText(combo.extraFont == QApplication::font()), "true"},
        {"ComboBox extraValue", number(combo.extraValue), "1"},
        {"MenuFrame base", versionTypeText(frame.version, frame.type),
         versionTypeText(QStyleOptionFrame::Version, QStyleOption::SO_Frame)},
        {"MenuFrame extraValue", number(frame.extraValue), "0"},
        {"MenuItem base", versionTypeText(item.version, item.type),
         versionTypeText(QStyleOptionMenuItem::Version, QStyleOption::SO_MenuItem)},
        {"MenuItem extraValue", number(item.extraValue), "0"},
        {"MenuItem extraFlag", boolText(item.extraFlag), "false"},
        {"PushButton base", versionTypeText(push.version, push.type), button},
        {"PushButton extraValue1", number(push.extraValue1), "0"},
        {"PushButton extraValue2", number(push.extraValue2), "0"},
        {"PushButton extraValue3", number(push.extraValue3), "0"},
        {"PushButton extraValue4", number(push.extraValue4), "0"},
        {"PushButton extraValue5", number(push.extraValue5), "0"},
        {"PushButton extraValue6", number(push.extraValue6), "0"},
        {"PushButton extraValue7", number(push.extraValue7), "1"},
        {"PushButton extraValue8", number(push.extraValue8), "0"},
        {"PushButton extraFont", fontText(push.extraFont),
         "Microsoft YaHei, size default, weight default, upright"},
        {"ShadowBorder base", versionTypeText(shadow.version, shadow.type), "version 1 type 3841"},
        {"ShadowBorder extraValue1", number(shadow.extraValue1), "0"},
        {"ShadowBorder extraValue2", number(shadow.extraValue2), "10"},
        {"ShadowBorder extraReal", number(shadow.extraReal), "1"},
        {"ShadowBorder extraRect", rectText(shadow.extraRect), "(0,0) 0x0 null"},
        {"ShadowBorder extraFlag1", boolText(shadow.extraFlag1), "false"},
        {"ShadowBorder extraFlag2", boolText(shadow.extraFlag2), "false"},
        {"ShadowBorder extraFlag3", boolText(shadow.extraFlag3), "false"},
        {"ShadowBorder extraFlag4", boolText(shadow.extraFlag4), "false"},
        {"ShadowBorder edgeGradient1", gradientText(shadow.edgeGradient1),
         "linear (0,1)-(0,0) object pad 0:#42000000 0.1:#42000000 0.5:#12000000 1:#00000000"},
        {"ShadowBorder edgeGradient2", gradientText(shadow.edgeGradient2),
         "linear (0,0)-(1,0) object pad 0:#42000000 0.1:#42000000 0.5:#12000000 1:#00000000"},
        {"ShadowBorder edgeGradient3", gradientText(shadow.edgeGradient3),
         "linear (0,1)-(0,0) object pad 0:#42000000 0.1:#42000000 0.6:#12000000 1:#00000000"},
        {"ShadowBorder edgeGradient4", gradientText(shadow.edgeGradient4),
         "linear (1,0)-(0,0) object pad 0:#42000000 0.1:#42000000 0.6:#12000000 1:#00000000"},
        {"ShadowBorder cornerGradient1", gradientText(shadow.cornerGradient1),
         "radial centre (1,1) radius 1 focal (1,1) focal radius 0 object pad "
         "0:#1c000000 0.6:#05000000 1:#00000000"},
        {"ShadowBorder cornerGradient2", gradientText(shadow.cornerGradient2),
         "radial centre (0,1) radius 1 focal (0,1) focal radius 0 object pad "
         "0:#1f000000 0.6:#05000000 1:#00000000"},
        {"ShadowBorder cornerGradient3", gradientText(shadow.cornerGradient3),
         "radial centre (1,0) radius 1 focal (1,0) focal radius 0 object pad "
         "0:#1f000000 0.6:#0a000000 1:#00000000"},
        {"ShadowBorder cornerGradient4", gradientText(shadow.cornerGradient4),
         "radial centre (0,0) radius 1 focal (0,0) focal radius 0 object pad "
         "0:#2f000000 0.7:#0a000000 1:#00000000"},
        {"ShadowBorder extraColor1", colorText(shadow.extraColor1), "#ffdedee0"},
        {"ShadowBorder extraColor2", colorText(shadow.extraColor2), "#ff437cc3"},
    };
}

// All rows are checked even if one fails, so one run shows each default that has changed.
TEST(StyleOptionRecordTest, DefaultsAreTheSkinsDefaults)
{
    for (const DefaultRow &row : defaultRows())
        EXPECT_EQ(row.actual.toStdString(), row.expected.toStdString()) << row.member;
}

TEST(StyleOptionRecordTest, ShadowBorderIsRecognisedByItsType)
{
    KStyleOptionShadowBorder shadow;
    const QStyleOption &option = shadow;
    // The cast compares the type and version stored in the option and returns null if they don't
    // fit. The shadow record has type 3841 and version 1; a plain QStyleOption has version 1 too,
    // so it is the type that tells them apart.
    EXPECT_EQ(qstyleoption_cast<const KStyleOptionShadowBorder *>(&option), &shadow);
    const QStyleOption plain;
    EXPECT_EQ(qstyleoption_cast<const KStyleOptionShadowBorder *>(&plain), nullptr);
}

// Non-default values for every added member and a few base members of one record, and the text
// of all of them.
template <class Record> struct RecordTraits;

// A pixmap needs the application object, so this must be called from a running test and not while
// static objects are set up.
QIcon testIcon()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Family, size, weight and slant all differ from the fonts in the table of defaults, so losing any
// one of them in a copy can be seen.
QFont testFont()
{
    return QFont(QStringLiteral("Test Sans"), 17, QFont::Bold, true);
}

// Sets two members of the Qt base. A copy operation that copied the added members but forgot to
// pass on to its base would leave these at their defaults.
void fillBase(QStyleOption &option)
{
    option.rect = QRect(3, 4, 50, 60);
    option.state = QStyle::State_Enabled | QStyle::State_HasFocus;
}

// Each specialisation gives a fill and a text function that belong together: a member added to the
// record must be set in the first and listed in the second, or the copy tests don't notice when it
// is lost.
template <> struct RecordTraits<KStyleOptionCheckBox>
{
    static void fill(KStyleOptionCheckBox &r)
    {
        fillBase(r);
        r.extraIcon = testIcon();
    }
    static QStringList text(const KStyleOptionCheckBox &r)
    {
        return {styleOptionText(r), iconText(r.extraIcon)};
    }
};

// The added member is the same as the check box's, but this is a record of its own with its own
// copy operations, so it is tested separately.
template <> struct RecordTraits<KStyleOptionRadioButton>
{
    static void fill(KStyleOptionRadioButton &r)
    {
        fillBase(r);
        r.extraIcon = testIcon();
    }
    static QStringList text(const KStyleOptionRadioButton &r)
    {
        return {styleOptionText(r), iconText(r.extraIcon)};
    }
};

template <> struct RecordTraits<KStyleOptionComboBox>
{
    static void fill(KStyleOptionComboBox &r)
    {
        fillBase(r);
        r.extraIcon = testIcon();
        r.extraFont = testFont();
        // The default is 1, so neither that nor a zeroed member can pass for the copied value.
        r.extraValue = 5;
    }
    static QStringList text(const KStyleOptionComboBox &r)
    {
        return {styleOptionText(r), iconText(r.extraIcon), fontText(r.extraFont),
                QString::number(r.extraValue)};
    }
};

template <> struct RecordTraits<KStyleOptionMenuFrame>
{
    static void fill(KStyleOptionMenuFrame &r)
    {
        fillBase(r);
        // The default is 0; a negative number also shows that the sign is kept.
        r.extraValue = -7;
    }
    static QStringList text(const KStyleOptionMenuFrame &r)
    {
        return {styleOptionText(r), QString::number(r.extraValue)};
    }
};

template <> struct RecordTraits<KStyleOptionMenuItem>
{
    static void fill(KStyleOptionMenuItem &r)
    {
        fillBase(r);
        r.extraValue = 9;
        // The default is false, so only true can show that the flag was copied.
        r.extraFlag = true;
    }
    static QStringList text(const KStyleOptionMenuItem &r)
    {
        return {styleOptionText(r), QString::number(r.extraValue), boolText(r.extraFlag)};
    }
};

template <> struct RecordTraits<KStyleOptionPushButton>
{
    static void fill(KStyleOptionPushButton &r)
    {
        fillBase(r);
        // Pointers let one loop set all eight members. extraValue1 gets 100 and extraValue8 gets
        // 107; as no two are equal, a copy that mixes up two members fails as well.
        int *values[] = {&r.extraValue1, &r.extraValue2, &r.extraValue3, &r.extraValue4,
                         &r.extraValue5, &r.extraValue6, &r.extraValue7, &r.extraValue8};
        for (int i = 0; i < 8; ++i)
            *values[i] = 100 + i;
        r.extraFont = testFont();
    }
    static QStringList text(const KStyleOptionPushButton &r)
    {
        // The numbers follow in member order, so the position in the text shows which one is
        // wrong.
        QStringList parts{styleOptionText(r)};
        for (int value : {r.extraValue1, r.extraValue2, r.extraValue3, r.extraValue4, r.extraValue5,
                          r.extraValue6, r.extraValue7, r.extraValue8})
            parts << QString::number(value);
        return parts << fontText(r.extraFont);
    }
};

template <> struct RecordTraits<KStyleOptionShadowBorder>
{
    // Gradients that differ from the defaults in geometry, mode, spread and number of stops.
    static void fill(KStyleOptionShadowBorder &r)
    {
        // Rectangle and state come from the base; the record's own members are all set below.
        fillBase(r);
        r.extraValue1 = -3;
        r.extraValue2 = 24;
        r.extraReal = 0.25;
        r.extraRect = QRect(1, 2, 3, 4);
        r.extraFlag1 = r.extraFlag2 = r.extraFlag3 = r.extraFlag4 = true;
        // The counter runs on through both loops: the edge gradients get 0 to 3 and the corner
        // gradients 4 to 7, so no two of the eight have the same geometry.
        int index = 0;
        for (QLinearGradient *g :
             {&r.edgeGradient1, &r.edgeGradient2, &r.edgeGradient3, &r.edgeGradient4}) {
            *g = QLinearGradient(index, 2, 5, index + 7);
            // Two stops where the defaults have four. For the first edge the line runs from (0, 2)
            // to (5, 7), for the fourth from (3, 2) to (5, 10).
            g->setStops({{0, QColor(index, 1, 2)}, {0.3, Qt::white}});
            // The default edges use pad spread and object coordinates; a newly made gradient has
            // logical coordinates, so the mode differs without being set.
            g->setSpread(QGradient::ReflectSpread);
            ++index;
        }
        for (QRadialGradient *g :
             {&r.cornerGradient1, &r.cornerGradient2, &r.cornerGradient3, &r.cornerGradient4}) {
            *g = QRadialGradient(QPointF(index, 3), 8, QPointF(index, 4), 2);
            // A single stop that isn't at 0 or 1, where the default corners have three. The first
            // corner has index 4: centre (4, 3), radius 8, focal point (4, 4) and focal radius 2.
            g->setStops({{0.5, QColor(0, index, 9)}});
            g->setCoordinateMode(QGradient::StretchToDeviceMode);
            g->setSpread(QGradient::RepeatSpread);
            ++index;
        }
        // All four channels differ, so swapped channels or a lost alpha value change the text.
        r.extraColor1 = QColor(1, 2, 3, 4);
        r.extraColor2 = QColor(Qt::green);
    }
    // The entries are listed member by member, with the gradients in the order in which fill
    // numbers them.
    static QStringList text(const KStyleOptionShadowBorder &r)
    {
        return {styleOptionText(r),
                QString::number(r.extraValue1),
                QString::number(r.extraValue2),
                QString::number(r.extraReal),
                rectText(r.extraRect),
                boolText(r.extraFlag1),
                boolText(r.extraFlag2),
                boolText(r.extraFlag3),
                boolText(r.extraFlag4),
                gradientText(r.edgeGradient1),
                gradientText(r.edgeGradient2),
                gradientText(r.edgeGradient3),
                gradientText(r.edgeGradient4),
                gradientText(r.cornerGradient1),
                gradientText(r.cornerGradient2),
                gradientText(r.cornerGradient3),
                gradientText(r.cornerGradient4),
                colorText(r.extraColor1),
                colorText(r.extraColor2)};
    }
};

// Fixture for the copy tests, made once for each record type. It reaches the record's fill and
// text functions through Traits, so the tests name no record themselves.
template <class Record> class StyleOptionCopyTest : public testing::Test
{
protected:
    using Traits = RecordTraits<Record>;

    // Joins the parts into one string, so one comparison covers the whole record and a failure
    // prints all its values.
    static std::string text(const Record &record)
    {
        return Traits::text(record).join(QStringLiteral(" | ")).toStdString();
    }
};

using Records = testing::Types<KStyleOptionCheckBox, KStyleOptionRadioButton, KStyleOptionComboBox,
                               KStyleOptionMenuFrame, KStyleOptionMenuItem, KStyleOptionPushButton,
                               KStyleOptionShadowBorder>;
// Runs each typed test below for the seven records. A record added to the list also needs a
// RecordTraits specialisation; the general template is only declared, so without one the tests
// don't compile.
TYPED_TEST_SUITE(StyleOptionCopyTest, Records);

// Fills a record, then compares its text with that of a copy and of an assigned object.
TYPED_TEST(StyleOptionCopyTest, CopyAndAssignmentTakeEveryMember)
{
    TypeParam source;
    TestFixture::Traits::fill(source);
    const std::string expected = TestFixture::text(source);
    // If the text of the filled record equalled that of a default one, a copy operation that did
    // nothing would pass, so the test stops here.
    ASSERT_NE(expected, TestFixture::text(TypeParam())) << "the filled record must differ";

    const TypeParam copy(source);
    EXPECT_EQ(TestFixture::text(copy), expected);

    TypeParam assigned;
    // The operator must return the target itself, not a copy of it, so the addresses are compared.
    EXPECT_EQ(&(assigned = source), &assigned);
    EXPECT_EQ(TestFixture::text(assigned), expected);
    // The source is read again to make sure that copying only took from it.
    EXPECT_EQ(TestFixture::text(source), expected);
}

// Here the source holds only defaults, which must be copied like any other value.
TYPED_TEST(StyleOptionCopyTest, CopiesOfDefaultsAreDefaults)
{
    const TypeParam fresh;
    const TypeParam copy(fresh);
    EXPECT_EQ(TestFixture::text(copy), TestFixture::text(fresh));

    TypeParam assigned;
    // The target is filled first, so the assignment has to put the defaults back over values that
    // differ. An operator that skipped empty icons or zero numbers would leave old ones behind.
    TestFixture::Traits::fill(assigned);
    assigned = fresh;
    EXPECT_EQ(TestFixture::text(assigned), TestFixture::text(fresh));
}

// Version and type say which record an object is, so like Qt's own records a copy keeps the
// record's own even when the source's were changed.
TYPED_TEST(StyleOptionCopyTest, VersionAndTypeStayTheRecordsOwn)
{
    // The untouched record supplies the expected version and type, so the test needs no numbers
    // for each record.
    const TypeParam fresh;
    TypeParam changed;
    // Both members are public and can be changed by anyone who holds the record.
    changed.version = 42;
    changed.type = 77;

    const TypeParam copy(changed);
    // The target starts with its own version and type and must still have them after the
    // assignment.
    TypeParam assigned;
    assigned = changed;
    // The cast gives both pointers the same type; the initializer list can't be deduced from a
    // const and a non-const pointer.
    for (const TypeParam *record : {&copy, static_cast<const TypeParam *>(&assigned)}) {
        EXPECT_EQ(record->version, fresh.version);
        EXPECT_EQ(record->type, fresh.type);
    }
}

// Each hash has its own key and the two strings differ, so a copy that mixes up two members of the
// same type is noticed.
KSkinResourceLoader filledLoader()
{
    KSkinResourceLoader loader;
    // The top bit is set in this and several other numbers, so a value passed through a narrower
    // type would not come back the same.
    loader.hash1.insert(QStringLiteral("a"), 0xFFFFFFFFu);
    loader.hash2.insert(QStringLiteral("b"), 0x80000000u);
    loader.hash3.insert(QStringLiteral("c"), 1);
    loader.hash4.insert(QStringLiteral("d"), 0xDEADBEEFu);
    loader.string1 = QStringLiteral("first");
    loader.number = 0xCAFEF00Du;
    loader.stringVector = {QStringLiteral("x"), QStringLiteral("y")};
    loader.string2 = QStringLiteral("second");
    return loader;
}

// Equal members that share their data with the source's.
void expectSharedCopy(const KSkinResourceLoader &copy, const KSkinResourceLoader &source)
{
    // Equality comes first: a copy can be equal without sharing, and the checks further down add
    // that the data itself is shared.
    EXPECT_EQ(copy.hash1, source.hash1);
    EXPECT_EQ(copy.hash2, source.hash2);
    EXPECT_EQ(copy.hash3, source.hash3);
    EXPECT_EQ(copy.hash4, source.hash4);
    EXPECT_TRUE(copy.hash1.isSharedWith(source.hash1));
    EXPECT_TRUE(copy.hash4.isSharedWith(source.hash4));
    EXPECT_EQ(copy.string1, source.string1);
    // The same address means that both strings use one block of data. constData() doesn't detach,
    // whereas data() on a non-const object would make a private copy and spoil the comparison.
    EXPECT_EQ(copy.string1.constData(), source.string1.constData());
    EXPECT_EQ(copy.number, source.number);
    EXPECT_EQ(copy.stringVector, source.stringVector);
    EXPECT_EQ(copy.stringVector.constData(), source.stringVector.constData());
    EXPECT_EQ(copy.string2, source.string2);
    EXPECT_EQ(copy.string2.constData(), source.string2.constData());
}

// Copies a filled loader, checks that nothing was duplicated and then changes the copy. Qt's
// containers detach on the first write, so the source has to keep its values.
TEST(SkinResourceLoaderTest, CopiesShareUntilChanged)
{
    const KSkinResourceLoader source = filledLoader();
    KSkinResourceLoader copy(source);
    expectSharedCopy(copy, source);

    // Overwrites a key that exists on both sides: the copy now has 2 for "a", while the source
    // must still have 0xFFFFFFFF.
    copy.hash1.insert(QStringLiteral("a"), 2);
    copy.stringVector.append(QStringLiteral("z"));
    // The copy now reads "second!" and has three entries in its vector; the source stays at
    // "second" and two entries.
    copy.string2.append(QLatin1Char('!'));
    EXPECT_EQ(source.hash1.value(QStringLiteral("a")), 0xFFFFFFFFu);
    EXPECT_EQ(source.stringVector.size(), 2);
    EXPECT_EQ(source.string2, QStringLiteral("second"));
}

TEST(SkinResourceLoaderTest, AssignmentReplacesEveryMember)
{
    const KSkinResourceLoader source = filledLoader();
    KSkinResourceLoader target;
    // A key that the source doesn't have. If the assignment merged the hashes instead of replacing
    // them, it would still be there at the end.
    target.hash2.insert(QStringLiteral("old"), 3);
    target.string1 = QStringLiteral("old");
    target.number = 7;
    // As with the style records, the operator must return the target itself.
    EXPECT_EQ(&(target = source), &target);
    // Assignment has to share data just as the copy constructor does, so both tests use the same
    // checks.
    expectSharedCopy(target, source);
    EXPECT_FALSE(target.hash2.contains(QStringLiteral("old")));
}

} // namespace
