/*
 * Turns progress into an eased value; the clamps make OutExpo, 1 - 2^(-10t), end at exactly 1.
 */
#include "engine/motion/easing.h"

#include <cmath>

namespace eng {

float ease(Easing e, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (e) {
        case Easing::Linear: return t;
        case Easing::OutExpo: return 1 - std::exp2(-10 * t);
    }
    return t;
}

}  // namespace eng
