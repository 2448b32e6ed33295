/*
 * Answers with an empty array, since no handles are enumerated here.
 */
#include "inherited.h"

QJsonArray inheritedDescriptors()
{
    return {};
}
