// A host application (a QApplication, as the suite's are) that knows nothing of the runner's
// class: it finds the runner through the application object's property and uses the
// meta-object system.
#include "hostfixture.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

SuiteFixture *g_suite = nullptr;
void *g_module = nullptr;

// Looks the runner up afresh on each call, because a reload of the module replaces the object. The
// cast to QObject* works without the runner's header since the stored type is flagged as a pointer
// to a QObject; it gives null when the property is missing.
QObject *publishedRunner()
{
    return qvariant_cast<QObject *>(qApp->property("photoPluginRunner"));
}

// The direct connection runs the slot before invokeMethod returns, so the result is already filled
// in; a queued call could not return one. False means either that no matching method was found or
// that run() itself refused.
bool invokeRun(QObject *runner, const QString &name, const QVariantMap &params)
{
    bool result = false;
    const bool invoked =
        QMetaObject::invokeMethod(runner, "run", Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                  Q_ARG(QString, name), Q_ARG(QVariantMap, params));
    return invoked && result;
}

// Skips the 12 characters of "/app_params=" and decodes the Base64 text after them.
QString decodedPayload(const QString &argument)
{
    return QString::fromUtf8(QByteArray::fromBase64(argument.mid(12).toLatin1()));
}

TEST(RunnerHostTest, PropertyHoldsTheRunner)
{
    const QVariant property = qApp->property("photoPluginRunner");
    ASSERT_TRUE(property.isValid());
    EXPECT_STREQ(property.typeName(), "KPhotoPluginRunner*");
    EXPECT_TRUE(QMetaType::typeFlags(property.userType()) & QMetaType::PointerToQObject);
    QObject *runner = publishedRunner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->parent(), nullptr);

    const QMetaObject *meta = runner->metaObject();
    EXPECT_STREQ(meta->className(), "KPhotoPluginRunner");
    EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
    // The offset counts inherited methods, so the difference is what the class itself declares:
    // run() and no signals. A new signal, slot or invokable method would fail here.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 1);
    const QMetaMethod run = meta->method(meta->methodOffset());
    EXPECT_EQ(run.methodSignature(), "run(QString,QVariantMap)");
    EXPECT_EQ(run.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(run.access(), QMetaMethod::Public);
    EXPECT_EQ(run.returnType(), int(QMetaType::Bool));
    EXPECT_EQ(run.parameterNames(), (QList<QByteArray>{"pluginName", "params"}));
    // A count equal to its offset means that the class adds nothing of that kind to what QObject
    // has.
    EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
    EXPECT_EQ(meta->enumeratorCount(), meta->enumeratorOffset());
    EXPECT_EQ(meta->classInfoCount(), meta->classInfoOffset());
    EXPECT_EQ(meta->constructorCount(), 0);
}

TEST(RunnerHostTest, RunByNameStartsTheLauncher)
{
    g_suite->expectLaunch();
    QObject *runner = publishedRunner();
    ASSERT_TRUE(
        invokeRun(runner, "picferry",
                  {{"appId", "photo2pdf"}, {"src", "menu"}, {"file", "/p/\u00e9t\u00e9 1.jpg"}}));
    const QStringList arguments = g_suite->waitForLaunch();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[0], g_suite->launcherPath());
    EXPECT_EQ(arguments.mid(1, 6),
              (QStringList{"Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll", "/run_app",
                           "/app_id=photo2pdf", "/src=photo_menu"}));
    EXPECT_EQ(decodedPayload(arguments[7]), "\"/file=/p/\u00e9t\u00e9 1.jpg\"");
}

TEST(RunnerHostTest, QueuedRunStartsTheLauncher)
{
    g_suite->expectLaunch();
    QObject *runner = publishedRunner();
    const QVariantMap params{{"appId", "cadedit"}, {"file", "a.dwg|b.jpg"}};
    // A true result says only that the call was queued; what run() returns is lost. The launch
    // below is the proof that it ran.
    ASSERT_TRUE(QMetaObject::invokeMethod(runner, "run", Qt::QueuedConnection,
                                          Q_ARG(QString, "picferry"), Q_ARG(QVariantMap, params)));
    EXPECT_FALSE(g_suite->hasLaunch()); // nothing before the event loop runs
    QCoreApplication::processEvents();
    const QStringList arguments = g_suite->waitForLaunch();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[5], "/app_id=cadedit");
    // For cadedit the list keeps drawings only, so "a.dwg|b.jpg" arrives as "a.dwg".
    EXPECT_EQ(decodedPayload(arguments[7]), "\"/file=a.dwg\"");
}

