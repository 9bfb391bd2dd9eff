#pragma once

namespace eng {

enum class Easing { Linear, OutExpo };

// t in [0, 1] -> eased progress in [0, 1]; ease(e, 1) == 1 exactly.
float ease(Easing e, float t);

}  // namespace eng
