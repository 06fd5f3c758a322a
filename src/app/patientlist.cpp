#include "patientlist.h"
