#include "shell/velmont.h"

// Placeholders until loading lands.
void VelMont::createValueTable() {}
void VelMont::loadSpectra() {}
