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
    // Generous: under wine on a loaded machine a new process may take seconds to start. The
    // record appears whole (the probe renames it into place), but on Windows the rename may still
    // hold it open without sharing for a moment: read until it opens.
    QStringList arguments;
    for (int i = 0; i < 3000 && arguments.isEmpty(); ++i) {
        QFile file(m_record);
        if (hasLaunch() && file.open(QIODevice::ReadOnly)) {
            QTextStream in(&file);
            in.setCodec("UTF-8");
            while (!in.atEnd()) {
                const QString line = in.readLine();
                if (line.startsWith("arg="))
                    arguments.append(line.mid(4));
            }
        }
        if (arguments.isEmpty())
            QThread::msleep(10);
    }
    QFile::remove(m_record);
    return arguments;
}
