// A host that unloads the module and goes on using Qt, in one of these orders:
//   unload_host gradient MODULE            unload, then make gradient variants of its own
//   unload_host host-first MODULE          the same with the host's gradient type registered
//                                          before the module loads
//   unload_host reload MODULE              unload, load again at another address, use it
//   unload_host first MODULE OTHER_COPY    load both copies, unload MODULE, use the other
//   unload_host second MODULE OTHER_COPY   load both copies, unload the other, use MODULE
// "Using" a copy reads the runner that the application object's property names and calls it by
// name, and makes a skin-option root in that copy and reads and writes every option property.
// Prints one line per step; exits 0 when every step held, 1 when one did not, 2 on a usage
// error, 3 when a module cannot be loaded or unloaded. A call into unloaded code crashes it.
#include "skin/kskinoptionroot.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QMetaProperty>
#include <QVariant>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

// The host's own declaration, as any Qt program that puts gradients in variants has.
Q_DECLARE_METATYPE(QLinearGradient)

namespace {

bool g_failed = false;

void check(bool held, const char *step)
{
    std::printf("%s: %s\n", step, held ? "ok" : "FAILED");
    g_failed = g_failed || !held;
}

[[noreturn]] void fatal(const char *what)
{
    std::fprintf(stderr, "unload_host: %s: %s\n", what, dlerror());
    std::exit(3);
}

void *load(const char *path)
{
    void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        fatal("cannot load");
    return module;
}

void unload(void *module)
{
    if (dlclose(module) != 0)
        fatal("cannot unload");
}

QLinearGradient sampleGradient()
{
    QLinearGradient gradient(1, 2, 3, 4);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(0.5, QColor(1, 2, 3, 4));
    return gradient;
}

// Gradient variants made, copied and read back by the host alone. Called only while no copy of
// the module is loaded: the host's declaration takes the registration it finds, and a host
// that declares the type while the module's registration stands keeps the module's id.
bool hostGradientsWork()
{
    const QVariant variant = QVariant::fromValue(sampleGradient());
    const QVariant copy = variant;
    return copy.value<QLinearGradient>() == sampleGradient();
}

// The runner published on the application object: its variant's type name, a call by name,
// and, when modulePath is given, the file of the module whose code it is.
bool publishedRunnerIn(const char *modulePath)
{
    const QVariant published = qApp->property("photoPluginRunner");
    const QVariant copy = published;
    QObject *runner = qvariant_cast<QObject *>(copy);
    if (!runner || std::strcmp(copy.typeName(), "KPhotoPluginRunner*") != 0)
        return false;
    bool started = true;
    if (!QMetaObject::invokeMethod(runner, "run", Qt::DirectConnection, Q_RETURN_ARG(bool, started),
                                   Q_ARG(QString, "none"), Q_ARG(QVariantMap, {})) ||
        started)
        return false;
    Dl_info info{};
    return !modulePath ||
           (dladdr(runner->metaObject(), &info) && std::strcmp(info.dli_fname, modulePath) == 0);
}

// Every property of one option object read (as a copy of the value), and the gradient written
// back and read again.
bool optionPropertiesWork(QObject *option)
{
    const QMetaObject *meta = option->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QVariant value = meta->property(i).read(option);
        if (!QVariant(value).isValid())
            return false;
    }
    if (meta->indexOfProperty("txgrad") < 0)
        return true;
    const QVariant gradient = option->property("txgrad");
    return std::strcmp(gradient.typeName(), "QLinearGradient") == 0 &&
           option->setProperty("txgrad", gradient) &&
           option->property("txgrad").userType() == gradient.userType();
}

