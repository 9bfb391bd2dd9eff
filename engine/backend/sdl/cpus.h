#pragma once

namespace eng::sdl {

// The CPUs this process may run on (its affinity mask), at least 1: a
// process pinned to two cores of a big machine sizes its pools for two.
int usableCpus();

}  // namespace eng::sdl
