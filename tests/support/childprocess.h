#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace testsupport {

// Runs work in a forked child and returns the texts it gave back. The module-wide state that
// the work fills (the install-root cache, the photo-host flag) stays in the child, so each
// such test starts from the state of a freshly loaded module as long as this process never
// fills it. A child that does not finish normally is reported as a test failure.
inline QStringList runInChild(const std::function<QStringList()> &work)
{
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const QByteArray answer =
            QJsonDocument(QJsonArray::fromStringList(work())).toJson(QJsonDocument::Compact);
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t written = write(channel[1], answer.constData() + done,
                                          static_cast<std::size_t>(answer.size() - done));
            if (written <= 0)
                _exit(3);
            done += written;
        }
        _exit(0);
    }
    close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            answer.append(buffer, static_cast<int>(got));
        else if (errno != EINTR)
            break;
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    QStringList result;
    for (const QJsonValue &value : QJsonDocument::fromJson(answer).array())
        result.append(value.toString());
    return result;
}

} // namespace testsupport