TEST(RunnerHostTest, OtherNamesStartNothing)
{
    g_suite->expectLaunch();
    QObject *runner = publishedRunner();
    for (const char *name : {"Picferry", "PICFERRY", "other", ""})
        EXPECT_FALSE(invokeRun(runner, name, {{"appId", "photo2pdf"}})) << name;
    // A launcher writes its record from another process, so a wrong start would show up only after
    // a moment.
    QThread::msleep(200);
    EXPECT_FALSE(g_suite->hasLaunch());
}

TEST(RunnerHostTest, ManyHandOffsLeaveNothingBehind)
{
    g_suite->expectLaunch();
    QObject *runner = publishedRunner();
    const int descriptors = testsupport::openDescriptors();
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(invokeRun(runner, "picferry", {{"appId", "photo2pdf"}})) << i;
    // Returns at the first record found; the pause after it gives the other launchers time to end
    // before children are counted.
    g_suite->waitForLaunch();
    QThread::msleep(300);
    // Z is the Linux state letter of a zombie, a child that has ended but was not waited for.
    EXPECT_EQ(testsupport::childProcesses('Z'), 0);
    EXPECT_EQ(testsupport::openDescriptors(), descriptors);
}

// Runs last: unloading destroys the runner; loading again creates and publishes a new one.
TEST(RunnerHostTest, ReloadCreatesTheRunnerAgain)
{
    g_suite->expectLaunch();
    // QPointer turns null when its object is destroyed, which is how the test sees the runner go
    // without touching freed memory.
    QPointer<QObject> first = publishedRunner();
    const int type = QMetaType::type("KPhotoPluginRunner*");
    ASSERT_NE(type, int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::metaObjectForType(type), first->metaObject());
    // A copy of the published value that the host keeps past the unload.
    QVariant kept = qApp->property("photoPluginRunner");
    ASSERT_TRUE(unloadModule(g_module));
    // Cleared at once, so that main does not unload the same handle again if a later assertion
    // ends this test early.
    g_module = nullptr;
    EXPECT_TRUE(first.isNull()); // destroyed with the module
    EXPECT_FALSE(qApp->property("photoPluginRunner").isValid());
    EXPECT_FALSE(moduleMapped());
    // The type stays registered, by the meta-type library, and names no meta-object of the
    // unloaded code.
    EXPECT_EQ(QMetaType::type("KPhotoPluginRunner*"), type);
    EXPECT_EQ(QMetaType::metaObjectForType(type), &QObject::staticMetaObject);
    // Copies the kept value, and the next line drops it, while the module's code is gone. Its
    // pointer is stale by now, so only the type may be read.
    EXPECT_EQ(QVariant(kept).userType(), type);
    kept = QVariant();
    g_module = loadModule();
    ASSERT_NE(g_module, nullptr) << moduleLoadError();
    QObject *second = publishedRunner();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->metaObject()->className(), "KPhotoPluginRunner");
    EXPECT_EQ(qApp->property("photoPluginRunner").userType(), type);
    EXPECT_EQ(QMetaType::metaObjectForType(type), second->metaObject());
    ASSERT_TRUE(invokeRun(second, "picferry", {{"appId", "pdfview"}}));
    const QStringList arguments = g_suite->waitForLaunch();
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[5], "/app_id=pdfview");
}

} // namespace

int main(int argc, char **argv)
{
    // Must come first: it fills in the flag read below and takes GoogleTest's own options out of
    // argv before QApplication sees them.
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CTest does to find them) needs no suite, module or application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    SuiteFixture suite;
    suite.prepare();
    g_suite = &suite;
    // Has to exist before the module is loaded, since the runner is published as a property of the
    // application object at load time.
    QApplication application(argc, argv);
    g_module = loadModule();
    if (!g_module) {
        std::fprintf(stderr, "cannot load the module: %s\n", moduleLoadError().c_str());
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    // Null when the reload test could not load the module again. Unloading here happens while the
    // application object still exists.
    if (g_module)
        unloadModule(g_module);
    return status;
}
