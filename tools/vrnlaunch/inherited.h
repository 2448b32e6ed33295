#pragma once

#include <QJsonArray>

// What the stand-in inherited beyond its standard input, output and error, looked for before it
// opens anything of its own: on Linux the open descriptors above 2; on Windows nothing is listed
// (the platform tests' probe checks there that no handle is inherited).
QJsonArray inheritedDescriptors();
