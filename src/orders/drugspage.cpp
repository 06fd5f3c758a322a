#include "drugspage.h"
