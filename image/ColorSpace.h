#pragma once
// Single-colour conversions between RGB and the CMYK and CIE L*a*b* stores.

#include "image/IETypes.h"

namespace murolux {

TCMYK IERGB2CMYK(TRGB c);
TRGB IECMYK2RGB(TCMYK c);
TCIELab IERGB2CIELab(TRGB c);
TRGB IECIELab2RGB(TCIELab c);

}  // namespace murolux
