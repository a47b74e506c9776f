#include "shell/velmont.h"

// Placeholder until the batch conversion lands.
void VelMont::convertAllSpectra() {}
