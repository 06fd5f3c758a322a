#include "catalogueentry.h"
