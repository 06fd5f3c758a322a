#include "sectionchecks.h"
