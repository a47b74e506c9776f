#include "jcamp/asciiexport.h"

// Placeholder until the reader lands.
extern "C" int AsciiExport(const char*, const char*, const char*) { return 2; }
