#include "fcharges.h"
