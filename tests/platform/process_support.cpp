/*
 * Takes a test from a new temporary directory to the parsed lines the probe wrote. SetUp creates
 * the directory and exports the record's path, which must happen before a start because the probe
 * learns the path from its inherited environment. After startLine, waitForRecord polls m_record,
 * and valuesOf picks the values of one key out of the lines. All starts in a test share that one
 * path, so collect each record before the next start.
 */
#include "process_support.h"

#include "formats/cmdline.h"
#include "platform/moduleinfo.h"
#include "platform/process.h"

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

namespace processtest {

std::u16string probePath()
{
    const std::filesystem::path self(platform::native::executablePath(32768));
    return (self.parent_path() / PROBE_FILE_NAME).u16string();
}

void ProbeTest::SetUp()
{
    std::random_device seed;
    std::mt19937 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // create_directory returns false for a name already taken, so a collision draws another
    // number; after 100 failures m_directory stays empty and the assertion below stops the test.
    for (int attempt = 0; attempt < 100 && m_directory.empty(); ++attempt) {
        std::u16string name = u"photoplugin process \u00e9 ";
        for (const char digit : std::to_string(random() % 1000000))
            name += static_cast<char16_t>(digit);
        const std::filesystem::path candidate = base / name;
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error))
            m_directory = candidate;
    }
    ASSERT_FALSE(m_directory.empty());
    m_record = m_directory / "record";
    setEnvironment("PROBE_RECORD", m_record.u16string());
}

void ProbeTest::TearDown()
{
    std::error_code error;
    std::filesystem::remove_all(m_directory, error);
}

std::u16string ProbeTest::probeLine(const std::vector<std::u16string> &arguments)
{
    return *formats::joinCommandLine(probeArguments(arguments));
}

std::vector<std::u16string> ProbeTest::probeArguments(const std::vector<std::u16string> &arguments)
{
    std::vector<std::u16string> all{probePath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

bool ProbeTest::startLine(const std::u16string &commandLine, const std::u16string &workingDirectory)
{
    return platform::native::startProcess(
        commandLine, formats::splitWindowsCommandLine(commandLine), workingDirectory);
}

std::vector<std::string> ProbeTest::waitForRecord()
{
    // The record appears whole (the probe renames it into place), but on Windows the probe's
    // rename may still hold it open without sharing for a moment: read until it opens.
    std::vector<std::string> lines;
    // At most 2000 pauses of 10 ms, about 20 seconds: a probe that writes nothing gives an empty
    // list, not a hang.
    for (int i = 0; i < 2000 && lines.empty(); ++i) {
        if (std::filesystem::exists(m_record)) {
            std::ifstream in(m_record, std::ios::binary);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        if (lines.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::error_code error;
    // A record left here would answer the next wait in the same test at once.
    std::filesystem::remove(m_record, error);
    return lines;
}

std::vector<std::string> valuesOf(const std::vector<std::string> &record, const std::string &key)
{
    std::vector<std::string> values;
    // With the equals sign in the prefix, key "arg" turns "arg=a=b" into "a=b" and passes over
    // "args=x".
    const std::string prefix = key + "=";
    for (const std::string &line : record)
        if (line.compare(0, prefix.size(), prefix) == 0)
            values.push_back(line.substr(prefix.size()));
    return values;
}

} // namespace processtest
