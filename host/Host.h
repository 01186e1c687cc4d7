// Everything a vessel module sees of its host.
#pragma once

#include "HostTypes.h"
#include "HostFunctions.h"
#include "HostFiles.h"
#include "Vessel.h"
#include "WinSubset.h"
