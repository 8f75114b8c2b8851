// designer_stages: the stages of fir design and fir analyse that fir verify runs too (the taps
// computed from a request, the report on them, the coefficient file's text), and fir verify
// itself (designer_verify.cpp).  For designer_command.cpp and designer_verify.cpp alone.
#pragma once

#include <string>
#include <vector>

#include "analysis/figures.h"
#include "app/quantised_design.h"
#include "app/report.h"
#include "app/request.h"
#include "formats/coefficient_reader.h"

namespace app {

// What the compute stage makes: the taps, the passbands they are measured in, and the integers.
struct Computed {
    std::vector<double> taps;
    std::vector<analysis::Band> bands;  // a design's; empty: found from the response
    bool quantised = false;
    QuantisedDesign integers;
    formats::ReadTaps read;  // analyse: what the file holds (its integers, its record)
    bool from_tolerances = false;
    ToleranceReport tolerances;
    bool shaped = false;
    ShapeReport shape;
};

// The whole of a file, or of standard input for "-"; false with the reason.
bool read_all(const std::string& path, std::string& text, std::string& why);

// The taps designed or read, quantised when asked.  0, or the exit status with the reason on
// standard error (`who` names the command there).
int compute(const SubcommandRequest& r, const char* who, Computed& c);

// The report on the taps; quantised, the integers' figures are measured in the float taps'
// passbands.
void result(const SubcommandRequest& r, Computed& c, RunReport& report);

// The coefficient file's text for the format the request names.
std::string coefficient_text(const SubcommandRequest& r, const Computed& c, const RunReport& report);

// fir verify FILE|DIR...: the exit status.
int run_verify(int argc, char* argv[]);

}  // namespace app
