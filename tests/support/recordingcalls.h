#pragma once

#include "platform/calls.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A platform that records the calls the module makes and answers them as configured. It never
// sets the machine's clock nor ends the process: setSystemClock and endProcess only record the
// time and the status asked for.
class RecordingCalls : public platform::Calls
{
public:
    struct Start
    {
        std::u16string commandLine;
        std::vector<std::u16string> arguments;
        std::u16string workingDirectory;
    };
    struct Privilege
    {
        std::u16string name;
        bool enable;
    };

    bool startProcess(const std::u16string &commandLine,
                      const std::vector<std::u16string> &arguments,
                      const std::u16string &workingDirectory) override
    {
        starts.push_back({commandLine, arguments, workingDirectory});
        events.push_back("start");
        return forwardStarts ? Calls::startProcess(commandLine, arguments, workingDirectory)
                             : startResult;
    }
    std::vector<std::u16string> splitCommandLine(std::u16string_view text) override
    {
        splitTexts.emplace_back(text);
        return splitAnswer ? *splitAnswer : Calls::splitCommandLine(text);
    }
    void writeDebugOutput(const std::u16string &text) override
    {
        debugTexts.push_back(text);
        events.push_back("debug");
    }
    void writeTrace(const std::u16string &text) override { traceTexts.push_back(text); }
    std::u16string executablePath(std::size_t capacity) override
    {
        executableCapacities.push_back(capacity);
        return executable ? cut(*executable, capacity) : Calls::executablePath(capacity);
    }
    std::u16string systemDirectory(std::size_t capacity) override
    {
        systemDirectoryCapacities.push_back(capacity);
        return systemDirectoryAnswer ? cut(*systemDirectoryAnswer, capacity)
                                     : Calls::systemDirectory(capacity);
    }
    bool setProcessPrivilege(const std::u16string &name, bool enable) override
    {
        privileges.push_back({name, enable});
        events.push_back(enable ? "privilege on" : "privilege off");
        return privilegeResult;
    }
    bool setSystemClock(std::int64_t msecsSinceEpoch) override
    {
        clockSettings.push_back(msecsSinceEpoch);
        events.push_back("clock");
        return clockResult;
    }
    void endProcess(int status) override
    {
        endStatuses.push_back(status);
        events.push_back("end");
    }

    // Answers.
    bool startResult = true;
    bool forwardStarts = false; // the backend's start and its answer instead of startResult
    std::optional<std::u16string> executable;               // the backend's when not set
    std::optional<std::u16string> systemDirectoryAnswer;    // the backend's when not set
    std::optional<std::vector<std::u16string>> splitAnswer; // the backend's when not set
    bool privilegeResult = true;
    bool clockResult = true;

    // Records.
    std::vector<std::string> events;
    std::vector<Start> starts;
    std::vector<std::u16string> splitTexts;
    std::vector<std::u16string> debugTexts;
    std::vector<std::u16string> traceTexts;
    std::vector<std::size_t> executableCapacities;
    std::vector<std::size_t> systemDirectoryCapacities;
    std::vector<Privilege> privileges;
    std::vector<std::int64_t> clockSettings;
    std::vector<int> endStatuses;

private:
    // As a buffer of capacity code units cuts a text, the terminating zero included.
    static std::u16string cut(std::u16string text, std::size_t capacity)
    {
        text.resize(capacity == 0 ? 0 : std::min(text.size(), capacity - 1));
        return text;
    }
};

} // namespace testsupport
