// Exports of the crew add-on stand-in through which the tools steer its
// walking crew vessels (timeline commands walker, enter and trigger). They are
// looked up by name in the loaded "Modules\\Zemo.dll".
#pragma once

#include "host/HostTypes.h"

// Creates the walker "ZEmo_<name>" (blanks as "_") on the ground 10 m in front
// of the target's airlock box centre, along the target's +z, and sets it
// walking in; returns the walker or null: no name, a name longer than 33
// characters or with a control character, a name taken, or a target that is
// no live vessel with a "ZEmo" airlock point.
typedef OBJHANDLE (*ZemoSpawnWalkerFunc)(const char *name, int age, int pulse, int weight,
                                         OBJHANDLE target);
#define ZEMO_SPAWN_WALKER_EXPORT "ZemoSpawnWalker"

// Sends a walker already outside to the target's airlock; 1 done, 0 not a walker.
typedef int (*ZemoWalkToFunc)(OBJHANDLE walker, OBJHANDLE target);
#define ZEMO_WALK_TO_EXPORT "ZemoWalkTo"

// Reports action area areaId of vessel as triggered, as a walker standing in
// it would; 1 done, 0 no such active area. The block holds one event: while
// another one is unread, 0 and nothing is overwritten.
typedef int (*ZemoTriggerFunc)(OBJHANDLE vessel, int areaId);
#define ZEMO_TRIGGER_EXPORT "ZemoTrigger"
