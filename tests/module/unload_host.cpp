// A host that unloads the module and goes on using Qt, in one of these orders:
//   unload_host gradient MODULE            unload, then make gradient variants of its own
//   unload_host host-first MODULE          the same with the host's gradient type registered
//                                          before the module loads
//   unload_host reload MODULE              unload, load again at another address, use it
//   unload_host first MODULE OTHER_COPY    load both copies, unload MODULE, use the other
//   unload_host second MODULE OTHER_COPY   load both copies, unload the other, use MODULE
//   unload_host kept-runner MODULE         keep a copy of the published runner's variant past
//                                          the unload, then let it go
//   unload_host kept-gradient MODULE       keep a gradient read from a skin option, as a copy
//                                          and as a property of the application object, past
//                                          the unload
//   unload_host freed-id MODULE            keep a variant of each of the module's types past
//                                          the unload, register a type of the host's own, then
//                                          let the variants go
// "Using" a copy reads the runner that the application object's property names and calls it by
// name, and makes a skin-option root in that copy and reads and writes every option property.
// The module's types keep their ids over every unload and load, and the runner type names the
// meta-object of a loaded copy's runner, or QObject's while none is loaded.
// Prints one line per step; exits 0 when every step held, 1 when one did not, 2 on a usage
// error, 3 when a module cannot be loaded or unloaded. A call into unloaded code crashes it.
#include "skin/kskinoptionroot.h"
#include "unloadhost_system.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMetaProperty>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// The host's own declaration, as any Qt program that puts gradients in variants has.
Q_DECLARE_METATYPE(QLinearGradient)

namespace {

// A type of the host's own, which counts its destructions.
struct HostValue
{
    static int destroyed;
    ~HostValue() { ++destroyed; }
};
int HostValue::destroyed = 0;

} // namespace

Q_DECLARE_METATYPE(HostValue)

