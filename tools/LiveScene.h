// What the live page's 3D scene is told of the world after a step: where
// every vessel is, seen from the shelter the scene follows, and what it
// shows (its meshes and their animation states, its lights, its docking).
// Vectors stay in the simulator's left-handed vessel frame (x right, y up,
// z forward); the page turns them into its own.
#pragma once

#include <nlohmann/json.hpp>

#include "sim/World.h"

// The scene's frame: the centre vessel's name, serial, body, altitude (m)
// and the direction up from the body in the centre's frame, and its camera
// (offset and default direction): the airlock camera's view.
nlohmann::json SceneFrame(const HostVesselData &centre);

// One vessel in the centre's frame: "p" its position (m), "r" its rotation
// (row-major 3x3, vessel frame to the centre's), "size" (m), "meshes" with
// their visibility, "anim" the animations (state and components), "beacons" and "docked"
// (the serial of the vessel at its port 0, or 0) with "port", that port's
// position, approach direction and rotation (null without one).
// classMesh: the mesh its class file names ("MeshName"), drawn when the
// vessel inserted none itself (a plain vessel such as a cover).
nlohmann::json SceneVessel(const HostVesselData &v, const HostVesselData &centre, const std::string &classMesh);
