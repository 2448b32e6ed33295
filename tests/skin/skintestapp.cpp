// The application object of the skin tests: the skin library's own, created once for the
// program (widgets, fonts and styles need one). CTest runs the program on Qt's offscreen
// platform.

#include "skin/ksapplication.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SkinApplicationEnvironment : public testing::Environment
{
public:
    void SetUp() override { m_app = std::make_unique<skin::KSApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    char m_name[16] = "skin_test";
    char *m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::unique_ptr<skin::KSApplication> m_app;
};

const testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new SkinApplicationEnvironment);

} // namespace
