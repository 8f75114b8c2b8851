// embedfonts: STUB until the fonts land: writes an empty data file.
#include <fstream>
int main(int argc, char** argv) { if (argc < 5) return 1; std::ofstream(argv[4]) << "// no fonts yet\n"; return 0; }