// A skin-option root made by the module's exported constructor, and the options it hands out.
bool skinOptionsWork(void *module)
{
    using Constructor = void (*)(void *, QObject *);
    const auto construct =
        reinterpret_cast<Constructor>(dlsym(module, "_ZN4skin15KSkinOptionRootC1EP7QObject"));
    if (!construct)
        return false;
    void *memory = ::operator new(sizeof(skin::KSkinOptionRoot));
    construct(memory, nullptr);
    QObject *root = static_cast<QObject *>(memory);
    bool held = true;
    for (const char *name :
         {"PushButton", "PushButtonTextLight", "PushButtonTextStrong", "PeSlider", "MenuItem"}) {
        const QVariant value = root->property(name);
        QObject *option = qvariant_cast<QObject *>(value);
        held = held && std::strcmp(value.typeName(), "skin::KSkinOption*") == 0 && option &&
               optionPropertiesWork(option);
    }
    delete root;
    return held;
}

// The first and last addresses of the module's mappings.
std::pair<unsigned long, unsigned long> mappedRange(const char *path)
{
    std::ifstream maps("/proc/self/maps");
    unsigned long first = ~0ul;
    unsigned long last = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < std::strlen(path) ||
            line.compare(line.size() - std::strlen(path), std::string::npos, path) != 0)
            continue;
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2) {
            first = std::min(first, start);
            last = std::max(last, end);
        }
    }
    return {first, last};
}

// The published runner (of the copy at path, when given) and the skin options of module.
void useCopy(const char *label, void *module, const char *path)
{
    const std::string step = label;
    check(publishedRunnerIn(path), (step + ": runner published and called").c_str());
    check(skinOptionsWork(module), (step + ": skin options read and written").c_str());
}

int unloadThenGradients(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    unload(module);
    check(hostGradientsWork(), "unloaded: host gradient variants");
    return 0;
}

int hostRegistersFirst(const char *path)
{
    const int hostType = qRegisterMetaType<QLinearGradient>();
    void *module = load(path);
    useCopy("loaded", module, path);
    check(QMetaType::type("QLinearGradient") == hostType, "loaded: the host's gradient type used");
    unload(module);
    check(QMetaType::type("QLinearGradient") == hostType,
          "unloaded: the host's gradient type kept");
    check(hostGradientsWork(), "unloaded: host gradient variants");
    return 0;
}

int reloadElsewhere(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    const auto [first, last] = mappedRange(path);
    unload(module);
    // Keeps the old addresses taken, so the module cannot come back at them.
    const bool reserved =
        mmap(reinterpret_cast<void *>(first), last - first, PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) != MAP_FAILED;
    check(reserved, "old addresses reserved");
    module = load(path);
    check(mappedRange(path).first != first, "reloaded at another address");
    useCopy("reloaded", module, path);
    unload(module);
    check(hostGradientsWork(), "unloaded again: host gradient variants");
    return 0;
}

int twoCopies(const char *kept, const char *dropped, bool keptLoadsFirst)
{
    void *first = load(keptLoadsFirst ? kept : dropped);
    void *second = load(keptLoadsFirst ? dropped : kept);
    void *keptModule = keptLoadsFirst ? first : second;
    void *droppedModule = keptLoadsFirst ? second : first;
    useCopy("both loaded, kept copy", keptModule, nullptr);
    useCopy("both loaded, other copy", droppedModule, nullptr);
    unload(droppedModule);
    useCopy("other copy unloaded", keptModule, kept);
    unload(keptModule);
    check(hostGradientsWork(), "both unloaded: host gradient variants");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    QCoreApplication application(argc, argv);
    const std::string order = argv[1];
    if (order == "gradient" && argc == 3)
        unloadThenGradients(argv[2]);
    else if (order == "host-first" && argc == 3)
        hostRegistersFirst(argv[2]);
    else if (order == "reload" && argc == 3)
        reloadElsewhere(argv[2]);
    else if (order == "first" && argc == 4)
        twoCopies(argv[3], argv[2], false);
    else if (order == "second" && argc == 4)
        twoCopies(argv[2], argv[3], true);
    else
        return 2;
    return g_failed ? 1 : 0;
}
