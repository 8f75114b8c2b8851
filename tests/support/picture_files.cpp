// picture_files: pdfinfo's answers, and cairo let go when a suite that draws pictures ends.
#include "support/picture_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "picture/plot.h"

namespace fir_test {

namespace {

// Registered with this file, which every suite that reads a picture's files links.
class ReleasePictures : public ::testing::Environment {
public:
    void TearDown() override { picture::release_pictures(); }
};
[[maybe_unused]] ::testing::Environment* const release = ::testing::AddGlobalTestEnvironment(new ReleasePictures);

}  // namespace

std::string pdfinfo_field(const std::string& out, const std::string& key)
{
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size() + 1, key + ":") == 0) {
            const std::size_t first = line.find_first_not_of(' ', key.size() + 1);
            return first == std::string::npos ? std::string() : line.substr(first);
        }
    return "";
}

}  // namespace fir_test
