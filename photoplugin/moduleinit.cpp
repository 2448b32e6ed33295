// The module's static initialisers, in the order the module's start-up needs them. The
// module has no initialisation call of its own: everything starts here while the module loads,
// and static destruction undoes it in reverse order when it is unloaded.
#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/kproductconfig.h"
#include "runner/kphotopluginrunner.h"
#include "skin/kskinmetatypes.h"

#include <memory>

namespace {

// Hands the option pointer type's meta-object back when the module unloads, last: it is this
// module's data.
struct SkinMetaTypesLifetime
{
    ~SkinMetaTypesLifetime() { skin::releaseOptionMetaTypes(); }
};
const SkinMetaTypesLifetime s_skinMetaTypes;

// The module-wide runner, published on the application object when one exists; its meta type's
// meta-object is handed back with it.
KPhotoPluginRunner s_runner;

// Builds the configuration cipher key while the module loads and wipes it when it unloads.
struct ConfigCipherKeyLifetime
{
    ConfigCipherKeyLifetime() { buildConfigCipherKey(); }
    ~ConfigCipherKeyLifetime() { releaseConfigCipherKey(); }
};
const ConfigCipherKeyLifetime s_configCipherKey;

// Finds the installation root (the edition test may decode protected entries, so after the
// cipher key) and keeps the module-wide product configuration over it until the module unloads.
struct ProductConfigLifetime
{
    ProductConfigLifetime() : m_config(std::make_unique<KProductConfig>(locateInstallRoot())) {}
    std::unique_ptr<KProductConfig> m_config;
};
const ProductConfigLifetime s_productConfig;

} // namespace
