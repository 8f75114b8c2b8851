// hdl_packages: the integers of a quantised design as constants of the hardware description
// languages, so that an FPGA design uses them without parsing a file at elaboration.
//   vhdl           a VHDL package (VHDL-93 and VHDL-2008 alike): the length, the word and fraction
//                  bits and the full-precision output width as constants, the integers as an
//                  array of integer (h[0] first) and the same as an array of signed(B-1 downto 0)
//                  words, each written as a binary string of exactly B digits, so that no
//                  sign-extended hex digit meets a B-bit vector (what VHDL-2008's hread into an
//                  18-bit std_logic_vector rejects for every negative word of a .mem file).
//   systemverilog  a SystemVerilog package: the same widths as localparam int and the integers as
//                  localparam logic signed [B-1:0] NAME [0:N-1], each a sized signed hex literal of
//                  the word's B bits; and a function NAME_at(i) that returns the same words, for
//                  tools without array parameters (Icarus Verilog, for which the array is left out
//                  by `ifndef __ICARUS__).
// Both take the description of the design as comment lines without their marks, as the other
// writers do, and return the whole file.
#pragma once

#include <string>
#include <vector>

#include "formats/fixed_point.h"

namespace formats {

// The identifier of a package's constants from the C name: a VHDL name has no leading, trailing
// or doubled underscore and is no reserved word of either language (then "_c" is added).
std::string hdl_identifier(const std::string& c_name);

std::string vhdl_package(const Quantised& q, const std::string& c_name, const std::vector<std::string>& comments);
std::string systemverilog_package(const Quantised& q, const std::string& c_name,
                                  const std::vector<std::string>& comments);

}  // namespace formats
