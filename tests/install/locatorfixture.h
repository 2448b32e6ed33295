#pragma once

// The made-up machine of the locator tests installed as the platform for one test, with the
// cipher key built as at module load, and the registry reads it saw in a short form.

#include "fakeinstallplatform.h"

#include "formats/utf.h"
#include "install/configcipherkey.h"
#include "platform/calls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class LocatorFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        buildConfigCipherKey();
        m_scope = std::make_unique<platform::ScopedCalls>(m_machine);
    }
    void TearDown() override
    {
        m_scope.reset();
        releaseConfigCipherKey();
    }

    // The registry key paths the locator reads, by a short name.
    static inline const std::vector<std::pair<std::string, std::u16string>> kKeys = {
        {"SUITE-UNINSTALL",
         u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvanel Office"},
        {"PDF-UNINSTALL", u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvanel PDF"},
        {"SUITE", u"Software\\Torvanel\\Office\\6.0\\Common"},
        {"PDF", u"Software\\Torvanel\\PDF\\Common"},
    };

    static std::u16string keyPath(const std::string &name)
    {
        for (const auto &[shortName, path] : kKeys)
            if (shortName == name)
                return path;
        ADD_FAILURE() << "no key named " << name;
        return {};
    }

    // Each key open as "HIVE KEY", followed by " VALUE" when a value of it was queried; keys
    // by their short names. Every open and query must use the locator's view, access and size.
    std::vector<std::string> registryReads() const
    {
        std::vector<std::string> reads;
        for (const std::string &event : m_machine.events) {
            if (event.rfind("open ", 0) == 0 && event.rfind("open process", 0) != 0) {
                std::string read = event.substr(5);
                EXPECT_EQ(read.substr(read.size() - 8), " 0x20219") << event;
                read.resize(read.size() - 8);
                for (const auto &[shortName, path] : kKeys) {
                    const std::string full = formats::utf16ToUtf8(path);
                    const std::size_t at = read.find(full);
                    if (at != std::string::npos)
                        read.replace(at, full.size(), shortName);
                }
                reads.push_back(read);
            } else if (event.rfind("query ", 0) == 0) {
                EXPECT_EQ(event.substr(event.size() - 4), " 520") << event;
                if (!reads.empty())
                    reads.back() += " " + event.substr(6, event.size() - 10);
            }
        }
        return reads;
    }

    testsupport::FakeInstallPlatform m_machine;

private:
    std::unique_ptr<platform::ScopedCalls> m_scope;
};
