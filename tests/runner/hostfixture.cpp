#include "hostfixture.h"

#include <QFile>
#include <QTextStream>
#include <QThread>

void SuiteFixture::expectLaunch()
{
    m_record = m_directory.path() + QString("/launch-%1.record").arg(++m_records);
    qputenv("PROBE_RECORD", QFile::encodeName(m_record));
}

bool SuiteFixture::hasLaunch() const
{
    return QFile::exists(m_record);
}

QStringList SuiteFixture::waitForLaunch()
{
    // Generous: under wine on a loaded machine a new process may take seconds to start.
    for (int i = 0; i < 3000 && !hasLaunch(); ++i)
        QThread::msleep(10);
    QFile file(m_record);
    QStringList arguments;
    if (!file.open(QIODevice::ReadOnly))
        return arguments;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith("arg="))
            arguments.append(line.mid(4));
    }
    file.remove();
    return arguments;
}
