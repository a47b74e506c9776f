#include "shell/velmont.h"

// Placeholder until the CSV export lands.
void VelMont::exportValueTable() {}
