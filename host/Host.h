// Everything a vessel module sees of its host.
#pragma once

#include "host/HostTypes.h"
#include "host/HostFunctions.h"
#include "host/HostFiles.h"
#include "host/Vessel.h"
#include "host/WinSubset.h"
