#include "usersop.h"
