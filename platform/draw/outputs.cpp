// outputs: the names of the files the outputs save.
#include "platform/draw/outputs.h"

#include <cstdio>

namespace platform {

std::string numbered_path(const std::string& dir, const char* stem, int number, const char* extension)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s-%03d.%s", stem, number, extension);
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

}  // namespace platform
