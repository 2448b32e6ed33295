#pragma once

#include "platform/qtcalls.h"
#include "support/recordingcalls.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace testsupport {

// RecordingCalls that records the calls on Qt's objects too, in the same list of events;
// installed for both with platform::ScopedCalls scoped(fake, fake).
class RecordingQtCalls : public RecordingCalls, public platform::QtCalls
{
public:
    struct DetachedStart
    {
        QString program;
        QStringList arguments;
    };

    bool startDetachedProcess(const QString &program, const QStringList &arguments) override
    {
        detachedStarts.push_back({program, arguments});
        events.push_back("detached start");
        return forwardDetachedStarts ? QtCalls::startDetachedProcess(program, arguments)
                                     : detachedStartResult;
    }
    bool moveWindow(QWidget &widget, const QRect &frame) override
    {
        windowMoves.push_back(frame);
        events.push_back("move window");
        return QtCalls::moveWindow(widget, frame);
    }

    // Answers: the backend's start when forwardDetachedStarts, detachedStartResult otherwise.
    bool forwardDetachedStarts = true;
    bool detachedStartResult = true;

    // Records.
    std::vector<DetachedStart> detachedStarts;
    std::vector<QRect> windowMoves;
};

} // namespace testsupport
