// Facts of the shelter that more than one of its files uses.
#pragma once

// People the shelter seats: the roster's limit, the S key's total, the crew
// lines kept while there is no crew system.
const int SHELTER_SEATS = 4;

// Oxygen, in percent of a full tank per second and person, before the
// endurance divisor: a person awake, and one in the cryogenic sleep.
const double O2_RATE_AWAKE = 0.0004;
const double O2_RATE_ASLEEP = 0.00001285;
// The divisor of the rates above (o2Rate = rate / O2_ENDURANCE).
const double O2_ENDURANCE = 6.0;
