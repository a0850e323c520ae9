/*
 * The program's one shared generator, built on first call with seed 0.
 */
#include "vcontrols/imaging/random.h"

TvcRandom& vcSharedRandom() {
  static TvcRandom Shared;
  return Shared;
}
