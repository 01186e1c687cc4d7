/*
 * Picks the shelter to plot in one pass, where a focused one beats any earlier one.
 */
#include "tools/VesselView.h"

const VesselView *PlottedShelter(const std::vector<VesselView> &views) {
    const VesselView *first = nullptr;
    for (const VesselView &v : views) {
        if (!v.shelter || !v.state.known) continue;
        if (v.focus) return &v;
        if (!first) first = &v;
    }
    return first;
}