namespace {

bool g_failed = false;

void check(bool held, const char *step)
{
    std::printf("%s: %s\n", step, held ? "ok" : "FAILED");
    g_failed = g_failed || !held;
}

[[noreturn]] void fatal(const char *what)
{
    std::fprintf(stderr, "unload_host: %s: %s\n", what, unloadhost::lastError().c_str());
    std::exit(3);
}

void *load(const char *path)
{
    void *module = unloadhost::loadModule(path);
    if (!module)
        fatal("cannot load");
    return module;
}

void unload(void *module)
{
    if (!unloadhost::unloadModule(module))
        fatal("cannot unload");
}

QLinearGradient sampleGradient()
{
    QLinearGradient gradient(1, 2, 3, 4);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(0.5, QColor(1, 2, 3, 4));
    return gradient;
}

// Gradient variants made, copied and read back by the host alone.
bool hostGradientsWork()
{
    const QVariant variant = QVariant::fromValue(sampleGradient());
    const QVariant copy = variant;
    return copy.value<QLinearGradient>() == sampleGradient();
}

bool hasType(const QVariant &value, const char *name)
{
    return QByteArray(value.typeName()) == name;
}

bool sameFile(const std::string &a, const char *b)
{
    return QFileInfo(QString::fromStdString(a)) == QFileInfo(QString::fromUtf8(b));
}

// The runner published on the application object: its variant's type, a call by name, and,
// when modulePath is given, the file of the module whose code it is, which the type's
// meta-object also names.
bool publishedRunnerIn(const char *modulePath)
{
    const QVariant published = qApp->property("photoPluginRunner");
    const QVariant copy = published;
    QObject *runner = qvariant_cast<QObject *>(copy);
    if (!runner || !hasType(copy, "KPhotoPluginRunner*") ||
        !(QMetaType::typeFlags(copy.userType()) & QMetaType::PointerToQObject))
        return false;
    bool started = true;
    if (!QMetaObject::invokeMethod(runner, "run", Qt::DirectConnection, Q_RETURN_ARG(bool, started),
                                   Q_ARG(QString, "none"), Q_ARG(QVariantMap, {})) ||
        started)
        return false;
    return !modulePath || (sameFile(unloadhost::fileHolding(runner->metaObject()), modulePath) &&
                           QMetaType::metaObjectForType(copy.userType()) == runner->metaObject());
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
    return hasType(gradient, "QLinearGradient") && option->setProperty("txgrad", gradient) &&
           option->property("txgrad").userType() == gradient.userType();
}

// A skin-option root made by the module's exported constructor; null when it has none.
QObject *newOptionRoot(void *module)
{
    using Constructor = void(UNLOAD_HOST_MEMBER_CALL *)(void *, QObject *);
    const auto construct = reinterpret_cast<Constructor>(
        unloadhost::moduleSymbol(module, "_ZN4skin15KSkinOptionRootC1EP7QObject"));
    if (!construct)
        return nullptr;
    void *memory = ::operator new(sizeof(skin::KSkinOptionRoot));
    construct(memory, nullptr);
    return static_cast<QObject *>(memory);
}

// A skin-option root of the module and the options it hands out.
bool skinOptionsWork(void *module)
{
    QObject *root = newOptionRoot(module);
    if (!root)
        return false;
    bool held = true;
    for (const char *name :
         {"PushButton", "PushButtonTextLight", "PushButtonTextStrong", "PeSlider", "MenuItem"}) {
        const QVariant value = root->property(name);
        QObject *option = qvariant_cast<QObject *>(value);
        held =
            held && hasType(value, "skin::KSkinOption*") && option && optionPropertiesWork(option);
    }
    delete root;
    return held;
}

// The published runner (of the copy at path, when given) and the skin options of module.
void useCopy(const char *label, void *module, const char *path)
{
    const std::string step = label;
    check(publishedRunnerIn(path), (step + ": runner published and called").c_str());
    check(skinOptionsWork(module), (step + ": skin options read and written").c_str());
}

// The ids of the module's types, in a fixed order.
std::vector<int> moduleTypeIds()
{
    return {QMetaType::type("KPhotoPluginRunner*"), QMetaType::type("skin::KSkinOption*"),
            QMetaType::type("KSkinOption*"), QMetaType::type("QLinearGradient")};
}

// After the last copy unloaded: the types stay registered with their ids, and the runner type
// names QObject's meta-object.
void checkTypesAfterUnload(const std::vector<int> &ids, const char *label)
{
    const std::string step = label;
    check(moduleTypeIds() == ids && ids[0] != QMetaType::UnknownType,
          (step + ": the module's types keep their ids").c_str());
    check(QMetaType::metaObjectForType(ids[0]) == &QObject::staticMetaObject &&
              QMetaType::metaObjectForType(ids[1]) == &QObject::staticMetaObject,
          (step + ": the pointer types name QObject's meta-object").c_str());
}

// A gradient read from a push-button option of the module.
QVariant optionGradient(void *module)
{
    QObject *root = newOptionRoot(module);
    if (!root)
        return {};
    const QObject *option = qvariant_cast<QObject *>(root->property("PushButton"));
    const QVariant gradient = option ? option->property("txgrad") : QVariant();
    delete root;
    return gradient;
}

int unloadThenGradients(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    const std::vector<int> ids = moduleTypeIds();
    unload(module);
    checkTypesAfterUnload(ids, "unloaded");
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
    const std::vector<int> ids = moduleTypeIds();
    const std::vector<unloadhost::AddressRange> ranges = unloadhost::rangesOf(module, path);
    unload(module);
    checkTypesAfterUnload(ids, "unloaded");
    // Keeps the old addresses taken, so the module cannot come back at them.
    check(unloadhost::reserve(ranges), "old addresses reserved");
    module = load(path);
    check(unloadhost::rangesOf(module, path) != ranges, "reloaded at another address");
    useCopy("reloaded", module, path);
    check(moduleTypeIds() == ids, "reloaded: the same type ids");
    unload(module);
    checkTypesAfterUnload(ids, "unloaded again");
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
    const std::vector<int> ids = moduleTypeIds();
    unload(droppedModule);
    useCopy("other copy unloaded", keptModule, kept);
    check(moduleTypeIds() == ids, "other copy unloaded: the same type ids");
    unload(keptModule);
    checkTypesAfterUnload(ids, "both unloaded");
    check(hostGradientsWork(), "both unloaded: host gradient variants");
    return 0;
}

int keepRunner(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    QVariant kept = qApp->property("photoPluginRunner");
    const std::vector<int> ids = moduleTypeIds();
    unload(module);
    checkTypesAfterUnload(ids, "unloaded");
    const QVariant copy = kept;
    check(hasType(copy, "KPhotoPluginRunner*") && copy.userType() == ids[0],
          "unloaded: the kept runner variant copied");
    kept = QVariant();
    check(true, "unloaded: the kept runner variant let go");
    return 0;
}

int keepGradient(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    QVariant kept = optionGradient(module);
    check(hasType(kept, "QLinearGradient"), "loaded: a gradient read from a skin option");
    qApp->setProperty("saved", kept);
    // The host's own declaration now finds the module's registration and shares it.
    check(hostGradientsWork(), "loaded: host gradient variants");
    const std::vector<int> ids = moduleTypeIds();
    unload(module);
    checkTypesAfterUnload(ids, "unloaded");
    const QVariant copy = kept;
    check(copy.value<QLinearGradient>() == qApp->property("saved").value<QLinearGradient>(),
          "unloaded: the kept gradients copied and compared");
    kept = QVariant();
    check(hostGradientsWork(), "unloaded: host gradient variants");
    // The saved property goes with the application object, after the unload.
    return 0;
}

int freedIdStaysTaken(const char *path)
{
    void *module = load(path);
    useCopy("loaded", module, path);
    std::vector<QVariant> kept{qApp->property("photoPluginRunner"), optionGradient(module)};
    QObject *root = newOptionRoot(module);
    kept.push_back(root ? root->property("MenuItem") : QVariant());
    delete root;
    const std::vector<int> ids = moduleTypeIds();
    unload(module);
    const int hostType = qRegisterMetaType<HostValue>("HostValue");
    bool distinct = true;
    for (const QVariant &value : kept)
        distinct = distinct && value.isValid() && value.userType() != hostType;
    check(distinct, "unloaded: the host's new type has an id of its own");
    kept.clear();
    check(HostValue::destroyed == 0, "unloaded: the kept variants let go by their own types");
    checkTypesAfterUnload(ids, "unloaded");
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
    else if (order == "kept-runner" && argc == 3)
        keepRunner(argv[2]);
    else if (order == "kept-gradient" && argc == 3)
        keepGradient(argv[2]);
    else if (order == "freed-id" && argc == 3)
        freedIdStaysTaken(argv[2]);
    else
        return 2;
    return g_failed ? 1 : 0;
}
