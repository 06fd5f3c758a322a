#include "charges.h"
