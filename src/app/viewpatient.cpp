#include "viewpatient.h"
