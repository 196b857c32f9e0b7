// The console toolkit.
#pragma once
#include "myio1/cells.h"
#include "myio1/field.h"
#include "myio1/menu.h"
