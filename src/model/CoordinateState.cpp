/*
 * Hands every caller the same function-local static, so changes are shared.
 */
#include "model/CoordinateState.h"

namespace mdlset {

CoordinateState &coordinateState() {
    static CoordinateState state;
    return state;
}

} // namespace mdlset
