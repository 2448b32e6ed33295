// The module's meta types when the meta-type library cannot be loaded: no ids, no meta-object
// held, and one debug line that names the library looked for. A program of its own, since the
// library is looked for once per load of the module.
#include "metatype/kmodulemetatype.h"

#include "platform/dynamiclibrary.h"
#include "support/recordingcalls.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// The module's folder is one without the library; the load itself is the backend's.
class FolderWithoutTheLibrary : public testsupport::RecordingCalls
{
public:
    std::u16string ownLibraryDirectory() override { return u"/no such folder"; }
    platform::LibraryHandle loadPermanentLibrary(const std::u16string &path) override
    {
        loads.push_back(path);
        return Calls::loadPermanentLibrary(path);
    }
    std::vector<std::u16string> loads;
};

TEST(ModuleMetaTypeWithoutLibraryTest, TypesHaveNoIdAndTheLibraryIsLookedForOnce)
{
    FolderWithoutTheLibrary fake;
    const platform::ScopedCalls scoped(fake);
    KModuleMetaType gradient(ModuleMetaTypeKind::LinearGradient);
    KModuleMetaType runner(ModuleMetaTypeKind::RunnerPointer, &QObject::staticMetaObject);
    EXPECT_EQ(gradient.id(), QMetaType::UnknownType);
    EXPECT_EQ(runner.id(), QMetaType::UnknownType);
    EXPECT_EQ(gradient.id(), QMetaType::UnknownType);
    EXPECT_FALSE(runner.holdsMetaObject());
    runner.release(); // holds nothing, so lets nothing go

    const std::u16string library =
        std::u16string(u"/no such folder/photoplugin-metatypes") + platform::kLibrarySuffix;
    EXPECT_EQ(fake.loads, std::vector<std::u16string>{library});
    EXPECT_EQ(fake.debugTexts,
              std::vector<std::u16string>{u"meta-type library not loaded, the module's types are "
                                          u"not registered: " +
                                          library});
}

} // namespace
