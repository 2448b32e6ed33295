#pragma once
// Support for the process tests: the probe program, a fresh temporary directory, the probe's
// record, and a file handle of the test process that a started program could inherit. The
// shared part is in process_support.cpp, what differs per system in process_support_linux.cpp
// and process_support_win.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace processtest {

// The probe program, built beside the test program. It writes what it received to the file named
// by the environment variable PROBE_RECORD, one "key=value" line each, in UTF-8: "arg" for each
// argument as the program sees it, "cwd" for its working directory, "inherited" 1 or 0 for
// whether it holds the handle announced by InheritableFile; each system's probe adds its own.
std::u16string probePath();

// Sets a variable of this process's environment, which started programs inherit.
void setEnvironment(const char *name, const std::u16string &value);

// A file held open through a handle (on Linux a descriptor) that a started program inherits
// unless the start prevents it.
class InheritableFile
{
public:
    explicit InheritableFile(const std::filesystem::path &path);
    ~InheritableFile();
    InheritableFile(const InheritableFile &) = delete;
    InheritableFile &operator=(const InheritableFile &) = delete;

    bool isOpen() const;

    // Tells the probe which handle to look for (PROBE_INHERITABLE, PROBE_INHERITABLE_PATH).
    void announce() const;

private:
    std::filesystem::path m_path;
    std::intptr_t m_handle;
};

// A test that starts the probe: a temporary directory (its name holds a space and non-ASCII
// text) that also holds the probe's record.
class ProbeTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The command line of the probe followed by these arguments.
    static std::u16string probeLine(const std::vector<std::u16string> &arguments);
    // The probe's path followed by these arguments: the list probeLine writes as a line.
    static std::vector<std::u16string> probeArguments(const std::vector<std::u16string> &arguments);
    // Starts commandLine with the list it splits into (native::startProcess).
    static bool startLine(const std::u16string &commandLine,
                          const std::u16string &workingDirectory);

    // Waits for the probe's finished record, returns its lines and removes it.
    std::vector<std::string> waitForRecord();

    std::filesystem::path m_directory;
    std::filesystem::path m_record;
};

// The values of the record's lines with this key, in order.
std::vector<std::string> valuesOf(const std::vector<std::string> &record, const std::string &key);

} // namespace processtest
