#include "effects/chain/chain_fixture.h"
