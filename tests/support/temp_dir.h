// temp_dir: a directory of the test's own under /tmp, removed with everything in it when the test
// is done; with the few file operations the suites do in it.
#pragma once

#include <string>
#include <vector>

namespace fir_test {

class TempDir {
public:
    // Creates /tmp/fir-XXXXXX (mkdtemp): short, so that a message naming a file in it fits on a
    // screen row.  Throws when it cannot.
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path()/name
    std::string file(const std::string& name) const;
    // Writes `text` to path()/name, replacing it.
    void write(const std::string& name, const std::string& text) const;
    // What path()/name holds; "" when it cannot be read.
    std::string read(const std::string& name) const;
    // The names in the directory, without "." and "..", sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// What the file at `path` holds; "" when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace fir_test
