/*
 * Registers both component types so that trees can name them under "type".
 */
#include "tests/assets/test_components.h"

PLONK_REGISTER(Partner)
PLONK_REGISTER(Probe)
