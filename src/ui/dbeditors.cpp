#include "dbeditors.h"
