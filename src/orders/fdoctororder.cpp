#include "fdoctororder.h"
