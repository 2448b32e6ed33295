// The module's exports (its dynamic symbol table on Linux, its export directory on Windows): the
// skin classes' operations are there, and nothing of ours besides them and the entry point, which
// Windows exports under its undecorated names only.
#include "exports.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether a symbol belongs to the skin classes (their operations, vtables, type information and
// thunks).
bool isSkinSymbol(const std::string &name)
{
    for (const char *owner : {"skin::", "ImageFormats::"}) {
        if (startsWith(name, owner))
            return true;
        for (const char *prefix :
             {"vtable for ", "typeinfo for ", "typeinfo name for ", "non-virtual thunk to "}) {
            if (startsWith(name, std::string(prefix) + owner))
                return true;
        }
    }
    for (const char *owner : {"vtable for ", "typeinfo for ", "typeinfo name for "}) {
        if (name == std::string(owner) + "ImageFormats")
            return true;
    }
    // AddressSanitizer's markers of exported variables, named after their mangled names.
    for (const char *mangled : {"__odr_asan._ZN4skin", "__odr_asan._ZN12ImageFormats"}) {
        if (startsWith(name, mangled))
            return true;
    }
    return false;
}

const char *const kRecords[] = {"KStyleOptionCheckBox",    "KStyleOptionRadioButton",
                                "KStyleOptionComboBox",    "KStyleOptionMenuFrame",
                                "KStyleOptionMenuItem",    "KStyleOptionPushButton",
                                "KStyleOptionShadowBorder"};

const char *const kMetaClasses[] = {
    "skin::KSApplication",
    "skin::KSMainWindow",
    "skin::KSkinStyle",
    "skin::KSkinStyleEx",
    "skin::KSkinOption",
    "skin::KSkinOptionRoot",
    "skin::KSkinOptionPushButton",
    "skin::KSkinOptionPushButtonTextLight",
    "skin::KSkinOptionPushButtonTextStrong",
    "skin::KSkinOptionPeSlider",
    "skin::KSkinOptionMenuItem",
    "skin::KImageView",
    "skin::KShadowBorder",
    "skin::KImageFormats",
    "skin::KImageLoader",
    "skin::KImageStatusView",
    "skin::KLineEdit",
    "skin::KMenu",
    "skin::KPushButton",
    "skin::KPushButtonEx",
    "skin::KScrollBar",
    "skin::KSlider",
    "skin::KSpinBox",
    "skin::KToolButton",
    "skin::KComboBoxDelegate",
    "skin::KComboBoxEx",
    "skin::KProgressBar",
    "ImageFormats",
};

TEST(ModuleExportsTest, SkinOperationsAreExported)
{
    std::set<std::string> symbols;
    for (const Symbol &symbol : exportedSymbols())
        symbols.insert(symbol.name);
    ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << MODULE_PATH;

    std::set<std::string> wanted = entryPointNames();
    wanted.insert({
        "skin::KSkinResourceLoader::KSkinResourceLoader(skin::KSkinResourceLoader const&)",
        "skin::KSkinResourceLoader::operator=(skin::KSkinResourceLoader const&)",
        "skin::KSApplication::nativeEventFilterFlags() const",
        "skin::KShadowBorder::followTarget(bool)",
        "skin::KImageView::scaleChanged(double)",
        "skin::KImageView::fitModeChanged(unsigned int)",
    });
    for (const char *record : kRecords) {
        const std::string name = std::string("skin::") + record;
        const std::string scope = name + "::";
        wanted.insert(scope + record + "()");
        wanted.insert(scope + record + "(" + name + " const&)");
        wanted.insert(scope + "operator=(" + name + " const&)");
        wanted.insert(scope + "~" + record + "()");
    }
    for (const char *name : kMetaClasses) {
        const std::string scope = std::string(name) + "::";
        wanted.insert(scope + "staticMetaObject");
        wanted.insert(scope + "metaObject() const");
        wanted.insert(scope + "qt_metacast(char const*)");
        wanted.insert(scope + "qt_metacall(QMetaObject::Call, int, void**)");
    }
    for (const std::string &name : wanted)
        EXPECT_EQ(symbols.count(name), 1u) << "not exported: " << name;
}

// Type information of Qt's classes that the compiler emits as weak copies with Qt's visibility
// (the undefined-behaviour checks need it); not ours.
bool isQtTypeInformation(const Symbol &symbol)
{
    if (symbol.type != 'V' && symbol.type != 'W')
        return false;
    for (const char *prefix : {"typeinfo for Q", "typeinfo name for Q"}) {
        if (startsWith(symbol.name, prefix))
            return true;
    }
    return false;
}

TEST(ModuleExportsTest, NothingElseOfOursIsExported)
{
    // The linker's own markers of the data and bss segments.
    const std::set<std::string> linker = {"__bss_start", "_edata", "_end", "_init", "_fini"};
    for (const Symbol &symbol : exportedSymbols()) {
        EXPECT_TRUE(entryPointNames().count(symbol.name) == 1 || isSkinSymbol(symbol.name) ||
                    linker.count(symbol.name) == 1 || isQtTypeInformation(symbol))
            << "exported: " << symbol.type << " " << symbol.name;
    }
}

} // namespace
