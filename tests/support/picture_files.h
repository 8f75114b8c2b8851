// picture_files: what the suites that draw the designer's pictures share: pdfinfo's answers
// read, and cairo's caches let go when the suite ends (as the program does after its last
// picture), so that the sanitizer build's leak checker does not count them.
#pragma once

#include <string>

namespace fir_test {

// The value pdfinfo gives for `key` ("Pages", "Page size") in its output `out`, its spaces trimmed.
std::string pdfinfo_field(const std::string& out, const std::string& key);

}  // namespace fir_test
