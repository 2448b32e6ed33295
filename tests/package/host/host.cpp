// A host application: creates its application object, loads the installed module (dlopen;
// LoadLibraryW on Windows), finds the runner the module published on the application object and
// calls it by name; then loads the skin user, which links the module, and has it make a default
// skin record. Prints what it found; exits 0 when all is as the module promises, 1 otherwise.
#include "library.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "photoplugin-host: %s\n", what);
    return 1;
}

QObject *publishedRunner()
{
    return qvariant_cast<QObject *>(qApp->property("photoPluginRunner"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);

    if (!loadLibrary(MODULE_PATH))
        return fail(libraryError());
    QObject *runner = publishedRunner();
    if (!runner)
        return fail("no runner on the application object");
    bool started = true;
    if (!QMetaObject::invokeMethod(runner, "run", Qt::DirectConnection, Q_RETURN_ARG(bool, started),
                                   Q_ARG(QString, QStringLiteral("not-a-plugin")),
                                   Q_ARG(QVariantMap, QVariantMap())))
        return fail("the runner has no run(QString,QVariantMap)");
    std::printf("runner %s, run(\"not-a-plugin\") %s\n", runner->metaObject()->className(),
                started ? "true" : "false");

    void *skinUser = loadLibrary(SKIN_USER_PATH);
    if (!skinUser)
        return fail(libraryError());
    using Describe = void (*)(int *, int *, unsigned *);
    const auto describe =
        reinterpret_cast<Describe>(librarySymbol(skinUser, "describeDefaultShadowBorder"));
    if (!describe)
        return fail("the skin user has no describeDefaultShadowBorder");
    int version = 0;
    int type = 0;
    unsigned colour = 0;
    describe(&version, &type, &colour);
    std::printf("KStyleOptionShadowBorder version %d type 0x%X colour #%06X\n", version, type,
                colour & 0xFFFFFFu);

    // A second copy of the module, loaded for the skin user, would have published its own
    // runner.
    if (publishedRunner() != runner)
        return fail("the skin user loaded a second copy of the module");
    return started ? 1 : 0;
}
